#pragma once
// The code that a callable raises through Dorrick's exception frames, 0 when none (the editor's
// thrown codes are in thrown_code.h). For tests that see doclib/include.

#include "qk_exceptions.h"

template <class Work>
QKErrorCode CodeRaisedBy(Work&& work) {
  volatile QKErrorCode code = 0;
  QK_TRY
    work();
  QK_CATCH
    code = QK_ERROR_CODE;
  QK_END_TRY
  return code;
}
