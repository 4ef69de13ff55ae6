#pragma once
// Font records: what the library keeps of each font dictionary a document uses, built once per
// document into the document's font table and addressed by pointer or by table index.

#include <stdint.h>

#include "doclib/include/obx_objects.h"
#include "doclib/include/pd_doc.h"
#include "doclib/include/qk_fixed.h"

struct PDFontCache;

enum : uint16_t { kPDFontNone = 0xFFFF };

// Character-set classes.
enum : uint16_t { kPDFontSymbolic = 0, kPDFontStandardLatin = 1, kPDFontExpert = 2 };

// Flag bits of a record.
enum : uint32_t {
  kPDFontCRStandard = 0x1,
  kPDFontLFStandard = 0x2,
  kPDFontSpaceStandard = 0x4,
  kPDFontSubstituted = 0x8,
  kPDFontVisited = 0x10,
  kPDFontTabStandard = 0x20,
  kPDFontNulStandard = 0x40,
  kPDFontMadeByName = 0x80,
  kPDFontFromSystem = 0x100,
  kPDFontExtractFailed = 0x200,
  kPDFontIgnoreEmbedded = 0x400,
  kPDFontExtracted = 0x800,
  kPDFontFlag12 = 0x1000,
  kPDFontEmptyType3Box = 0x2000,
  kPDFontPrepared = 0x4000,
  kPDFontEmbeddedYes = 0x10000,
  kPDFontEmbeddedNo = 0x20000,
  kPDFontFlag18 = 0x40000,
};

struct PDFontRec;
typedef PDFontRec* PDFont;

struct PDFontRec {
  int32_t reserved;
  QKAtom subtype;
  QKAtom name;
  uint16_t tableIndex;
  uint16_t encodingIndex;
  uint8_t style;  // 0 none, 1 Italic, 2 Bold, 3 BoldItalic
  uint16_t charSet;
  uint16_t widthSlot;
  uint32_t flags;
  uint16_t glyphSlot;
  int16_t missingWidth;
  uint8_t substituteChar;
  const char* substituteName;
  FixedRect box;  // text-space units
  void* metrics;
  PDDoc doc;
  PDFontCache* table;
  int32_t useCount;
  ObxObj dict;
  uint16_t writingMode;
  uint16_t bytesPerCode;
  uint16_t descendantCount;
  PDFont* descendants;
  QKAtom collection;
};

// Builds the record of the dictionary (or, for a null dictionary, of the name alone) into the
// document's font table, or finds the one it has; its index. Raises pdErrBadFont.
uint16_t PDFontFromObxObj(PDFontCache* table, ObxObj dict, const char* fallbackName);
// The first record of the dictionary object, or kPDFontNone.
uint16_t PDFontFindByObj(PDFontCache* table, ObxObj dict);
// The table's record at the index; null outside the table.
PDFont PDFontCacheGetFont(PDFontCache* table, uint16_t index);
// The index of a sound record; raises genErrBadParm for any other pointer.
uint16_t PDFontValidate(PDFont font);
PDFont PDDocAcquireFontByIndex(PDDoc doc, uint16_t index);
// Null is ignored.
void PDFontReleaseByIndex(PDFont font);

// At most size - 1 bytes of the name and a NUL when a buffer is given; the name's length.
int32_t PDFontGetName(PDFont font, char* buffer, int32_t size);
QKAtom PDFontGetSubtype(PDFont font);
ObxObj PDFontGetObxObj(PDFont font);
uint16_t PDFontGetCharSet(PDFont font);
int32_t PDFontGetEncodingIndex(PDFont font);
void PDFontGetBBox(PDFont font, FixedRect* rect);
PDFont PDFontGetDescendantInt(PDFont font);
// Encoding's text when it is a name, else null.
const char* PDFontGetEncodingName(PDFont font);
QKAtom PDFontGetCIDSystemInfo(PDFont font);
int32_t PDFontGetCIDSystemSupplement(PDFont font);

bool PDFontIsComposite(PDFont font);
bool PDFontIsCID(PDFont font);
uint16_t PDFontGetWMode(PDFont font);
uint16_t PDFontGetBytesPerCode(PDFont font);
uint16_t PDFontGetDescendantCount(PDFont font);
PDFont PDFontGetDescendant(PDFont font, uint16_t i);
// 1 system font, 2 substituted (with the character), 3 made by name, else 0.
int32_t PDFontGetSource(PDFont font, uint8_t* character);
// Sets or clears kPDFontIgnoreEmbedded; the old setting.
bool PDFontSetIgnoreEmbedded(PDFont font, bool on);
// Whether the font's program is in the file: a Type 3 font always, a composite font when its
// first descendant's is, any other when its FontDescriptor has a FontFile, FontFile2 or
// FontFile3 stream (a standard Latin font told to ignore it is not). Remembered in the flags.
bool PDFontIsEmbedded(PDFont font);
// Whether a font dictionary is standard Latin: its FontDescriptor's Nonsymbolic flag, or
// without one whether BaseFont names one of the twelve Latin standard fonts.
bool PDFontIsStandardLatin(ObxObj dict);
// Reports a repaired font problem to the document once (the first report only).
void PDFontReportToDoc(PDFont font, QKErrorCode code);

struct PDDocEncodings;
struct PDFontEncoding;
struct PDFontEncodingSource;

// The document's encoding records, made on first use.
PDDocEncodings* PDFontTableEncodings(PDFontCache* table);
// What the font's encoding record is built from.
PDFontEncodingSource PDFontEncodingSourceOf(PDFont font);
// The font's encoding record, counted (release with PDFontEncodingRecordRelease), or null for
// a font without one.
PDFontEncoding* PDFontAcquireEncoding(PDFont font);
