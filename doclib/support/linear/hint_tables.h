#pragma once
// The hint tables of a linearized file: written from a plan and its first-pass measurements,
// and read back into the tables from which a reader answers page questions.

#include <stdint.h>

#include "doclib/support/linear/hint_buffer.h"
#include "doclib/support/linear/linear_plan.h"

// Byte offsets of the tables after the page table in the hint data; -1 for a table not written.
struct ObxHintOffsets {
  int32_t shared;      // S
  int32_t thumbnails;  // T
  int32_t outlines;    // O
  int32_t threads;     // A
  int32_t forms;       // V
  int32_t dests;       // E
};

// Writes the tables; `renumber` maps old object numbers to those of the saved file. Returns
// the bytes of the packed arrays (headers not counted).
int32_t ObxHintsWrite(const ObxLinearPlan* plan, const QKSegArray* renumber, ObxHintBuffer* buffer,
                      ObxHintOffsets* outOffsets);

// Builds the hint data and makes the plan's hint stream, Flate-encoded, with an indirect Length;
// returns the bytes of the packed arrays. `renumber` maps old object numbers to those of the
// saved file.
int32_t ObxHintStreamMake(ObxLinearPlan* plan, ObxDoc* doc, const QKSegArray* renumber);

struct PDHintSharedRef {
  int32_t identifier;
  uint8_t numerator;
};

struct PDHintPage {
  int32_t firstObject;
  int32_t offset;
  int32_t objectCount;
  int32_t length;
  int32_t refCount;
  PDHintSharedRef* refs;
};

struct PDHintSharedTable {
  int32_t firstObject;
  int32_t firstPosition;
  int32_t firstPageEntries;
  int32_t entries;
  int32_t* positions;
  int32_t* lengths;
};

struct PDHintGroup {
  int32_t firstObject;
  int32_t position;
  int32_t count;
  int32_t length;
};

struct PDHintThumbnails {
  int32_t firstObject;
  int32_t firstPosition;
  int32_t firstSharedObject;
  int32_t sharedPosition;
  int32_t sharedCount;
  int32_t sharedLength;
  int32_t* pageObjects;    // per page; 0 for a page without a thumbnail
  int32_t* pagePositions;  // per page
  int32_t lastPage;        // last page index with a thumbnail, -1 for none
  int32_t lastLength;
  int32_t lastObjectCount;
};

struct PDHintTables {
  int32_t numeratorBits;
  int32_t pageCount;
  PDHintPage* pages;
  PDHintSharedTable shared;
  bool hasThumbnails, hasOutlines, hasThreads, hasForms, hasDests;
  PDHintThumbnails thumbnails;
  PDHintGroup outlines;
  PDHintGroup threads;
  PDHintGroup dests;
  PDHintGroup forms;
  int32_t formListCount;
  uint32_t* formList;
};

// What the reader knows before the tables: which tables the hint stream's dictionary names,
// the linearization dictionary's N and O, the hint stream's length (H's second element, added
// to every position) and the file's length, which bounds every count and position.
struct PDHintContext {
  bool thumbnails, outlines, threads, forms, dests;
  int32_t pageCount;
  int32_t firstPageObject;
  int32_t hintLength;
  int32_t fileLength;
};

// Reads the tables from the decoded hint data; raises obxSynErrBadLinearized for tables that
// are cut short or lie, after freeing what was read.
void PDHintTablesRead(QKStm* stm, const PDHintContext* context, PDHintTables* out);
void PDHintTablesFree(PDHintTables* tables);
// The object number of a shared-object identifier of the page table.
int32_t PDHintSharedObject(const PDHintTables* tables, int32_t firstPageObject, int32_t identifier);
