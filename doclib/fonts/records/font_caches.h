#pragma once
// The font layer's library-wide caches that the library's shut-down releases.

// Releases every cached named character map and the cache; nothing when there is none.
void PDCMapCacheTerm();
// With all set, frees the PostScript resource database's cached file lists and entries.
void PSResourceDBRelease(bool all);
