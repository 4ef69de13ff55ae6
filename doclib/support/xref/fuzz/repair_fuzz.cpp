// Opens the input as a damaged document's file, whose table the repair scan rebuilds (the last
// trailer first, then the first), and reads every object it found.

#include "doclib/tests/fuzz_session.h"
#include "testing/fuzz_entry.h"

namespace repair_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  return dorrick_fuzz::RunStarted(size, [&] { dorrick_fuzz::OpenAndWalk(data, size, true); });
}

FUZZ_ENTRY("repair", FuzzCorpus::kPdfFiles);

}  // namespace repair_fuzz
