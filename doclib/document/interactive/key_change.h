#pragma once
// The change protocol of annotations and bookmarks: the will-change notice, the change under a
// frame, the did-change notice with the change's error, which is then raised again.

#include "doclib/include/obx_objects.h"
#include "doclib/include/qk_exceptions.h"

typedef void (*PDWillChangeProc)(ObxObj obj, QKAtom key);
typedef void (*PDDidChangeProc)(ObxObj obj, QKAtom key, QKErrorCode error);

template <class Work>
void PDChangeKey(PDWillChangeProc will, PDDidChangeProc did, ObxObj obj, QKAtom key, Work&& work) {
  will(obj, key);
  volatile QKErrorCode error = 0;
  QK_TRY
    work();
  QK_CATCH
    error = QK_ERROR_CODE;
  QK_END_TRY
  did(obj, key, error);
  if (error != 0) QKRaise(error);
}
