#pragma once
// The object layer's start and stop, called by the document layer's start-up and shut-down.

#include <stdint.h>

// budget: bytes of objects an object document keeps in memory before unchanged ones give way.
void ObxLayerInit(int32_t budget);
// Closes the object documents still open.
void ObxLayerTerm();
