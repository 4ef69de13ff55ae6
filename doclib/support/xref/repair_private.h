#pragma once
// The repair scan: rebuilds the cross-reference table of a damaged file from the objects,
// sections and trailers found line by line.

#include "doclib/support/objects/obx_document.h"

// Strategy 1: the last trailer found wins; strategy 2: the first one wins.
void ObxDocRebuild(ObxDoc* doc, int32_t strategy);
void ObxDocRebuildFreeList(ObxDoc* doc);
