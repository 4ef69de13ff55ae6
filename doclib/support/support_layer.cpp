#include "doclib/support/support_layer.h"

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/atoms.h"
#include "doclib/support/configuration.h"

void QKSupportInit() {
  QKAtomInit();
  QK_TRY
    QKConfigurationInit();
  QK_CATCH
    QKConfigurationTerm();
    QKAtomTerm();
    QK_RERAISE();
  QK_END_TRY
}

void QKSupportTerm() {
  QKConfigurationTerm();
  QKAtomTerm();
}
