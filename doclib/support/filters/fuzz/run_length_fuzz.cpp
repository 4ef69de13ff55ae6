// Decodes the input through the RunLengthDecode filter.

#include "doclib/support/filters/fuzz/filter_fuzz_private.h"
#include "testing/fuzz_entry.h"

namespace run_length_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  return filter_fuzz::DecodeAll("RunLengthDecode", filter_fuzz::Header::kNone, data, size);
}

FUZZ_ENTRY("run_length", FuzzCorpus::kPdfStreams, "RunLengthDecode");

}  // namespace run_length_fuzz
