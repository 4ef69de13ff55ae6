/*
 * Starts atoms, the file layer and configuration in that order; stopping runs in reverse.
 */
#include "doclib/support/support_layer.h"

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/atoms.h"
#include "doclib/support/configuration.h"
#include "doclib/support/file_system.h"

void QKSupportInit() {
  QKAtomInit();
  QK_TRY
    QKFileLayerInit();
    QKConfigurationInit();
  // If either start raises, all three are stopped before the error passes on.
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
