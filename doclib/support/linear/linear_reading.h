#pragma once
// Reading a linearized file: the linearization dictionary in the first 1024 bytes gives the
// object layer the first-page cross-reference section and the main section's entries, and for
// a ranged file a record with the hint tables answers page questions without the page tree
// and asks the file system ahead of time for the byte ranges a page will need. Every answer
// is advisory: without a usable record the caller walks the page tree.

#include <stdint.h>

#include "doclib/support/io/range_list.h"
#include "doclib/support/linear/hint_tables.h"
#include "doclib/support/objects/obx_document.h"

struct PDLinearData {
  bool unusable;
  int16_t busy;  // the purge leaves the tables while this is above 0
  ObxDoc* doc;
  QKFile* file;
  QKRangeList* ranges;  // gathered for the next request
  int32_t fileLength;
  int32_t blockBytes;
  bool requestedBefore;
  int32_t lastFirst;  // the last page request: first page and count; -1 none
  int32_t lastCount;
  // From the linearization dictionary.
  int32_t hintPosition;
  int32_t hintLength;
  int32_t firstPage;        // P
  int32_t firstPageObject;  // O
  int32_t pageCount;        // N
  int32_t firstPageEnd;     // E
  int32_t mainEntries;      // T
  // From the first-page cross-reference section.
  int32_t firstXref;
  int32_t firstSectionObject;
  int32_t firstEntriesBase;
  bool mainEntriesRequested;
  bool hintsLoaded;
  PDHintTables hints;
  bool formReadAheadDone;
  ObxObj hintStream;
};

// Returns whether the file is linearized; then the out positions are the first-page section
// and the main entries (0 otherwise). The record is kept only for a ranged, linearized file.
// Raises obxErrOldLinFormat for a dictionary of the obsolete form and the errors of reading the
// first 1024 bytes.
int16_t PDLinearDataOpen(PDLinearData** outRecord, QKFile* file, int32_t blockBytes, int32_t* outFirstXref,
                         int32_t* outMainEntries);
void PDLinearDataSetDoc(PDLinearData* record, ObxDoc* doc);
bool PDLinearDataIsUsable(PDLinearData* record);
// N, or -1 when not usable.
int32_t PDLinearDataGetNumPages(PDLinearData* record);
void PDLinearDataDestroy(PDLinearData* record);
// The page dictionary of the page index, or the null object.
ObxObj PDLinearDataGetPageObj(PDLinearData* record, ObxObj pageTree, int32_t index);
// The index of the page whose section begins with the page object, or -1.
int32_t PDLinearDataGetPageNum(PDLinearData* record, ObxObj page);
// Reads ahead the page that holds the object.
void PDLinearDataObjTouched(PDLinearData* record, ObxObj object);
int16_t PDLinearDataReadAhead(PDLinearData* record, int32_t firstPage, int32_t count);
// Flags bit 0: the form group; bit 1: the rest of the file. The request's result.
QKErrorCode PDLinearDataReadAheadDoc(PDLinearData* record, uint32_t flags);
void PDLinearDataReadAheadOutlines(PDLinearData* record);
void PDLinearDataReadAheadDests(PDLinearData* record);
// The thumbnail stream of a page, or the null object.
ObxObj PDLinearDataGetThumb(PDLinearData* record, int32_t index);
