/*
 * Starts the atoms, then the file layer and configuration; if either of those raises, all three
 * are stopped in reverse order before the error goes on, and QKSupportTerm stops them in that same
 * order.
 */
#include "doclib/support/core/support_layer.h"

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/atoms.h"
#include "doclib/support/core/configuration.h"
#include "doclib/support/io/file_system.h"

void QKSupportInit() {
  QKAtomInit();
  QK_TRY
    QKFileLayerInit();
    QKConfigurationInit();
  QK_CATCH
    QKConfigurationTerm();
    QKFileLayerTerm();
    QKAtomTerm();
    QK_RERAISE();
  QK_END_TRY
}

void QKSupportTerm() {
  QKConfigurationTerm();
  QKFileLayerTerm();
  QKAtomTerm();
}
