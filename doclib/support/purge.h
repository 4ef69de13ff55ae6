#pragma once
// Dropping objects' contents to keep a document within its memory: unchanged contents are read
// again from the file, changed ones are first written to the document's temporary file.

#include "obx_objects.h"

// Writes the indirect object, in file syntax, at the end of the temporary file and makes that
// its location; it and its direct parts no longer count as changed since a spill.
void ObxObjSpill(ObxObj obj);
// Drops the contents of a loaded, unpinned indirect composite after spilling it when changed.
// Its direct parts are freed with it (their text is read again with it), so values held for
// them go stale. False when nothing was dropped (pinned, not loaded, or not a composite).
bool ObxObjDropContents(ObxObj obj);
