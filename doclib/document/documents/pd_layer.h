#pragma once
// The document layer's library-wide state, its start and stop, and the memory reclaim step.

#include <stdint.h>

#include "doclib/include/qk_types.h"

struct QKArray;

struct PDLayerState {
  QKArray* openDocs;       // PDDoc pointers in order of opening
  int16_t hostToDoc[256];  // host code to document-encoding code, -1 none
  int16_t docToHost[256];
  int32_t hostEncoding;      // 0: the single-byte host set; nothing in the library changes it
  const uint8_t* mbLengths;  // length of a host character by its first byte, or null
  int16_t graphicDefaultA;
  int16_t graphicDefaultB;
  int16_t inlineImageSwitch;
  int16_t graphicDefaultC;
  void* cryptHandlers;    // the list of registered security handlers (security_handlers.h)
  void* charMapperTable;  // made on demand by the font layer
};

// Raises after undoing what it did.
void PDLayerInit();
// Closes every document still open. Nothing when the layer is not started.
void PDLayerTerm();
// Null when the layer is not started.
PDLayerState* PDGetLayerState();
void* PDGetCryptHandlerList();

int16_t PDGetGraphicDefaultA();
int16_t PDGetGraphicDefaultB();
int16_t PDGetGraphicDefaultC();
int16_t PDGetInlineImageSwitch();
int16_t PDGetReservedSwitch();

// Runs the purge procedures until the memory wanted is free or a run frees nothing; returns the
// growth of the free memory over the call, 0 when it did not grow.
int32_t QKMemReclaim(int32_t bytesWanted);

constexpr int32_t kPDObjectBudget = 200000;
