#pragma once
// The converter's working buffers and the choice of a font's default and nominal widths: the
// pair that makes the advance widths of its charstrings take the fewest bytes.

#include <cstdint>

#include "doclib/fonts/programs/cff_buffer.h"
#include "doclib/include/qk_types.h"

// One distinct advance width of the font and the number of its glyphs.
struct CffWidthEntry {
  int16_t width;
  uint16_t count;
  uint16_t unused;
};

// The dictionary operators of the two widths.
enum : uint8_t { kCffDefaultWidthX = 20, kCffNominalWidthX = 21 };

struct CffConverter {
  CffBuffer charstrings;   // bytes of the current font's charstrings
  CffBuffer widthPlaces;   // offsets of the width in those charstrings
  CffBuffer histogram;     // CffWidthEntry, one per distinct width
  CffBuffer other[4];      // the converter's further working buffers
  int32_t fontCount;       // fonts in this conversion
  // The current font.
  CffBuffer* privateDict;  // its writer's private-dictionary bytes
  uint16_t glyphCount;
  const void* glyphs;
  QKBool optimiseWidths;   // set when exactly one font is converted
  int32_t defaultWidth;    // as chosen (0: none written)
  int32_t nominalWidth;
};

// Bytes of a number in the compact format's encodings of 16-bit values.
int32_t CffNumberSize(int32_t value);

void CffConverterBuffersInit(CffConverter* converter, int32_t fontCount);
void CffConverterBuffersFree(CffConverter* converter);
void CffStartFont(CffConverter* converter, CffBuffer* privateDict, uint16_t glyphCount, const void* glyphs);
// Counts one glyph of the width in the histogram.
void CffAddGlyphWidth(CffConverter* converter, int16_t width);
// Chooses the widths from the histogram, writes those that pay into the private dictionary and
// returns the bytes that all widths then take.
int32_t CffChooseWidths(CffConverter* converter);
// With width optimisation the charstrings were built with a 3-byte width in every width place;
// the size is what they take once the widths are chosen (and written).
int32_t CffCharstringsSize(CffConverter* converter);
