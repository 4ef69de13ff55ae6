#pragma once
// Runs a callable under an exception frame and gives back the code it raised, 0 when none.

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
