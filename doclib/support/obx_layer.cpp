#include "doclib/support/obx_layer.h"

#include "doclib/support/obx_storage.h"

// Documents' temporary files take the default file system's temporary names.
void ObxLayerInit(int32_t budget) { ObxStorageInit(ObxDefaultTempPath, nullptr, budget); }

void ObxLayerTerm() { ObxStorageTerm(); }
