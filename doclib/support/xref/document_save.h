#pragma once
// Writing a document to a stream: header, objects, cross-reference section and trailer.

#include "doclib/support/objects/obx_document.h"
#include "obx_save.h"

typedef void (*ObxPutProc)(void* putContext, ObxObj obj);
// Calls put for each object it wants written at that point of a full save.
typedef void (*ObxOrderProc)(void* clientData, ObxPutProc put, void* putContext);
// Nonzero cancels the save.
typedef QKBool (*ObxCancelProc)(void* clientData);

// What a save keeps of a document while it runs: its flags, and whether an earlier save failed
// part way (its marks are then reset first).
struct ObxSaveState {
  uint32_t flags;
  int16_t failed;
};
ObxSaveState& ObxDocSaveState(ObxDoc* doc);

void ObxDocSave(ObxDoc* doc, QKStm* out, uint32_t flags, const char* header, const uint8_t* key, int32_t keyLength,
                ObxOrderProc order, void* orderData, ObxProgressMonitor* monitor, void* monitorData,
                ObxCancelProc cancel, void* cancelData);
void ObxDocWriteHeader(ObxDoc* doc, QKStm* out, const char* header);
// The section (every entry on a full save, the changed ones otherwise) and the trailer;
// returns the position of the first entry line.
int32_t ObxDocWriteXref(QKStm* out, int32_t startxref, ObxDoc* doc, bool full);
void ObxDocWriteTrailer(QKStm* out, int32_t startxref, ObxDoc* doc, bool full);
// Destroys the indirect objects that Root, Info and Encrypt do not reach, and rebuilds the free list.
void ObxDocCollectGarbage(ObxDoc* doc);
// Clears the written positions and reachable marks of a save that did not finish.
void ObxDocResetSaveState(ObxDoc* doc, int16_t dirty);
