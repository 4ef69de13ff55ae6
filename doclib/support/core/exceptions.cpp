#include <stdio.h>
#include <stdlib.h>

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/error_texts.h"

namespace {

QKExceptionFrame gFrames[QKExceptionStackSize];
QKErrorCode gCurrentCode;

// A raise nobody catches is a caller's bug: say what it was, then end the process.
[[noreturn]] void Unhandled(QKErrorCode code) {
  char text[256];
  const char* name = QKErrorCodeName(code);
  fprintf(stderr, "Dorrick: unhandled error 0x%08X %s: %s\n", uint32_t(code), name ? name : "(unnamed)",
          QKErrorTextProc(code, text, sizeof text));
  fflush(stderr);
  abort();
}

}  // namespace

QKExceptionFrame* gExceptionStackTop = gFrames;

void QKPushExceptionFrame(jmp_buf* jumpBuffer, QKRestoreProc restore) {
  if (gExceptionStackTop == gFrames + QKExceptionStackSize) QKRaise(genErrExceptionStackOverflow);
  gExceptionStackTop->jumpBuffer = jumpBuffer;
  gExceptionStackTop->restore = restore;
  ++gExceptionStackTop;
}

// An unmatched pop must not move the top below the stack, where the next push would write.
void QKPopExceptionFrame() {
  if (gExceptionStackTop > gFrames) --gExceptionStackTop;
}

void QKRaise(QKErrorCode code) {
  gCurrentCode = code;
  if (gExceptionStackTop == gFrames) Unhandled(code);
  QKExceptionFrame* top = gExceptionStackTop - 1;
  top->restore(top->jumpBuffer);
  // A restore procedure must not return; nothing sensible can go on from here.
  Unhandled(code);
}

QKErrorCode QKGetExceptionErrorCode() { return gCurrentCode; }

void RestoreFrame(jmp_buf* jumpBuffer) { longjmp(*jumpBuffer, 1); }
