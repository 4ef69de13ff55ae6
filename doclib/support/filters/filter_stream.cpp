#include "doclib/support/filters/filter_stream_private.h"

namespace {

int32_t closedFlush(int32_t, QKStm*) { return -1; }
int32_t closedFill(QKStm*) { return -1; }

// A finished stream: finishing the chain again stops at it at once (its flush fails), and
// without a close procedure the stream's close is the default one.
const QKStmProcs kClosedProcs = {closedFlush, closedFill, nullptr, nullptr, nullptr, nullptr};

}  // namespace

void QKFilterDefaultClose(QKStm* stm) {
  // The default close is reached only through QKStmCloseUpTo; by now the chain above the stream
  // below was finished by the caller's close, so the finishing pass it runs first must not
  // write again.
  stm->procs = &kClosedProcs;
  QKStmCloseUpTo(stm, nullptr);
}

int32_t QKFilterIntParam(ObxObj params, QKAtom key, int32_t fallback) {
  if (ObxObjGetType(params) != ObxTypeDict) return fallback;
  ObxObj v = ObxDictGet(params, key);
  return ObxObjGetType(v) == ObxTypeNull ? fallback : ObxIntegerValue(v);
}
