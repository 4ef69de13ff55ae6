// Text runs of the word finder: each shown string becomes a run of glyphs with device-space
// geometry, spacing, style and orientation, and each character is translated into the finder's
// output encoding with its character type.

#include <stdlib.h>
#include <string.h>

#include "doclib/fonts/cmaps/char_types.h"
#include "doclib/fonts/cmaps/font_text.h"
#include "doclib/fonts/cmaps/named_cmaps.h"
#include "doclib/include/obx_stream_data.h"
#include "doclib/fonts/encodings/font_encodings.h"
#include "doclib/fonts/encodings/glyph_tables.h"
#include "doclib/fonts/widths/width_cache.h"
#include "doclib/include/pd_text_xlate.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/support/core/fixed.h"
#include "doclib/support/core/fixed_matrix.h"
#include "doclib/text/word_finder_private.h"

namespace {

// One inclusive range of host codes, first through last, that share a character type;
// WFDefaultHostTypes expands these ranges into a 256-entry table.
struct WfTypeRange {
  uint8_t first, last;
  uint16_t type;
};

// The host encoding's character types by code ranges.
const WfTypeRange kWfHostTypes[] = {
    {0, 31, 0x0000},     {32, 32, 0x8110},    {33, 33, 0xA010},    {34, 38, 0x8010},    {39, 39, 0x0010},
    {40, 43, 0x8010},    {44, 44, 0xA210},    {45, 45, 0x8030},    {46, 46, 0xA410},    {47, 47, 0x8010},
    {48, 57, 0x0008},    {58, 59, 0xA010},    {60, 62, 0x8010},    {63, 63, 0xA010},    {64, 64, 0x8010},
    {65, 90, 0x0002},    {91, 93, 0x8010},    {94, 94, 0x8810},    {95, 95, 0x8010},    {96, 96, 0x0810},
    {97, 122, 0x0002},   {123, 125, 0x8010},  {126, 126, 0x8810},  {127, 135, 0x8010},  {136, 136, 0x8810},
    {137, 137, 0x8010},  {138, 138, 0x0802},  {139, 139, 0x8010},  {140, 140, 0x0802},  {141, 145, 0x8010},
    {146, 146, 0x0010},  {147, 151, 0x8010},  {152, 152, 0x8810},  {153, 153, 0x8010},  {154, 154, 0x0802},
    {155, 155, 0x8010},  {156, 156, 0x0802},  {157, 158, 0x8010},  {159, 159, 0x0802},  {160, 160, 0x8110},
    {161, 167, 0x8010},  {168, 168, 0x0810},  {169, 172, 0x8010},  {173, 173, 0x8030},  {174, 174, 0x8010},
    {175, 175, 0x0810},  {176, 179, 0x8010},  {180, 180, 0x0810},  {181, 181, 0x0002},  {182, 183, 0x8010},
    {184, 184, 0x0810},  {185, 191, 0x8010},  {192, 197, 0x0802},  {198, 198, 0x0002},  {199, 214, 0x0802},
    {215, 215, 0x8010},  {216, 221, 0x0802},  {222, 223, 0x0002},  {224, 229, 0x0802},  {230, 230, 0x0002},
    {231, 246, 0x0802},  {247, 247, 0x8010},  {248, 253, 0x0802},  {254, 254, 0x0002},  {255, 255, 0x0802},
};

// Glyph-name endings that WFGlyphNameToCode strips when a name is not found. Each ending is
// searched in list order, after the name's first character, and the first one found wins. For
// "Aacutesmall", "small" comes before "acute" in the list, so the name is first cut to "Aacute",
// and only if that fails is it cut again to "A".
const char* const kWfSuffixes[] = {"superior", "inferior", "small",     "oldstyle", "swash",    "alt",     "grave",
                                   "acute",    "circumflex", "tilde",   "macron",   "breve",    "dotaccent",
                                   "dieresis", "ring",     "cedilla",   "hungarumlaut", "ogonek", "caron",  "slash"};

// Names of one group stand for each other when the output vector lacks a name.
struct WfEquivalent {
  const char* name;
  int group;
};
// Searched in table order. A name's group is the group of its first entry. Then each member of
// that group, itself included, is tried against the vector in table order. For example,
// "quoteright" missing from the vector tries "quotesingle" first, then "quoteright", then
// "quoteleft".
const WfEquivalent kWfEquivalents[] = {
    {"quotesingle", 1}, {"quoteright", 1}, {"quoteleft", 1}, {"quotedbl", 2},       {"quotedblright", 2},
    {"quotedblleft", 2}, {"tilde", 3},     {"asciitilde", 3}, {"dotlessi", 4},      {"i", 4},
    {"hungarumlaut", 5}, {"dieresis", 5},  {"ring", 6},       {"degree", 6},        {"bullet", 6},
    {"period", 6},       {"periodcentered", 6}, {"dagger", 7}, {"asterisk", 7},     {"daggerdbl", 7},
    {"hyphen", 8},
};

// Filled once, on first use, by WFDefaultHostTypes; gWfHostTypesMade records that the filling has
// been done.
uint16_t gWfHostTypes[256];
bool gWfHostTypesMade;

// Returns the exact absolute value when either part is zero, and otherwise calls FixedHypot.
// Negating INT32_MIN would overflow, so that value is clamped to INT32_MAX. Example: (0, -3.0)
// gives 3.0.
Fixed WfHypot(Fixed a, Fixed b) {
  if (a == 0) return a < 0 ? -a : (b < 0 ? (b == INT32_MIN ? INT32_MAX : -b) : b);
  if (b == 0) return a < 0 ? (a == INT32_MIN ? INT32_MAX : -a) : a;
  return FixedHypot(a, b);
}

// Used below with the translation-free `linear` matrix for advances, spacings and sizes.
// WfTransform, by contrast, is used for corner points.
FixedPoint WfDTransform(const FixedMatrix& m, Fixed x, Fixed y) {
  FixedPoint in{x, y}, out;
  FixedMatrixDTransform(&out, &m, &in);
  return out;
}

FixedPoint WfTransform(const FixedMatrix& m, Fixed x, Fixed y) {
  FixedPoint in{x, y}, out;
  FixedMatrixTransform(&out, &m, &in);
  return out;
}

// Compares interned atoms, so a name matches a delimiter exactly when its atom equals one in
// wf->delimiterAtoms. A null or empty name is never a delimiter.
bool WfIsDelimiterName(PDWordFinderRec* wf, const char* name) {
  if (name == nullptr || *name == 0) return false;
  QKAtom atom = QKAtomFromString(name);
  for (QKAtom a : wf->delimiterAtoms)
    if (a == atom) return true;
  return false;
}

// Records a code in the map's ten space slots, where zero marks the first free slot. A code
// already present is not added twice. Once all ten slots are used, further codes are dropped. Code
// 0 can never be recorded, because the first check matches the empty slot. The stored value is
// truncated to a byte.
void WfAddSpaceCode(WFFontMap* map, int32_t code) {
  for (int i = 0; i < 10; i++) {
    if (map->spaceCodes[i] == code) return;
    if (map->spaceCodes[i] == 0) {
      map->spaceCodes[i] = static_cast<uint8_t>(code);
      return;
    }
  }
}

// True when "Exp" occurs anywhere in the name not followed by 'a'. "Font-Expert" qualifies;
// "Expanded" alone does not. The name must not be null.
bool WfIsExpertName(const char* fontName) {
  for (const char* p = strstr(fontName, "Exp"); p != nullptr; p = strstr(p + 1, "Exp"))
    if (p[3] != 'a') return true;
  return false;
}

// A Type 1 program's own encoding, from the clear text before its encrypted part: the names of
// its "dup code /name put" entries. False for a program without one (or StandardEncoding).
bool WfBuiltInNames(PDFont font, const char** names) {
  // Gives up unless four things hold: the font dictionary has no /Encoding, it has a
  // FontDescriptor dictionary, that dictionary has a FontFile stream, and the stream has a
  // positive integer Length1.
  ObxObj dict = PDFontGetObxObj(font);
  if (ObxObjGetType(dict) != ObxTypeDict || ObxDictKnown(dict, QKAtomFromString("Encoding"))) return false;
  ObxObj descriptor = ObxDictGet(dict, QKAtomFromString("FontDescriptor"));
  if (ObxObjGetType(descriptor) != ObxTypeDict) return false;
  ObxObj program = ObxDictGet(descriptor, QKAtomFromString("FontFile"));
  if (ObxObjGetType(program) != ObxTypeStream) return false;
  ObxObj clear = ObxDictGet(ObxStreamDict(program), QKAtomFromString("Length1"));
  int32_t length = ObxObjGetType(clear) == ObxTypeInteger ? ObxIntegerValue(clear) : 0;
  if (length <= 0) return false;
  // Only the first 64 KiB of clear text are read, which bounds the buffer.
  if (length > 65536) length = 65536;
  // These are kept volatile so the handler and the code after QK_END_TRY see the values set inside
  // the protected block.
  char* volatile text = static_cast<char*>(QKmalloc(static_cast<size_t>(length) + 1));
  if (text == nullptr) QKRaise(genErrNoMemory);
  volatile int32_t got = 0;
  // A read error other than running out of memory is swallowed, and only the bytes already counted
  // in got are parsed.
  QK_TRY
    got = ObxStreamReadBytes(program, text, length);
  QK_CATCH
    if (QK_ERROR_CODE == genErrNoMemory) {
      QKfree(text);
      QK_RERAISE();
    }
  QK_END_TRY
  text[got > 0 ? got : 0] = 0;
  bool found = false;
  const char* at = strstr(text, "/Encoding");
  // A program that names StandardEncoding has no table of its own.
  if (at != nullptr && strncmp(at, "/Encoding StandardEncoding", 26) != 0) {
    // Each "dup N /name" entry sets names[N]. For example, "dup 65 /A put" makes names[65] the
    // interned string "A". Interning keeps the strings valid after the buffer is freed.
    for (const char* p = strstr(at, "dup "); p != nullptr; p = strstr(p + 4, "dup ")) {
      char* end = nullptr;
      long code = strtol(p + 4, &end, 10);
      // Entries whose code is missing or outside 0–255 are skipped, as are entries with no '/'
      // after the code.
      if (end == p + 4 || code < 0 || code > 255) continue;
      while (*end == ' ') end++;
      if (*end != '/') continue;
      const char* name = end + 1;
      size_t n = strcspn(name, " \t\r\n/");
      // Names longer than 60 characters are skipped, so the 64-byte buffer always holds the name
      // and its terminator.
      if (n == 0 || n > 60) continue;
      char buffer[64];
      memcpy(buffer, name, n);
      buffer[n] = 0;
      names[code] = QKAtomGetString(QKAtomFromString(buffer));
      found = true;
      // The scan ends at an entry whose name is followed, one character later, by "readonly"
      // instead of " put".
      if (strncmp(name + n, " put", 4) != 0 && strstr(name + n, "readonly") == name + n + 1) break;
    }
  }
  QKfree(text);
  return found;
}

// Fills a simple font's map from its glyph names by the first rule that applies.
void WfFillSimpleMap(PDWordFinderRec* wf, WFFontMap* map, PDFont font) {
  // Every code starts as -2, meaning no output character. -1 later means a ligature, and
  // WFOutputCode turns these two values into 0xFFFE and 0xFFFF.
  for (int c = 0; c < 256; c++) map->outputCodes[c] = -2;
  char fontName[128] = {};
  PDFontGetName(font, fontName, sizeof fontName);
  PDFontEncoding* volatile encoding = nullptr;
  // If reading the encoding record fails for any reason other than memory, encoding stays null and
  // only the fallback names are used.
  QK_TRY
    encoding = PDFontAcquireEncoding(font);
  QK_CATCH
    if (QK_ERROR_CODE == genErrNoMemory) QK_RERAISE();
  QK_END_TRY
  const char* const* names = encoding != nullptr ? encoding->glyphNames : nullptr;
  const char* builtIn[256] = {};
  // Names from the font program's own encoding replace those of the record.
  if (WfBuiltInNames(font, builtIn)) names = builtIn;
  bool expert = WfIsExpertName(fontName);
  uint16_t charSet = PDFontGetCharSet(font);
  const char** fallback = nullptr;
  // Expert-named fonts fall back on the expert vector, which is loaded once and kept in
  // wf->expertNames. Standard Latin fonts fall back on wf->standardNames. Other fonts get no
  // fallback.
  if (expert) {
    if (wf->expertNames == nullptr) {
      int32_t length = 0;
      (void)length;
      wf->expertNames = PDLoadEncodingVector(kPDResExpertVector);
    }
    fallback = wf->expertNames;
  } else if (charSet == kPDFontStandardLatin) {
    fallback = wf->standardNames;
  }
  for (int c = 0; c < 256; c++) {
    // Four sources are tried in order: a name from the encoding, then the record's own translation
    // for unnamed codes, then the fallback name, and otherwise -2.
    const char* name = names != nullptr ? names[c] : nullptr;
    int16_t code = -2;
    if (name != nullptr) {
      code = WFGlyphNameToCode(wf, map, name, wf->outputVector, c);
    } else if (encoding != nullptr && !expert && names != builtIn) {
      // A code that keeps its standard meaning: the record's own translation.
      int16_t t = wf->unicode ? encoding->toPDFDoc[c] : encoding->toHost[c];
      // The translation table is chosen by the finder's output encoding. A negative entry means
      // unmapped.
      code = t >= 0 ? t : -2;
    }
    // The fallback is used only when no name came from the font and nothing else produced a code.
    if (name == nullptr && code == -2 && fallback != nullptr && fallback[c] != nullptr) {
      name = fallback[c];
      code = WFGlyphNameToCode(wf, map, name, wf->outputVector, c);
    }
    map->outputCodes[c] = code;
    // A named code is a delimiter by its name, and a name "space" adds it to the space codes. An
    // unnamed code takes both properties from the character type of its output code.
    if (name != nullptr) {
      if (WfIsDelimiterName(wf, name)) map->delimiters[c] = 1;
      if (strcmp(name, "space") == 0) WfAddSpaceCode(map, c);
    } else if (code >= 0 && code < 256 && (wf->charTypes[code] & kTypeDelimiter)) {
      map->delimiters[c] = 1;
      if (wf->charTypes[code] & kTypeSpace) WfAddSpaceCode(map, c);
    }
  }
  // Code 32 is always made a delimiter for non-Latin character sets, and for expert fonts that
  // have no names.
  if (expert && names == nullptr) map->delimiters[32] = 1;
  if (charSet != kPDFontStandardLatin) map->delimiters[32] = 1;
  PDFontEncodingRecordRelease(encoding);
}

// Linear search of the finder's map list by font table index; 0xFFFF is the key used for a null
// font.
WFFontMap* WfFindMap(PDWordFinderRec* wf, uint16_t id) {
  for (WFFontMap* m = wf->fontMaps; m != nullptr; m = m->next)
    if (m->fontId == id) return m;
  return nullptr;
}

// The font's ToUnicode map, read once; a missing or broken one is none.
PDCodeMapper* WfReadToUnicode(PDFont font) {
  ObxObj dict = PDFontGetObxObj(font);
  if (ObxObjGetType(dict) != ObxTypeDict) return nullptr;
  ObxObj stream = ObxDictGet(dict, QKAtomFromString("ToUnicode"));
  if (ObxObjGetType(stream) != ObxTypeStream) return nullptr;
  PDCodeMapper* volatile mapper = nullptr;
  QKStm* volatile stm = nullptr;
  QK_TRY
    stm = ObxStreamOpenStm(stream, 2);
    mapper = PDCMapRead(stm);
  QK_CATCH
    if (QK_ERROR_CODE == genErrNoMemory) {
      if (stm != nullptr) QKStmClose(stm);
      QK_RERAISE();
    }
  QK_END_TRY
  if (stm != nullptr) QKStmClose(stm);
  return mapper;
}

// The host (Windows-1252) code of a Unicode value, or -1.
int32_t WfHostOfUnicode(uint32_t u) {
  // Entry i holds the Unicode value of host code 0x80 + i, and 0 marks a code with no character.
  // For example, U+2019 sits at index 0x12 and gives 0x92.
  static const uint16_t k80[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                   0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                   0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
  // ASCII and U+00A0–U+00FF keep their value as the host code. U+0080–U+009F are found only
  // through the table, which contains none of them, so they return -1.
  if (u < 0x80 || (u >= 0xA0 && u < 0x100)) return static_cast<int32_t>(u);
  for (int i = 0; i < 32; i++)
    if (k80[i] != 0 && k80[i] == u) return 0x80 + i;
  if (u == 0x2212) return '-';  // minus sign
  if (u == 0x00A0) return ' ';
  return -1;
}

// The output code of a Unicode value in the finder's encoding, or -1.
int32_t WfOutputOfUnicode(PDWordFinderRec* wf, uint32_t u) {
  int32_t host = WfHostOfUnicode(u);
  // In host mode the host code is the answer. In Unicode mode that host byte is then carried into
  // PDFDocEncoding.
  if (host < 0 || !wf->unicode) return host;
  char from = static_cast<char>(host), to = 0;
  PDXlateToPDFDocEnc(&from, &to, 1);
  return static_cast<uint8_t>(to);
}

// Single Unicode ligature characters, spelled as their letter sequence; any other value gives
// null.
const char* WfLigatureOfUnicode(uint32_t u) {
  switch (u) {
    case 0xFB00: return "ff";
    case 0xFB01: return "fi";
    case 0xFB02: return "fl";
    case 0xFB03: return "ffi";
    case 0xFB04: return "ffl";
    case 0xFB06: return "st";
    default: return nullptr;
  }
}

// Copies at most five letters into a zeroed record. The record is pushed on the front of the map's
// list, so a newer ligature for the same code is found before an older one.
void WfAddLigature(WFFontMap* map, const char* text, size_t length, int32_t code) {
  WFLigature* lig = static_cast<WFLigature*>(QKcalloc(1, sizeof(WFLigature)));
  if (lig == nullptr) QKRaise(genErrNoMemory);
  memcpy(lig->name, text, length < 5 ? length : 5);
  lig->code = static_cast<int16_t>(code);
  lig->next = map->ligatures;
  map->ligatures = lig;
}

// What the producer says a simple font's codes stand for takes the place of the glyph names.
void WfApplyToUnicode(PDWordFinderRec* wf, WFFontMap* map) {
  for (int c = 0; c < 256; c++) {
    uint8_t byte = static_cast<uint8_t>(c);
    uint16_t units[8];
    int32_t n = WFToUnicode(map, &byte, 1, units, 8);
    if (n <= 0) continue;
    // A single ligature character becomes a ligature record, and the code's output is set to -1.
    if (n == 1 && WfLigatureOfUnicode(units[0]) != nullptr) {
      const char* text = WfLigatureOfUnicode(units[0]);
      WfAddLigature(map, text, strlen(text), c);
      map->outputCodes[c] = -1;
      continue;
    }
    if (n > 1) {
      char text[6];
      int32_t k = 0;
      // k stops at the first unit outside 0x21–0x7F, or after five units. Only when every unit
      // qualifies (k == n) does the code become a ligature; for example, "f","i" becomes the
      // ligature "fi". Other multi-unit results leave the name-based output in place.
      for (; k < n && k < 5 && units[k] < 0x80 && units[k] > 0x20; k++) text[k] = static_cast<char>(units[k]);
      if (k == n) {
        WfAddLigature(map, text, static_cast<size_t>(k), c);
        map->outputCodes[c] = -1;
      }
      continue;
    }
    int32_t out = WfOutputOfUnicode(wf, units[0]);
    if (out < 0) continue;
    map->outputCodes[c] = static_cast<int16_t>(out);
    // The delimiter flag is reset from the new character's type, overriding any flag set from the
    // glyph name.
    map->delimiters[c] = (wf->charTypes[out] & kTypeDelimiter) ? 1 : 0;
    if (units[0] == 0x20 || units[0] == 0xA0) WfAddSpaceCode(map, c);
  }
}

}  // namespace

// Expands kWfHostTypes into gWfHostTypes on the first call; later calls return the same table.
const uint16_t* WFDefaultHostTypes() {
  if (!gWfHostTypesMade) {
    for (const WfTypeRange& r : kWfHostTypes)
      for (int c = r.first; c <= r.last; c++) gWfHostTypes[c] = r.type;
    gWfHostTypesMade = true;
  }
  return gWfHostTypes;
}

uint16_t WFCharType(PDWordFinderRec* wf, int32_t code) {
  // Codes outside 0–255, including the 0xFFFE and 0xFFFF markers, count as unmapped.
  return code >= 0 && code < 256 ? wf->charTypes[code] : kTypeUnmapped;
}

// Frees each map along with its ligatures, output table and ToUnicode mapper. The cache fields are
// reset so that WFOutputCode no longer reads an output table that has been freed. Runs still
// pointing at a freed map's spaceCodes or delimiters must not be used afterwards.
void WFFreeFontMaps(PDWordFinderRec* wf) {
  while (wf->fontMaps != nullptr) {
    WFFontMap* m = wf->fontMaps;
    wf->fontMaps = m->next;
    while (m->ligatures != nullptr) {
      WFLigature* l = m->ligatures;
      m->ligatures = l->next;
      QKfree(l);
    }
    QKfree(m->outputCodes);
    if (m->toUnicode != nullptr) PDMapperDestroy(m->toUnicode);
    QKfree(m);
  }
  wf->cachedFontId = 0xFFFF;
  wf->cachedFontIndex = 0xFFFF;
  wf->cachedOutput = nullptr;
}

WFFontMap* WFFontMapOf(PDWordFinderRec* wf, PDFont font) {
  // Maps are keyed by the font's table index, with 0xFFFF for a null font.
  uint16_t id = font != nullptr ? font->tableIndex : 0xFFFF;
  WFFontMap* map = WfFindMap(wf, id);
  if (map != nullptr) return map;
  int32_t count = 0;
  for (WFFontMap* m = wf->fontMaps; m != nullptr; m = m->next) count++;
  // Once more than 256 maps are listed, all of them are dropped and the cache starts over.
  if (count > 256) WFFreeFontMaps(wf);
  map = static_cast<WFFontMap*>(QKcalloc(1, sizeof(WFFontMap)));
  if (map == nullptr) QKRaise(genErrNoMemory);
  // Code 32 is a space code for every map from the start.
  map->spaceCodes[0] = 32;
  map->fontId = id;
  map->composite = font != nullptr && PDFontIsComposite(font);
  map->next = wf->fontMaps;
  wf->fontMaps = map;
  if (font != nullptr) map->toUnicode = WfReadToUnicode(font);
  // Composite fonts get only their ToUnicode mapper and no output table; WFOutputCode then reports
  // 0xFFFE for them.
  if (map->composite) return map;
  map->outputCodes = static_cast<int16_t*>(QKcalloc(256, sizeof(int16_t)));
  if (map->outputCodes == nullptr) QKRaise(genErrNoMemory);
  // Without a font, codes are read through the standard names.
  if (font == nullptr) {
    for (int c = 0; c < 256; c++) {
      const char* name = wf->standardNames != nullptr ? wf->standardNames[c] : nullptr;
      map->outputCodes[c] = name != nullptr ? WFGlyphNameToCode(wf, map, name, wf->outputVector, c) : -2;
      if (WfIsDelimiterName(wf, name)) map->delimiters[c] = 1;
    }
    return map;
  }
  WfFillSimpleMap(wf, map, font);
  // The producer's ToUnicode entries override what the glyph names gave.
  if (map->toUnicode != nullptr) WfApplyToUnicode(wf, map);
  return map;
}

// Decodes n bytes one code at a time. Each result's bytes are read as big-endian UTF-16 units, and
// an odd trailing byte is ignored. For example, 00 66 00 69 gives 0x0066 and 0x0069. A result that
// is not byte text makes the whole call return 0. A decode failure ends the loop and keeps the
// units found so far. At most size units are written.
int32_t WFToUnicode(WFFontMap* map, const uint8_t* bytes, int32_t n, uint16_t* units, int32_t size) {
  if (map == nullptr || map->toUnicode == nullptr || n <= 0) return 0;
  const uint8_t* cursor = bytes;
  int32_t remaining = n, count = 0;
  PDDecodeResult r;
  while (remaining > 0 && count < size) {
    if (!PDMapperDecode(map->toUnicode, &cursor, &remaining, &r)) break;
    if (r.kind != kDecodeBytes) return 0;
    int32_t length = static_cast<int32_t>(r.destinationLength);
    if (length > kDecodeMaxBytes) length = kDecodeMaxBytes;
    for (int32_t k = 0; k + 1 < length && count < size; k += 2)
      units[count++] = static_cast<uint16_t>(r.bytes[k] << 8 | r.bytes[k + 1]);
  }
  return count;
}

// Tries five sources in order: a ligature name of up to five characters, the vector entry at the
// same code, any vector entry with the name (lowest code first), the name with an ending stripped,
// and then the equivalence groups. If none matches it returns -2.
int16_t WFGlyphNameToCode(PDWordFinderRec* wf, WFFontMap* map, const char* name, const char** vector, int32_t code) {
  if (name == nullptr || *name == 0) return -2;
  size_t length = strlen(name);
  if (length <= 5) {
    // A ligature name adds a record for this code to the map and returns -1, the ligature marker.
    for (const char* const* l = wf->ligatures; *l != nullptr; l++) {
      if (strcmp(*l, name) != 0) continue;
      WFLigature* lig = static_cast<WFLigature*>(QKcalloc(1, sizeof(WFLigature)));
      if (lig == nullptr) QKRaise(genErrNoMemory);
      memcpy(lig->name, name, length);
      lig->code = static_cast<int16_t>(code);
      lig->next = map->ligatures;
      map->ligatures = lig;
      return -1;
    }
  }
  if (code >= 0 && code < 256 && vector[code] != nullptr && strcmp(vector[code], name) == 0)
    return static_cast<int16_t>(code);
  for (int c = 0; c < 256; c++)
    if (vector[c] != nullptr && strcmp(vector[c], name) == 0) return static_cast<int16_t>(c);
  for (const char* suffix : kWfSuffixes) {
    // The search begins after the first character, so the shortened name is never empty.
    const char* at = strstr(name + 1, suffix);
    if (at == nullptr) continue;
    char shorter[64];
    size_t keep = static_cast<size_t>(at - name);
    if (keep >= sizeof shorter) continue;
    memcpy(shorter, name, keep);
    shorter[keep] = 0;
    // The retry passes code 0, so its same-code check looks at vector[0] and not at the original
    // code.
    return WFGlyphNameToCode(wf, map, shorter, vector, 0);
  }
  for (const WfEquivalent& e : kWfEquivalents) {
    if (strcmp(e.name, name) != 0) continue;
    for (const WfEquivalent& other : kWfEquivalents) {
      if (other.group != e.group) continue;
      for (int c = 0; c < 256; c++)
        if (vector[c] != nullptr && strcmp(vector[c], other.name) == 0) return static_cast<int16_t>(c);
    }
    break;
  }
  return -2;
}

// Remembers the last font's output table so consecutive glyphs of one font skip the list search.
// Only the low byte of the code is used. It returns 0xFFFE when there is no map or no output
// table, or when the entry is -2, and 0xFFFF when the entry is -1 (a ligature).
uint16_t WFOutputCode(PDWordFinderRec* wf, WFRun* run, int32_t code) {
  uint16_t id = run->font != nullptr ? run->font->tableIndex : 0xFFFF;
  if (wf->cachedOutput == nullptr || wf->cachedFontId != id) {
    WFFontMap* map = WfFindMap(wf, id);
    if (map == nullptr || map->outputCodes == nullptr) return 0xFFFE;
    wf->cachedFontId = id;
    wf->cachedOutput = map->outputCodes;
  }
  int16_t out = wf->cachedOutput[code & 0xFF];
  return out == -1 ? 0xFFFF : out == -2 ? 0xFFFE : static_cast<uint16_t>(out);
}

// Frees the run's own arrays and the run itself. The font map it points to belongs to the finder's
// list and is left alone.
void WFFreeRun(WFRun* run) {
  if (run == nullptr) return;
  QKfree(run->charClasses);
  QKfree(run->glyphs);
  QKfree(run->charLengths);
  QKfree(run);
}

namespace {

// remembered is shared by every finder and call. It is only a hint, checked against the table
// before use, so a stale value just leads to the backward search from the newest entry. When the
// table would grow past 65000 bytes, new styles get index 0.
int16_t WfStyleIndex(PDWordFinderRec* wf, const WFStyleEntry& entry) {
  static size_t remembered = 0;
  std::vector<WFStyleEntry>& table = *wf->styles;
  auto same = [&](const WFStyleEntry& e) {
    return e.size == entry.size && e.colorKind == entry.colorKind && e.fontIndex == entry.fontIndex &&
           memcmp(e.color, entry.color, sizeof e.color) == 0;
  };
  if (remembered < table.size() && same(table[remembered])) return static_cast<int16_t>(remembered);
  for (size_t i = table.size(); i-- > 0;) {
    if (same(table[i])) {
      remembered = i;
      return static_cast<int16_t>(i);
    }
  }
  // The table's byte size stays within what a 16-bit index and the record's bound allow.
  if ((table.size() + 1) * sizeof(WFStyleEntry) > 65000) return 0;
  table.push_back(entry);
  remembered = table.size() - 1;
  return static_cast<int16_t>(remembered);
}

// Scans the run's space codes up to the first empty (zero) slot.
bool WfIsSpaceCode(const WFRun* run, uint16_t code) {
  for (int i = 0; i < 10 && run->spaceCodes[i] != 0; i++)
    if (run->spaceCodes[i] == code) return true;
  return false;
}

}  // namespace

WFRun* WFAddRun(PDContentMachine* m, const PDTextRunInfo* info, PDWordFinderRec* wf) {
  uint16_t length = info->length;
  // An empty string makes no run, and WFTextRunProc then skips it.
  if (length == 0) return nullptr;
  PDContentGState* g = PDContentMachineGState(m);
  PDFont font = info->font;
  FixedMatrix trm;
  PDContentGetTextRenderMatrix(m, &trm);
  // The render matrix keeps its scale and rotation, but its translation is replaced by the run's
  // start plus this string's offset. It is then carried into device space by the CTM, unless the
  // CTM is the identity.
  trm.h = FixedWrapAdd(info->run->start.h, info->offset.h);
  trm.v = FixedWrapAdd(info->run->start.v, info->offset.v);
  FixedMatrix matrix = trm;
  if (!FixedMatrixIsIdentity(&g->ctm)) FixedMatrixConcat(&matrix, &g->ctm, &trm);

  WFRun* run = static_cast<WFRun*>(QKcalloc(1, sizeof(WFRun)));
  if (run == nullptr) QKRaise(genErrNoMemory);
  run->glyphs = static_cast<WFGlyph*>(QKcalloc(length, sizeof(WFGlyph)));
  if (run->glyphs == nullptr) {
    WFFreeRun(run);
    QKRaise(genErrNoMemory);
  }
  // The glyph count is stored as an int16, taken from the unsigned 16-bit length.
  run->count = static_cast<int16_t>(length);
  run->font = font;
  run->composite = font != nullptr && PDFontIsComposite(font);
  run->charSpacing = g->charSpacing;
  run->wordSpacing = g->wordSpacing;
  run->fontSize = g->fontSize;
  run->matrix = matrix;
  bool vertical = font != nullptr && PDFontGetWMode(font) == 1;

  FixedMatrix linear = matrix;
  linear.h = linear.v = 0;
  // The size is the device length of the unit vertical vector. For example, a matrix scaling by 12
  // with no rotation gives 12.
  run->style.size = WfHypot(WfDTransform(linear, 0, fixedOne).h, WfDTransform(linear, 0, fixedOne).v);

  // For kind 0 the run already carries the advance. Otherwise the advance is measured from the
  // bytes using the current spacing and size.
  volatile Fixed d = info->kind == 0 ? info->run->advance : 0;
  if (info->kind != 0)
    d = PDContentTextAdvance(font, info->bytes, length, g->charSpacing, g->wordSpacing, g->fontSize);
  // The record's box in text space; a box it could not read stands as a Latin font's.
  FixedRect box{0, fixedOne, fixedOne, 0};
  if (font != nullptr) box = font->box;
  Fixed llx = box.left, lly = box.bottom, urx = box.right, ury = box.top;
  // A box whose top is not above its bottom, or that is taller than 8 units, is replaced by 0,
  // -0.2, 1, 0.8.
  if (ury <= lly || ury - lly > 8 * fixedOne) lly = -fixedOne / 5, ury = fixedOne * 4 / 5, llx = 0, urx = fixedOne;
  FixedPoint P, Q, R, S;
  if (!vertical) {
    // Horizontal text spans the advance d along x, between the box's bottom and top. Vertical text
    // spans the box's width along x and d along y.
    P = WfTransform(matrix, 0, lly), Q = WfTransform(matrix, d, lly);
    R = WfTransform(matrix, 0, ury), S = WfTransform(matrix, d, ury);
  } else {
    P = WfTransform(matrix, llx, 0), Q = WfTransform(matrix, urx, 0);
    R = WfTransform(matrix, llx, d), S = WfTransform(matrix, urx, d);
  }
  run->ll = P, run->lr = Q, run->ul = R, run->ur = S;
  uint16_t flags = 0;
  if (!vertical) {
    // When the top edge is level in device space, bottom and top are the lower and upper v of the
    // left edge. When the top edge is upright, they are taken from h. Any other slant falls back
    // to h as well.
    if (R.v == S.v) {
      flags |= kRunTopHorizontal;
      run->bottom = R.v < P.v ? R.v : P.v;
      run->top = R.v < P.v ? P.v : R.v;
    } else if (R.h == S.h) {
      flags |= kRunTopVertical;
      run->bottom = R.h, run->top = P.h;
    } else {
      run->bottom = R.h, run->top = P.h;
    }
    bool flat = P.v == Q.v;
    // The direction is read on whichever axis the baseline changes. An upright left-to-right run
    // has P.v == Q.v and P.h < Q.h, which gives kRunLeftToRight.
    Fixed p = flat ? P.h : P.v, q = flat ? Q.h : Q.v;
    if ((flags & kRunTopVertical) && q < p) flags |= kRunDown;
    if ((flags & kRunTopVertical) && p < q) flags |= kRunUp;
    if ((flags & kRunTopHorizontal) && p < q) flags |= kRunLeftToRight;
    if ((flags & kRunTopHorizontal) && q < p) flags |= kRunRightToLeft;
    run->start = P, run->end = Q;
  } else {
    flags |= kRunVerticalMode;
    if (R.h == S.h) {
      flags |= kRunTopHorizontal;
      run->bottom = P.v < Q.v ? P.v : Q.v, run->top = P.v < Q.v ? Q.v : P.v;
    } else if (R.v == S.v) {
      flags |= kRunTopVertical;
      run->bottom = P.h, run->top = Q.h;
    } else if (R.v == P.v && S.v == Q.v) {
      flags |= kRunTopHorizontal;
      run->bottom = P.v < Q.v ? P.v : Q.v, run->top = P.v < Q.v ? Q.v : P.v;
    } else {
      run->bottom = R.h, run->top = P.h;
    }
    bool flat = P.v == R.v;
    Fixed p = flat ? P.h : P.v, q = flat ? R.h : R.v;
    if ((flags & kRunTopVertical) && q < p) flags |= kRunDown;
    if ((flags & kRunTopVertical) && p < q) flags |= kRunUp;
    if ((flags & kRunTopHorizontal) && p < q) flags |= kRunLeftToRight;
    if ((flags & kRunTopHorizontal) && q < p) flags |= kRunRightToLeft;
    // In vertical mode the run starts at Q and ends at S.
    run->start = Q, run->end = S;
  }
  // A level run measures the signed h span, and otherwise the absolute v span; the span is then
  // averaged over the glyphs. For example, a span of 60 over 5 glyphs gives 12.
  int64_t span = run->start.v == run->end.v ? int64_t(run->end.h) - run->start.h : llabs(int64_t(run->end.v) - run->start.v);
  if (length >= 2) span /= length;
  run->averageAdvance = static_cast<Fixed>(span);
  if (!(flags & (kRunLeftToRight | kRunRightToLeft))) {
    // Runs with no left or right direction get one of four bits, chosen by the signs of the top
    // edge's h and v change from R to S.
    if (R.h < S.h) flags |= R.v < S.v ? 0x0100 : 0x0400;
    else if (S.h < R.h) flags |= R.v < S.v ? 0x0200 : 0x0800;
  }
  if (run->charSpacing < 0) {
    // Negative character spacing pulls the run's end back by that amount.
    if (!vertical) run->end.h = FixedWrapAdd(run->end.h, run->charSpacing);
    else run->end.v = FixedWrapAdd(run->end.v, run->charSpacing);
  }
  FixedPoint tc{0, 0}, tw{0, 0};
  if (run->charSpacing != 0 && run->fontSize != 0) {
    // Spacing is divided by the font size, then turned into a device offset along the writing
    // direction by the linear matrix. For example, a spacing of 1 at size 10 gives 0.1 before the
    // transform.
    Fixed s = FixedDiv(run->charSpacing, run->fontSize);
    tc = vertical ? WfDTransform(linear, 0, s) : WfDTransform(linear, s, 0);
  }
  if (run->wordSpacing != 0 && run->fontSize != 0) {
    Fixed s = FixedDiv(run->wordSpacing, run->fontSize);
    tw = vertical ? WfDTransform(linear, 0, s) : WfDTransform(linear, s, 0);
  }

  // Glyphs, one character at a time through the font's widths.
  if (run->composite) {
    // charLengths holds each character's byte count at its first byte. The zeros from calloc mark
    // bytes inside a multi-byte character.
    run->charLengths = static_cast<uint8_t*>(QKcalloc(length, 1));
    if (run->charLengths == nullptr) {
      WFFreeRun(run);
      QKRaise(genErrNoMemory);
    }
  }
  WFRun* volatile guarded = run;
  PDWidthEntry* volatile held = nullptr;
  QK_TRY
    PDWidthEntry* entry = font != nullptr ? PDFontAcquireWidthIterator(font) : nullptr;
    held = entry;
    const uint8_t* cursor = info->bytes;
    int32_t remaining = length;
    int32_t i = 0;
    while (i < length) {
      int32_t before = remaining;
      // The width iterator consumes one character's bytes and returns its width. With no iterator,
      // every byte is one glyph half an em wide.
      Fixed w = entry != nullptr ? entry->widths->advance(entry, &cursor, &remaining) : fixedOne / 2;
      if (entry == nullptr) cursor++, remaining--;
      int32_t n = before - remaining;
      // If the iterator consumes nothing, the cursor is forced forward one byte so the loop always
      // ends. The count is clamped to the bytes that are left.
      if (n <= 0) n = 1, cursor++, remaining--;
      if (n > length - i) n = length - i;
      FixedPoint adv = vertical ? WfDTransform(linear, 0, w) : WfDTransform(linear, w, 0);
      WFGlyph& first = run->glyphs[i];
      // Only the first glyph of a character gets a width and a device advance; the glyphs for its
      // remaining bytes keep zero.
      first.width = w < 0 ? -w : w;
      first.advance = WfHypot(adv.h, adv.v);
      if (run->charLengths != nullptr) run->charLengths[i] = static_cast<uint8_t>(n > 255 ? 255 : n);
      for (int32_t k = 0; k < n; k++) run->glyphs[i + k].code = info->bytes[i + k];
      i += n;
    }
    // held is cleared before the release, so the handler does not release the iterator a second
    // time.
    held = nullptr;
    if (entry != nullptr) PDWidthIteratorRelease(entry);
  QK_CATCH
    if (held != nullptr) PDWidthIteratorRelease(held);
    // A font whose widths cannot be had still shows its text: half an em a glyph.
    if (QK_ERROR_CODE == genErrNoMemory) {
      WFFreeRun(guarded);
      QK_RERAISE();
    }
    // Every glyph is rebuilt as one byte with half an em of width.
    for (int32_t i = 0; i < length; i++) {
      WFGlyph& gl = guarded->glyphs[i];
      FixedPoint adv = WfDTransform(linear, fixedOne / 2, 0);
      gl.code = info->bytes[i];
      gl.width = fixedOne / 2;
      gl.advance = WfHypot(adv.h, adv.v);
      if (guarded->charLengths != nullptr) guarded->charLengths[i] = 1;
    }
  QK_END_TRY
  run->flags = flags;
  for (int32_t i = 0; i < length; i++) {
    WFGlyph& gl = run->glyphs[i];
    if (i == 0) {
      // The first glyph sits at the run start. Its position is on h when the top edge is level,
      // and on v otherwise.
      gl.position = (flags & kRunTopHorizontal) ? run->start.h : run->start.v;
      gl.x = run->start.h, gl.y = run->start.v;
      continue;
    }
    const WFGlyph& prev = run->glyphs[i - 1];
    gl.position = prev.position;
    gl.x = prev.x, gl.y = prev.y;
    // Each later glyph moves from the previous one by the previous advance. Word spacing is added
    // after code 32 in simple fonts, and character spacing is added except for bytes inside a
    // character. For example, x 100, advance 6 and tc.h 1 give x 107. y moves instead for upright
    // tops, and kRunDown and kRunRightToLeft subtract the advance.
    bool inside = run->charLengths != nullptr && run->charLengths[i] == 0;
    if (!inside) {
      if (prev.code == 32 && !run->composite) {
        gl.position = FixedWrapAdd(gl.position, tw.h);
        gl.x = FixedWrapAdd(gl.x, tw.h), gl.y = FixedWrapAdd(gl.y, tw.v);
      }
      gl.position = FixedWrapAdd(gl.position, tc.h);
    }
    FixedPoint sp = inside ? FixedPoint{0, 0} : tc;
    if (flags & kRunTopVertical) {
      gl.y = (flags & kRunDown) ? FixedWrapSub(gl.y, prev.advance) : FixedWrapAdd(gl.y, prev.advance);
      gl.y = FixedWrapAdd(gl.y, sp.v);
    } else {
      gl.x = (flags & kRunRightToLeft) ? FixedWrapSub(gl.x, prev.advance) : FixedWrapAdd(gl.x, prev.advance);
      gl.x = FixedWrapAdd(gl.x, sp.h);
    }
    gl.position = FixedWrapAdd(gl.position, prev.advance);
  }

  // Style.
  uint16_t mode = g->renderMode;
  // Render modes 0, 2, 4 and 6 take the fill color; all other modes take the stroke color.
  const PDContentColor& color = (mode == 0 || mode == 2 || mode == 4 || mode == 6) ? g->fill : g->stroke;
  run->style.fontIndex = font != nullptr ? font->tableIndex : 0xFFFF;
  switch (color.family) {
    case kColorGray: run->style.colorKind = 0, run->style.color[0] = color.values[0]; break;
    case kColorRGB:
      run->style.colorKind = 1;
      for (int k = 0; k < 3; k++) run->style.color[k] = color.values[k];
      break;
    case kColorCMYK:
      run->style.colorKind = 2;
      for (int k = 0; k < 4; k++) run->style.color[k] = color.values[k];
      break;
    // Other color families count as gray, with the zeroed components left by calloc.
    default: run->style.colorKind = 0; break;
  }
  run->styleIndex = WfStyleIndex(wf, run->style);

  // The font map gives the run its space codes and delimiters.
  QK_TRY
    run->map = WFFontMapOf(wf, font);
  QK_CATCH
    WFFreeRun(guarded);
    QK_RERAISE();
  QK_END_TRY
  run->spaceCodes = run->map->spaceCodes;
  run->delimiters = run->map->delimiters;
  if (run->composite) {
    run->charClasses = static_cast<uint8_t*>(QKcalloc(length, 1));
    if (run->charClasses == nullptr) {
      WFFreeRun(run);
      QKRaise(genErrNoMemory);
    }
    for (int32_t i = 0; i < length; i++) {
      int32_t n = run->charLengths[i];
      if (n == 0) continue;
      uint16_t units[4];
      int32_t got = WFToUnicode(run->map, info->bytes + i, n, units, 4);
      // Without a ToUnicode value, a one-byte character is classed by its byte, and a longer one
      // by 0xFFFF, which gives class 0.
      uint32_t u = got > 0 ? units[0] : (n == 1 ? info->bytes[i] : 0xFFFF);
      uint8_t cls = 0;
      // Class 1 covers spaces, ideographic space, no-break space and CR. Class 2 covers the CJK
      // and Hangul ranges. Class 3 covers ASCII delimiters by the default host types. Class 0 is
      // everything else.
      if (u == 0x20 || u == 0x3000 || u == 0xA0 || u == 13) cls = 1;
      else if ((u >= 0x2E80 && u < 0xA000) || (u >= 0xAC00 && u < 0xD7B0) || (u >= 0xF900 && u < 0xFB00)) cls = 2;
      else if (u < 0x80 && (WFDefaultHostTypes()[u] & kTypeDelimiter)) cls = 3;
      run->charClasses[i] = cls;
    }
  }

  // The last visible glyph.
  int32_t last = 0;
  // Composite runs skip blank characters from the end: a lone 32 or 13, or the two bytes 0 32.
  // last becomes the final byte of the first character that is not blank.
  if (run->composite) {
    PDFontEncoding* enc = nullptr;
    for (int32_t i = length - 1; i >= 0; i--) {
      if (run->charLengths[i] == 0) continue;
      uint8_t b = info->bytes[i];
      bool blank = run->charLengths[i] == 1 ? (b == 32 || b == 13) : (run->charLengths[i] == 2 && b == 0 && info->bytes[i + 1] == 32);
      if (!blank) {
        last = i + run->charLengths[i] - 1;
        break;
      }
    }
    (void)enc;
  } else {
    // Simple runs skip space codes, CR and LF from the end. Index 0 is marked when nothing else
    // qualifies.
    for (int32_t i = length - 1; i >= 1; i--) {
      uint16_t c = run->glyphs[i].code;
      if (!WfIsSpaceCode(run, c) && c != 13 && c != 10) {
        last = i;
        break;
      }
    }
  }
  run->glyphs[last].flags |= kGlyphLastVisible;
  // A nonzero b marks the run rotated, and a nonzero c alone marks it skewed. Both need a or d
  // nonzero, so a pure quarter turn gets neither mark.
  if ((matrix.b != 0 || matrix.c != 0) && (matrix.a != 0 || matrix.d != 0))
    run->flags |= matrix.b != 0 ? kRunRotated : kRunSkewed;
  wf->builder.latest = run;
  return run;
}

// Content callback that builds a run and passes it to WFOnRun. It returns 1 for every string,
// including empty ones that make no run.
int16_t WFTextRunProc(PDContentMachine* m, const PDTextRunInfo* info, void* finder) {
  PDWordFinderRec* wf = static_cast<PDWordFinderRec*>(finder);
  WFRun* run = WFAddRun(m, info, wf);
  if (run != nullptr) WFOnRun(wf, run);
  return 1;
}

namespace {

void WfPut(std::vector<WFEntry>& out, uint16_t type, uint8_t byte) { out.push_back(WFEntry{type, byte, 0}); }

// Bit 0x0001 is set when the type has no letter, Other4 or digit bit, and those bits are copied
// along with the punctuation and hyphen bits. Bit 0x0100 is set for punctuation or unmapped text
// at the word's first position, and 0x0400 for any unmapped text.
uint16_t WfWordAttributes(uint16_t type, size_t position) {
  uint16_t a = 0;
  if (!(type & (kTypeLetter | kTypeOther4 | kTypeDigit))) a |= 0x0001;
  a |= type & (kTypeLetter | kTypeOther4 | kTypeDigit | kTypePunct | kTypeHyphen | kTypeLineHyphen);
  if (position == 0 && (type & (kTypePunct | kTypeUnmapped))) a |= 0x0100;
  if (type & kTypeUnmapped) a |= 0x0400;
  return a;
}

}  // namespace

// Appends the entries for one character of byteCount bytes, starting at index, and returns how
// many entries were added. Positions for the attributes count from the word's current length.
int32_t WFOutputChar(PDWordFinderRec* wf, WFRun* run, int32_t index, int32_t byteCount, PDWordRec* word,
                     std::vector<WFEntry>& out) {
  size_t before = out.size();
  size_t p = static_cast<size_t>(word->length);
  const WFGlyph& glyph = run->glyphs[index + byteCount - 1];
  // A line-end hyphen on either the character's first or last glyph marks every entry it produces.
  uint16_t hyphen = (run->glyphs[index].flags | glyph.flags) & kGlyphLineEndHyphen ? kTypeLineHyphen : 0;
  if (run->composite) {
    uint8_t source[16], translated[256];
    int32_t n = byteCount < 16 ? byteCount : 16;
    for (int32_t k = 0; k < n; k++) source[k] = static_cast<uint8_t>(run->glyphs[index + k].code);
    uint16_t units[64];
    int32_t mapped = WFToUnicode(run->map, source, n, units, 64);
    // ToUnicode text comes first. Units with no host code, and everything in U+2E80–U+9FFF, count
    // as letters. Unicode mode writes each unit as its high byte then its low byte; host mode
    // writes the host byte, or '?' when there is none.
    if (mapped > 0) {
      // The producer's text for the code.
      for (int32_t k = 0; k < mapped; k++) {
        int32_t host = WfHostOfUnicode(units[k]);
        uint16_t type = host >= 0 ? WFCharType(wf, WfOutputOfUnicode(wf, units[k])) : kTypeLetter;
        if (units[k] >= 0x2E80 && units[k] < 0xA000) type = kTypeLetter;
        type |= hyphen;
        word->attributes |= WfWordAttributes(type, p + out.size() - before);
        if (wf->unicode) {
          WfPut(out, type, static_cast<uint8_t>(units[k] >> 8));
          WfPut(out, type, static_cast<uint8_t>(units[k]));
        } else {
          WfPut(out, type, host >= 0 ? static_cast<uint8_t>(host) : '?');
        }
      }
      return static_cast<int32_t>(out.size() - before);
    }
    volatile int32_t got = 0;
    // Failing that, the font's own translation is used. Errors other than running out of memory
    // count as no result, and the raw bytes are then written as unmapped.
    QK_TRY
      got = wf->unicode ? PDFontXlateToUCS(run->font, source, n, translated, sizeof translated)
                        : PDFontXlateToHost(run->font, source, n, translated, sizeof translated);
    QK_CATCH
      if (QK_ERROR_CODE == genErrNoMemory) QK_RERAISE();
      got = 0;
    QK_END_TRY
    if (got <= 0) {
      for (int32_t k = 0; k < n; k++) WfPut(out, kTypeUnmapped, source[k]);
      word->attributes |= 0x0400;
      if (p == 0) word->attributes |= 0x0100;
      return static_cast<int32_t>(out.size() - before);
    }
    int32_t count = got;
    // Unicode output must come in byte pairs. A single byte gets a zero high byte in front of it,
    // and any other odd count drops its last byte.
    if (wf->unicode && (count & 1)) {
      if (count == 1) translated[1] = translated[0], translated[0] = 0, count = 2;
      else count--;
    }
    for (int32_t k = 0; k < count; k++) {
      uint16_t type;
      if (wf->unicode) {
        // Both bytes of a pair are typed by the same unit. For example, 0x30 0x00 is the
        // ideographic space and gives kTypeSpace to both.
        uint16_t u = static_cast<uint16_t>(translated[k & ~1] << 8 | translated[k | 1]);
        type = u < 128 ? WFCharType(wf, u) : (u == 0x3000 ? kTypeSpace : kTypeLetter);
      } else {
        type = translated[k] < 128 ? WFCharType(wf, translated[k]) : kTypeLetter;
      }
      type |= hyphen;
      word->attributes |= WfWordAttributes(type, p + static_cast<size_t>(k));
      WfPut(out, type, translated[k]);
    }
    return static_cast<int32_t>(out.size() - before);
  }
  uint16_t code = glyph.code;
  uint16_t outCode = WFOutputCode(wf, run, code);
  // For a ligature code, the map's list is searched for the code's letters. Without a match, the
  // raw byte is written as unmapped, preceded by a zero byte in Unicode mode.
  if (outCode == 0xFFFF) {
    const WFLigature* lig = nullptr;
    for (lig = run->map->ligatures; lig != nullptr; lig = lig->next)
      if (lig->code == code) break;
    if (lig == nullptr) {
      if (wf->unicode) WfPut(out, kTypeUnmapped, 0);
      WfPut(out, kTypeUnmapped, static_cast<uint8_t>(code));
      word->attributes |= 0x0400;
      return static_cast<int32_t>(out.size() - before);
    }
    int letters = 0;
    // Writes each letter, and stops once the word would reach 256 entries.
    for (const char* c = lig->name; *c != 0 && p + out.size() - before < 256; c++, letters++) {
      if (wf->unicode) WfPut(out, kTypeLigature, 0);
      WfPut(out, kTypeLigature, static_cast<uint8_t>(*c));
    }
    // Letters beyond the first lower charDelta; for example, "ffi" lowers it by 2.
    word->charDelta = static_cast<int8_t>(word->charDelta - letters + 1);
    word->attributes |= 0x0080;
    return static_cast<int32_t>(out.size() - before);
  }
  uint16_t type = outCode < 256 ? WFCharType(wf, outCode) : kTypeUnmapped;
  type |= hyphen;
  word->attributes |= WfWordAttributes(type, p);
  // Unmapped codes, including 0xFFFE, keep their original byte.
  uint8_t byte = (type & kTypeUnmapped) ? static_cast<uint8_t>(code) : static_cast<uint8_t>(outCode);
  if (wf->unicode) WfPut(out, type, 0);
  WfPut(out, type, byte);
  return static_cast<int32_t>(out.size() - before);
}
