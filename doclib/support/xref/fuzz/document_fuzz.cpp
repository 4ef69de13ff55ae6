// Opens the input as a document's file through its cross-reference sections and trailer, and
// reads every object it names.

#include "doclib/tests/fuzz_session.h"
#include "testing/fuzz_entry.h"

namespace document_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  return dorrick_fuzz::RunStarted(size, [&] { dorrick_fuzz::OpenAndWalk(data, size, false); });
}

FUZZ_ENTRY("document", FuzzCorpus::kPdfFiles);

}  // namespace document_fuzz
