// Compiles and executes the input as a content stream, with both client procedures installed,
// once stopping at the first content error and once going past every reported one.

#include "doclib/content/machine/content_machine.h"
#include "doclib/tests/fuzz_session.h"
#include "testing/fuzz_entry.h"

namespace content_machine_fuzz {

int16_t CountText(PDContentMachine*, const PDTextRunInfo* info, void* data) {
  *static_cast<int32_t*>(data) += info->length;
  return 1;
}

int16_t CountGraphic(PDContentMachine*, int16_t kind, uint32_t, const Fixed*, void* data) {
  *static_cast<int32_t*>(data) += kind;
  return 1;
}

int32_t GoOn(void*, QKErrorCode, const char*) { return 1; }

void RunContent(ObxDoc* doc, const uint8_t* data, size_t size, bool text, bool tolerant) {
  QKStm* volatile stm = QKMemStmRdOpen(data, static_cast<int32_t>(size));
  PDContentMachine* volatile m = nullptr;
  int32_t seen = 0;
  QK_TRY
    m = PDContentMachineCreateForStm(doc, nullptr, stm, ObxNewNull());
    if (text)
      m->textProc = CountText;
    else
      m->enumProc = CountGraphic;
    m->clientData = &seen;
    if (tolerant) m->errorProc = GoOn;
    PDContentMachineRun(m);
  QK_CATCH
  QK_END_TRY
  PDContentMachineDestroy(m);
  QKStmClose(stm);
}

int FuzzOne(const uint8_t* data, size_t size) {
  return dorrick_fuzz::RunStarted(size, [&] {
    ObxDoc* doc = ObxDocCreate(0);
    RunContent(doc, data, size, true, false);
    RunContent(doc, data, size, false, true);
    ObxDocClose(doc);
  });
}

FUZZ_ENTRY("content_machine", FuzzCorpus::kNone);

}  // namespace content_machine_fuzz
