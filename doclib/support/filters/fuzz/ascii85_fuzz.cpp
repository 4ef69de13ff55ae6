// Decodes the input through the ASCII85Decode filter.

#include "doclib/support/filters/fuzz/filter_fuzz_private.h"
#include "testing/fuzz_entry.h"

namespace ascii85_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  return filter_fuzz::DecodeAll("ASCII85Decode", filter_fuzz::Header::kNone, data, size);
}

FUZZ_ENTRY("ascii85", FuzzCorpus::kPdfStreams, "ASCII85Decode");

}  // namespace ascii85_fuzz
