#pragma once
// Calls under an exception frame whose failure becomes a default answer or another error, for
// the getters that answer rather than raise and those that raise their family's own error.

#include "doclib/include/qk_exceptions.h"

// The work's answer, or the fallback when it raises.
template <class T, class Work>
T PDAnswerOr(T fallback, Work&& work) {
  QK_TRY
    T answer = work();
    QK_TRY_RETURN(answer);
  QK_CATCH
  QK_END_TRY
  return fallback;
}

// The work's answer; whatever it raises is raised as `code`.
template <class T, class Work>
T PDAnswerOrRaise(QKErrorCode code, Work&& work) {
  QK_TRY
    T answer = work();
    QK_TRY_RETURN(answer);
  QK_CATCH
  QK_END_TRY
  QKRaise(code);
}
