#pragma once
// The font layer's tables that the build makes from published data (make_font_resources.py):
// the glyph lists, the built-in encodings of the symbol fonts and the text-string code page. The
// same build step registers the library's encoding-vector, glyph-name hash and standard-font
// metric resources, read through QKLoadResource.

#include <stdint.h>

struct PDGlyphUnicode {
  const char* name;
  uint16_t unicode;  // the first code point the list gives the name
};

struct PDGlyphCode {
  const char* name;
  uint8_t code;
};

// The Adobe Glyph List, sorted by the names' bytes.
extern const PDGlyphUnicode kPDGlyphList[];
extern const int32_t kPDGlyphListCount;
// The ZapfDingbats glyph names (a1 ...), sorted the same way.
extern const PDGlyphUnicode kPDDingbatsGlyphList[];
extern const int32_t kPDDingbatsGlyphListCount;

// The built-in encodings of Symbol and ZapfDingbats (their AFM files' codes, which agree with
// the published vectors and add a few glyphs), null where a code names no glyph.
extern const char* const kPDSymbolEncoding[256];
extern const char* const kPDDingbatsEncoding[256];
// Symbol's named codes in code order.
extern const PDGlyphCode kPDSymbolGlyphs[];
extern const int32_t kPDSymbolGlyphCount;

// The Unicode value of each PDFDocEncoding code: a control code below 0x18 stands for itself,
// an unused code is U+FFFD.
extern const uint16_t kPDDocToUnicode[256];

// Does nothing: a caller makes the linker keep the resources' registrations with the tables.
void PDFontResourcesLink();
