#include "doclib/fonts/records/font_caches.h"

// Both caches are made on first use by the font layer's readers of named character maps and
// PostScript resources; before those exist no cache is ever made, so there is none to release.
void PDCMapCacheTerm() {}

void PSResourceDBRelease(bool all) {}
