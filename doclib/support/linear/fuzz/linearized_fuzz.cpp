// Opens the input as a linearized file that arrives as it is asked for: the linearization
// dictionary and the first-page section first, then the hint stream, whose tables answer for
// each page, its thumbnail and the read-ahead of outlines, destinations and forms; then every
// object is read.

#include "doclib/support/linear/linear_reading.h"
#include "doclib/tests/arriving_fuzz.h"
#include "doclib/tests/fuzz_session.h"
#include "testing/fuzz_entry.h"

namespace linearized_fuzz {

// Pages asked of the hint tables at most.
constexpr int32_t kMaxPages = 64;

struct State {
  arriving_fuzz::Opened opened;
  PDLinearData* record;
  int32_t firstXref, mainEntries;
};
State gState;

void OpenRecord() {
  PDLinearDataDestroy(gState.record);
  gState.record = nullptr;
  PDLinearDataOpen(&gState.record, gState.opened.file, 1024, &gState.firstXref, &gState.mainEntries);
}

void AskPages() {
  PDLinearData* r = gState.record;
  const int32_t pages = PDLinearDataGetNumPages(r);
  for (int32_t i = 0; i < pages && i < kMaxPages; i++) {
    arriving_fuzz::Retried([&] {
      ObxObj page = PDLinearDataGetPageObj(r, ObxNewNull(), i);
      if (ObxObjGetType(page) == ObxTypeDict) PDLinearDataGetPageNum(r, page);
      PDLinearDataGetThumb(r, i);
      PDLinearDataReadAhead(r, i, 1);
    });
  }
  arriving_fuzz::Retried([&] {
    PDLinearDataReadAheadDoc(r, 3);
    PDLinearDataReadAheadOutlines(r);
    PDLinearDataReadAheadDests(r);
  });
}

int FuzzOne(const uint8_t* data, size_t size) {
  if (!arriving_fuzz::Begin(data, size, 4 | 1)) return 0;
  gState = {};
  return dorrick_fuzz::RunStarted(size, [&] {
    QK_TRY
      arriving_fuzz::Opened* o = &gState.opened;
      arriving_fuzz::Open(o);
      // A dictionary of the obsolete form makes the file an ordinary one.
      QKErrorCode code = arriving_fuzz::Retried(OpenRecord);
      if (code && !QKErrorSame(code, obxErrOldLinFormat)) QKRaise(code);
      if (code) gState.firstXref = gState.mainEntries = 0;
      code = arriving_fuzz::Retried([o] { arriving_fuzz::Parse(o, false, gState.firstXref, gState.mainEntries); });
      if (code) QKRaise(code);
      PDLinearDataSetDoc(gState.record, o->doc);
      if (gState.record) AskPages();
      arriving_fuzz::Retried([o] { dorrick_fuzz::WalkDocument(o->doc); });
    QK_CATCH
    QK_END_TRY
    PDLinearDataDestroy(gState.record);
    arriving_fuzz::Close(&gState.opened);
    gState = {};
  });
}

FUZZ_ENTRY("linearized", FuzzCorpus::kNone);

}  // namespace linearized_fuzz
