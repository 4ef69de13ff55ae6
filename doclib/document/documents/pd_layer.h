#pragma once
// The document layer's library-wide state and its start and stop.

#include <stdint.h>

struct QKArray;

struct PDLayerState {
  QKArray* openDocs;  // PDDoc pointers in order of opening
  int16_t inlineImageSwitch;
};

// Raises after undoing what it did.
void PDLayerInit();
// Nothing when the layer is not started.
void PDLayerTerm();
// Null when the layer is not started.
PDLayerState* PDGetLayerState();

constexpr int32_t kPDObjectBudget = 200000;
