#pragma once
// Finding an object that its cross-reference entry does not lead to, by the repair's scan of
// the file's lines.

#include "doclib/support/objects/obx_document.h"

// Where the label "number generation obj" of the object stands in the file (the last one of
// that number, as a rebuilt table would have it); -1 when the scan finds none. The first call
// scans the whole file once; later ones look up what it found.
int32_t ObxDocFindByScan(ObxDoc* doc, uint32_t number, uint16_t generation);
