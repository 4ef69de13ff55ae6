#include "doclib/fonts/records/font_caches.h"

// The PostScript resource database is made on first use by its reader; before that exists no
// cache is ever made, so there is none to release.
void PSResourceDBRelease(bool all) {}
