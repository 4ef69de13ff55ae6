// Reads the input as tokens of the object syntax to its end or its first error: once alone
// with comments as tokens, once gathering strings in a document's storage.

#include "doclib/support/objects/lexer.h"
#include "doclib/tests/fuzz_session.h"
#include "testing/fuzz_entry.h"

namespace lexer_fuzz {

void ReadTokens(ObxDoc* doc, const uint8_t* data, size_t size) {
  QKStm* volatile s = QKMemStmRdOpen(data, static_cast<int32_t>(size));
  ObxToken t;
  t.accumulated = nullptr;
  QK_TRY
    QKAtom atom;
    for (;;) {
      ObxReadToken(doc, s, doc != nullptr, &t, &atom);
      ObxTokenFreeString(doc, &t);
      if (t.kind == kTokenEnd) break;
    }
  QK_CATCH
    // A string cut by the error keeps what was gathered of it: the reader's to free.
    ObxTokenFreeString(doc, &t);
  QK_END_TRY
  QKStmClose(s);
}

int FuzzOne(const uint8_t* data, size_t size) {
  return dorrick_fuzz::RunStarted(size, [&] {
    ReadTokens(nullptr, data, size);
    ObxDoc* doc = ObxDocCreate(0);
    ReadTokens(doc, data, size);
    ObxDocClose(doc);
  });
}

FUZZ_ENTRY("lexer", FuzzCorpus::kPdfFiles);

}  // namespace lexer_fuzz
