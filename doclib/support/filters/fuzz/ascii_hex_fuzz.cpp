// Decodes the input through the ASCIIHexDecode filter.

#include "doclib/support/filters/fuzz/filter_fuzz_private.h"
#include "testing/fuzz_entry.h"

namespace ascii_hex_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  return filter_fuzz::DecodeAll("ASCIIHexDecode", filter_fuzz::Header::kNone, data, size);
}

FUZZ_ENTRY("ascii_hex", FuzzCorpus::kPdfStreams, "ASCIIHexDecode");

}  // namespace ascii_hex_fuzz
