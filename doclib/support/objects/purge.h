#pragma once
// Dropping objects' contents to keep a document within its memory: unchanged contents are read
// again from the file, changed ones are first written to the document's temporary file.

#include "obx_objects.h"

struct ObxDoc;

// Writes the object, in file syntax, at the end of the temporary file and makes that its
// location; it and its direct parts no longer count as changed since a spill.
void ObxObjSpill(ObxObj obj);
// Drops the contents of a loaded, unpinned indirect composite after spilling it when changed.
// Its direct parts keep their slots: a new parse of the object puts them back, so values held
// for them stay valid. False when nothing was dropped (pinned, not loaded, not a composite, or
// a part is pinned).
bool ObxObjDropContents(ObxObj obj);
// As ObxObjDropContents for an indirect or direct composite; a changed one is dropped only when
// spilling is allowed.
bool ObxObjPurgeContents(ObxObj obj, bool allowSpill);

// Frees at least `amount` bytes of contents and tables of the document, or of every document
// (least recently used first) when doc is null; amount 0 or below: as much as can be. True when
// anything was freed. Raises nothing.
bool ObxDocPurge(ObxDoc* doc, int32_t amount, bool allowSpill);
// The memory manager's purge procedure: never spills.
QKBool ObxMemoryPurge(int32_t amount, void* clientData);
