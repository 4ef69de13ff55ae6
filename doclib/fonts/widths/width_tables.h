#pragma once
// Width tables of fonts: the advances of a simple font's 256 codes, and the W, W2, DW and DW2
// widths of a CID font, in text-space units.

#include <stdint.h>

#include "doclib/fonts/records/pd_font.h"
#include "doclib/include/qk_fixed.h"

struct QKHashTable;

struct PDWidthTable {
  uint16_t first;
  uint16_t last;
  Fixed advances[256];
};

struct PDCIDWidths {
  Fixed defaultWidth;         // DW / 1000
  Fixed defaultDisplacement;  // DW2[1] / 1000
  Fixed defaultOriginY;       // DW2[0] / 1000
  QKHashTable* w;             // CID -> Fixed width
  QKHashTable* w2;            // CID -> three Fixed: displacement, origin x, origin y
};

// The standard-font widths of a font by its name ("Arial,Bold" as Helvetica-Bold), through its
// encoding's glyph names: fills the table (and the font's missing width and box) and answers
// true, or false when the library has no metrics for the name. Raises pdErrBadResMetrics for a
// broken resource.
bool PDStandardWidthTable(PDFont font, PDWidthTable* table);

// The width table of a simple font; repairs a bad Widths (codes it does not cover take the
// missing width; without a usable Widths every code 0.5 or Helvetica's widths) and reports it to
// the document once. Raises genErrNoMemory, fileErrBytesNotReady and, for a Type 3 font without
// a FontMatrix, pdPErrBadType3Font.
PDWidthTable* PDWidthTableNew(PDFont font);
// The widths of a CID font; raises pdErrBadFontWidths for a DW2 or W that is not an array and
// reports the document any other bad entry, keeping what was read.
PDCIDWidths* PDCIDWidthsNew(PDFont font);
void PDCIDWidthsDestroy(PDCIDWidths* widths);
// The CID's advance: W, else DW; and its vertical displacement and origin (W2, else DW2 with
// half the width as origin x).
Fixed PDCIDWidthOf(const PDCIDWidths* widths, uint16_t cid);
void PDCIDVerticalOf(const PDCIDWidths* widths, uint16_t cid, Fixed* displacement, FixedPoint* origin);

// An empty map of CIDs for W (4-byte values) or W2 (12-byte values).
QKHashTable* PDFontNewCIDWidthMap(QKAtom key);
// Reads W or W2 of the dictionary into the map, unscaled, keeping the first value of a CID;
// true when the key was present. Raises pdErrBadFontWidths for a key that is not an array, a
// W2 group whose length is not a multiple of 3, or more CIDs than a font can have.
bool PDFontMergeCIDWidths(ObxObj dict, QKAtom key, QKHashTable* map);
