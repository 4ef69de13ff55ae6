// Decodes the input through the DCTDecode filter.

#include "doclib/support/filters/fuzz/filter_fuzz_private.h"
#include "testing/fuzz_entry.h"

namespace dct_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  return filter_fuzz::DecodeAll("DCTDecode", filter_fuzz::Header::kNone, data, size);
}

FUZZ_ENTRY("dct", FuzzCorpus::kPdfStreams, "DCTDecode");

}  // namespace dct_fuzz
