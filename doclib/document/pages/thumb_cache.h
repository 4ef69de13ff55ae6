#pragma once
// The document's thumbnail cache: entries made while thumbnails are drawn, trimmed when a run
// begins or a page fails, and emptied with the document.

#include "doclib/include/pd_thumbs.h"

// Walks from the last entry down while more than keepCount remain: each entry's Thumb gives up
// its contents, and an entry not in use goes. True when any went.
QKBool PDThumbCacheTrim(PDDoc doc, int32_t keepCount);
// With releaseAll, entries in use go too.
void PDThumbCacheFlush(PDDoc doc, QKBool releaseAll);
// Destroys the page's Thumb stream, but not its colour space, which other thumbnails may share.
void PDPageDeleteThumb(ObxObj pageDict);
