#pragma once
// Font metrics: the 52-byte metrics record of a font, the holder that a font record shares among
// its users, the metrics read from a FontDescriptor with their repair, and the standard-font
// metric resources (the 14 standard fonts and their common aliases).

#include <stddef.h>
#include <stdint.h>

#include "doclib/include/obx_objects.h"
#include "doclib/include/qk_fixed.h"

struct QKHashTable;

// The exported layout; shorts in thousandths of text space.
struct PDFontMetrics {
  int32_t flags;                   // the font-descriptor Flags bits
  Fixed left, top, right, bottom;  // the box, in thousandths
  int16_t missingWidth;
  int16_t stemV;
  int16_t stemH;
  int16_t capHeight;
  int16_t xHeight;
  int16_t ascent;
  int16_t descent;
  int16_t leading;
  int16_t maxWidth;
  int16_t avgWidth;
  int16_t italicAngle;
  uint8_t panose[6];  // the first six bytes of the Style dictionary's Panose
  int16_t cidAscent;  // CIDFontType2: ascent minus round(0.88 * (ascent - descent))
  uint8_t reserved[2];
};
static_assert(sizeof(PDFontMetrics) == 52, "the exported metrics record is 52 bytes");
static_assert(offsetof(PDFontMetrics, missingWidth) == 20 && offsetof(PDFontMetrics, panose) == 42 &&
                  offsetof(PDFontMetrics, cidAscent) == 48,
              "the exported metrics record's offsets");

// Built on a font record's first use and shared by its users; freed when the count returns to 0.
struct PDFontMetricsHolder {
  int32_t useCount;
  PDFontMetrics metrics;  // the "Default" metrics
  QKHashTable* fdTable;   // CID fonts with an FD dictionary: FD key atom to PDFontMetrics, else null
};

// What a repair found, for the document's one report per font (pdErrBadFontFlags, pdErrBadFontBBox).
enum : uint32_t { kPDMetricsBadFlags = 0x1, kPDMetricsBadBBox = 0x2 };

// Repairs one set of metrics in place: values out of range, flags with neither Symbolic nor
// Nonsymbolic, an empty or inverted box, missing stem, ascent and cap height, the italic flag of
// a slanted font, and the CIDFontType2 ascent. Returns the kPDMetrics* bits to report.
uint32_t PDFontMetricsRepair(PDFontMetrics* metrics, bool cidFontType2);

// Reads a FontDescriptor (or an FD sub-dictionary) into metrics. With allKeys the keys Flags,
// FontBBox, StemV, CapHeight, Ascent, Descent and ItalicAngle are read even when absent (as 0);
// the others, and all keys without allKeys, only when present. Numbers outside 16 bits are
// clamped before the repair judges them.
void PDFontMetricsReadDescriptor(ObxObj descriptor, PDFontMetrics* metrics, bool allKeys);

// A new holder (use count 0) from a FontDescriptor, repaired; its FD table when the descriptor
// has an FD dictionary. *reports gets the union of the repairs' bits. Raises genErrNoMemory.
PDFontMetricsHolder* PDFontMetricsHolderFromDescriptor(ObxObj descriptor, bool cidFontType2, uint32_t* reports);
// Frees the holder and its FD table; null is ignored.
void PDFontMetricsHolderFree(PDFontMetricsHolder* holder);
// The FD entry of a key atom, or null.
const PDFontMetrics* PDFontMetricsHolderFD(const PDFontMetricsHolder* holder, uint16_t keyAtom);

// Standard-font resources.

// The 16-bit name hash of a glyph name: h = h * 3 + byte, from 0.
uint16_t PDFontNameHash(const char* name);
// The resource number of a standard font or alias (the 14 names, CourierNew, Arial and
// TimesNewRoman with ",Italic", ",Bold" and ",BoldItalic"), compared exactly; -1 for another name.
int32_t PDFontFindStdResource(const char* name);
// Whether the name is one of the 12 Latin standard fonts (the first 12 rows).
bool PDFontIsStdLatinName(const char* name);

// A standard-font resource, checked: its entries lie inside it.
struct PDStdFontData {
  uint8_t* data;  // library memory, owned
  int32_t length;
  int32_t firstCode;
  int32_t count;
  int32_t format;  // 0 (name hash, width) entries, 1 entries with their names
};

// Loads and checks resource `resource`; raises pdErrBadResMetrics when it is shorter than its
// head and entries say, and what loading raises. Free with PDStdFontDataFree.
PDStdFontData* PDStdFontDataLoad(int32_t resource);
// The same over bytes of library memory, which the result owns (freed here when they are
// refused).
PDStdFontData* PDStdFontDataFromBytes(uint8_t* bytes, int32_t length);
void PDStdFontDataFree(PDStdFontData* data);
// The metrics the resource gives (box in thousandths as Fixed), unrepaired.
void PDStdFontDataMetrics(const PDStdFontData* data, PDFontMetrics* metrics);
// The width of a glyph by name: a fixed-pitch font's one width for every name; -1 when the
// resource has no such glyph. Format 1 compares the names; format 0 takes the first entry with
// the name's hash.
int32_t PDStdFontDataWidth(const PDStdFontData* data, const char* glyphName);

// A new holder from the standard-font resource of a name (flags passed through the document
// layer's serif override, which leaves them as they are), or null when the name has no row.
// Raises pdErrBadResMetrics for a broken resource.
PDFontMetricsHolder* PDFontLoadStdMetrics(const char* name);

// The holder of a font: from its FontDescriptor, or without one from the standard-font resource
// of its name (no row is a failure); every set repaired, *reports getting the repairs' bits. A
// failure other than fileErrBytesNotReady (raised again) falls back on Helvetica's resource, and
// raises pdErrBadFont when that fails too.
PDFontMetricsHolder* PDFontMetricsHolderBuild(ObxObj descriptor, const char* name, bool cidFontType2,
                                              uint32_t* reports);

// Writes min(size, 52) bytes of metrics into the font dictionary's FontDescriptor (made as an
// indirect dictionary with Type FontDescriptor when the font has none): Ascent, CapHeight,
// Descent, Flags, ItalicAngle, StemV, AvgWidth, Leading, MaxWidth, MissingWidth, StemH and
// XHeight as integers. Raises genErrBadParm for a size below 52 or a Type 3 font.
void PDFontMetricsWriteDescriptor(ObxObj font, const void* buffer, int32_t size);
