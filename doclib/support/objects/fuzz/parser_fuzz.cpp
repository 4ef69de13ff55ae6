// Parses the input as the text of one indirect object, label first, and walks what it built:
// once as from a sound file, once as from a repaired one (stream lengths measured).

#include "doclib/support/objects/parser.h"
#include "doclib/tests/fuzz_session.h"
#include "testing/fuzz_entry.h"

namespace parser_fuzz {

void ParseAndWalk(const uint8_t* data, size_t size, bool repaired) {
  dorrick_fuzz::WithObject(data, size, repaired, [](ObxObj obj) {
    volatile int32_t budget = dorrick_fuzz::kMaxParts;
    dorrick_fuzz::Walk(obj, &budget);
  });
}

int FuzzOne(const uint8_t* data, size_t size) {
  return dorrick_fuzz::RunStarted(size, [&] {
    ParseAndWalk(data, size, false);
    ParseAndWalk(data, size, true);
  });
}

FUZZ_ENTRY("parser", FuzzCorpus::kPdfObjects);

}  // namespace parser_fuzz
