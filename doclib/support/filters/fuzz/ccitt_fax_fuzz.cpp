// Decodes the input through the CCITTFaxDecode filter, its parameters from the first bytes.

#include "doclib/support/filters/fuzz/filter_fuzz_private.h"
#include "testing/fuzz_entry.h"

namespace ccitt_fax_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  return filter_fuzz::DecodeAll("CCITTFaxDecode", filter_fuzz::Header::kFax, data, size);
}

FUZZ_ENTRY("ccitt_fax", FuzzCorpus::kPdfStreams, "CCITTFaxDecode", filter_fuzz::kFaxHeader);

}  // namespace ccitt_fax_fuzz
