// Decodes the input through the FlateDecode filter, its first bytes giving the predictor parameters.

#include "doclib/support/filters/fuzz/filter_fuzz_private.h"
#include "testing/fuzz_entry.h"

namespace flate_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  return filter_fuzz::DecodeAll("FlateDecode", filter_fuzz::Header::kPredictor, data, size);
}

FUZZ_ENTRY("flate", FuzzCorpus::kPdfStreams, "FlateDecode", filter_fuzz::kPredictorHeader);

}  // namespace flate_fuzz
