// Decodes the input through the LZWDecode filter, its first bytes giving the predictor parameters.

#include "doclib/support/filters/fuzz/filter_fuzz_private.h"
#include "testing/fuzz_entry.h"

namespace lzw_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  return filter_fuzz::DecodeAll("LZWDecode", filter_fuzz::Header::kPredictor, data, size);
}

FUZZ_ENTRY("lzw", FuzzCorpus::kPdfStreams, "LZWDecode", filter_fuzz::kPredictorHeader);

}  // namespace lzw_fuzz
