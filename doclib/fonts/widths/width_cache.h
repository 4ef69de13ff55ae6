#pragma once
// The per-document width cache: an entry of width tables per font in use (at most 12 kept in
// steady state, the least used given up first), handed out as width iterators that read one
// code of a string at a time and answer its advance.

#include <stdint.h>

#include "doclib/document/documents/font_cache.h"
#include "doclib/fonts/records/pd_font.h"
#include "doclib/include/qk_fixed.h"

struct PDWidthEntry;

// The four width procedures, in the cache's slot order; each reads one code at the cursor and
// moves past it (0 and nothing read when no whole code is left).
struct PDWidthProcs {
  // The advance in thousandths of text space.
  int16_t (*thousandths)(PDWidthEntry* entry, const uint8_t** cursor, int32_t* remaining);
  Fixed (*advance)(PDWidthEntry* entry, const uint8_t** cursor, int32_t* remaining);
  // The advance and the vertical origin of the glyph (zero for horizontal text).
  Fixed (*advanceAndOrigin)(PDWidthEntry* entry, const uint8_t** cursor, int32_t* remaining, FixedPoint* origin);
  void (*release)(PDWidthEntry* entry);
};

struct PDWidthEntry {
  PDCharMapper header;  // the document's mapper list holds the entries
  const PDWidthProcs* widths;
  PDFont font;
  void* data;  // simple fonts: PDWidthTable; composite fonts: their descendants' widths
  int32_t score;
  int16_t* thousandthsTable;  // simple fonts, made on first use
  bool composite;             // data is a composite font's (the font may be gone when it is freed)
};

// Counters of the document's cache since it was made; for the benchmark and tests.
struct PDWidthCacheStats {
  int64_t lookups;
  int64_t hits;
};

// The font's entry, its use count raised. Raises what building its tables raises.
PDWidthEntry* PDFontAcquireWidthIterator(PDFont font);
// Lowers the use count.
void PDWidthIteratorRelease(PDWidthEntry* entry);
// A simple font's 256 advances through the cache, and its first and last codes.
const Fixed* PDFontGetWidthTable(PDFont font, uint16_t* first, uint16_t* last);
// The widths in thousandths of the 256 one-byte codes; true when any was found.
bool PDFontGetWidths(PDFont font, int16_t* widths);
PDWidthCacheStats PDWidthCacheGetStats();
