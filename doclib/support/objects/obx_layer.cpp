#include "doclib/support/objects/obx_layer.h"

#include "doclib/support/filters/lzw_filter.h"
#include "doclib/support/objects/obx_storage.h"

// Documents' temporary files take the default file system's temporary names.
void ObxLayerInit(ObxExternalPathProc externalPath, int32_t budget) {
  ObxStorageInit(ObxDefaultTempPath, externalPath, budget);
}

// The LZW code tables are shared by every LZW stream and outlive them; they go with the layer.
void ObxLayerTerm() {
  ObxStorageTerm();
  QKLZWFreeTables();
}
