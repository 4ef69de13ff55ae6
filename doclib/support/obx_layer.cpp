#include "doclib/support/obx_layer.h"

// The object storage, its purge procedure and the document table start and stop here as the
// object layer is built; until then the layer holds nothing to start.
void ObxLayerInit(int32_t budget) {}

void ObxLayerTerm() {}
