#pragma once
// The object layer's start and stop, called by the document layer's start-up and shut-down.

#include <stdint.h>

#include "doclib/support/objects/obx_storage.h"

// externalPath: finds the file that a stream's F entry names (null: none is found). budget: bytes of objects an object document keeps in memory before unchanged ones give way.
void ObxLayerInit(ObxExternalPathProc externalPath, int32_t budget);
// Closes the object documents still open.
void ObxLayerTerm();
