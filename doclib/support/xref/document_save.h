#pragma once
// Writing a document to a stream: header, objects, cross-reference section and trailer.

#include "doclib/support/objects/obx_document.h"
#include "doclib/support/core/seg_array.h"
#include "obx_save.h"

struct ObxLinearPlan;

typedef void (*ObxPutProc)(void* putContext, ObxObj obj);
// Calls put for each object it wants written at that point of a full save.
typedef void (*ObxOrderProc)(void* clientData, ObxPutProc put, void* putContext);
// Nonzero cancels the save.
typedef QKBool (*ObxCancelProc)(void* clientData);

// What a save keeps of a document while it runs: its flags, and whether an earlier save failed
// part way (its marks are then reset first). A save whose file becomes the document's stays
// written until ObxDocAdoptSavedFile: until then the document is as it was before the save.
struct ObxSaveState {
  uint32_t serial;  // of the document the state belongs to
  uint32_t flags;
  int16_t failed;
  int16_t written;
  int16_t full;
  int16_t dirtyBefore;
  int32_t startxref;
  int32_t firstLine;
  // Set by the caller for a linearized full save; the writer renumbers every object through
  // `renumber` (old number to new, 0 for one not written) while it is set.
  ObxLinearPlan* plan;
  const QKSegArray* renumber;
};
ObxSaveState& ObxDocSaveState(ObxDoc* doc);

// The progress and cancel arguments a save passes on, and its counter.
struct ObxSaveProgress {
  ObxProgressMonitor* monitor;
  void* monitorData;
  ObxCancelProc cancel;
  void* cancelData;
  int32_t counter;
};

// One step of a save's progress; raises obxErrCancelSave when the cancel procedure asks.
void ObxSaveStep(ObxSaveProgress& progress);
// Writes one indirect object (on a full save, one in use); whether it had changed since the last
// save.
bool ObxDocWriteObject(ObxDoc* doc, uint32_t number, QKStm* out, bool full, ObxSaveProgress& progress);

// Writes the document to the stream. A full save without kObxSaveAdopt is a copy and leaves the
// document as it was; any other stays written for ObxDocAdoptSavedFile. A failure leaves the
// document as it was and raises.
void ObxDocSave(ObxDoc* doc, QKStm* out, uint32_t flags, const char* header, const uint8_t* key, int32_t keyLength,
                ObxOrderProc order, void* orderData, ObxProgressMonitor* monitor, void* monitorData,
                ObxCancelProc cancel, void* cancelData);
// Writes the document at the file's end through a write stream of its own; a save that becomes
// the document's stays written, as ObxDocSave says.
void ObxDocWriteToFile(ObxDoc* doc, QKFile* file, uint32_t flags, const ObxSaveParams* params);
// Once the written file is in place it is the document's: an incremental save's section extends
// the document's own file; after a full save the document reads the given file, through a handle
// of its own. Nothing for a document with no written save. A failure raises obxErrAfterSave.
void ObxDocAdoptSavedFile(ObxDoc* doc, QKFile* file);
void ObxDocWriteHeader(ObxDoc* doc, QKStm* out, const char* header);
// The section (every entry on a full save, the changed ones otherwise) and the trailer;
// returns the position of the first entry line.
int32_t ObxDocWriteXref(QKStm* out, int32_t startxref, ObxDoc* doc, bool full);
// The trailer's ID entry, when the document has identifiers.
void ObxDocWriteIDs(QKStm* out, ObxDoc* doc);
// The trailer's closing ">>", startxref with the position and "%%EOF".
void ObxDocWriteTrailerEnd(QKStm* out, int32_t startxref);
void ObxDocWriteTrailer(QKStm* out, int32_t startxref, ObxDoc* doc, bool full);
// Destroys the indirect objects that Root, Info and Encrypt do not reach, and rebuilds the free list.
void ObxDocCollectGarbage(ObxDoc* doc, ObxSaveProgress& progress);
// Clears the written positions and reachable marks of a save that did not finish or whose file
// was not kept.
void ObxDocResetSaveState(ObxDoc* doc, int16_t dirty);
