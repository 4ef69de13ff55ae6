// Parses the input as the text of one indirect object, label first, and walks what it built:
// once as from a sound file, once as from a repaired one (stream lengths measured).

#include "doclib/support/objects/parser.h"
#include "doclib/tests/fuzz_session.h"
#include "testing/fuzz_entry.h"

namespace parser_fuzz {

void ParseAndWalk(const uint8_t* data, size_t size, bool repaired) {
  QKStm* volatile source = QKMemStmRdOpen(data, static_cast<int32_t>(size));
  ObxDoc* volatile doc = nullptr;
  QK_TRY
    doc = ObxDocAlloc(false);
    doc->source = source;
    doc->repaired = repaired;
    ObxDocGrowTable(doc, dorrick_fuzz::kMaxObjects, true);
    volatile int32_t budget = dorrick_fuzz::kMaxParts;
    dorrick_fuzz::Walk(ObxDocLoadObjectAt(doc, kTypeUnknown, 0), &budget);
  QK_CATCH
  QK_END_TRY
  if (doc)
    ObxDocClose(doc);
  else
    QKStmClose(source);
}

int FuzzOne(const uint8_t* data, size_t size) {
  return dorrick_fuzz::RunStarted(size, [&] {
    ParseAndWalk(data, size, false);
    ParseAndWalk(data, size, true);
  });
}

FUZZ_ENTRY("parser", FuzzCorpus::kPdfObjects);

}  // namespace parser_fuzz
