#pragma once
// Font encodings: the record of each encoding a simple font can have (the five built-in ones,
// and a document's own Encoding dictionaries with Differences over a base), the cache of a
// document's records, and translation of font codes through a record.
//
// The font records (PDFont) hold an encoding index: 0 MacRomanEncoding, 1 MacExpertEncoding,
// 2 WinAnsiEncoding, 3 StandardEncoding, 4 PDFDocEncoding, 5 and up a document encoding (its
// index in PDDocEncodings::objects plus 5), 0xFFFF none. The calls here take the record, the
// document's PDDocEncodings and a PDFontEncodingSource that describes the font, so that the font
// records can wrap them for their PDFont calls.

#include <stdint.h>

#include "doclib/include/obx_objects.h"
#include "doclib/include/pd_font_encoding.h"

struct QKArray;

enum : uint16_t {
  kPDEncMacRoman = 0,
  kPDEncMacExpert = 1,
  kPDEncWinAnsi = 2,
  kPDEncStandard = 3,
  kPDEncPDFDoc = 4,
  kPDEncFirstDocument = 5,
  kPDEncNone = 0xFFFF,
};

// Character-set classes of a font.
enum : int16_t { kPDCharSetSymbolic = 0, kPDCharSetStandardLatin = 1, kPDCharSetExpert = 2 };

struct PDFontEncoding {
  void* codeMapper;     // decodes a string of this encoding; made and freed by the mapper procedures
  void* charTypeProcs;  // word and character classification; the same
  ObxObj encodingObj;   // the Encoding the record was built from (document records)
  int16_t useCount;
  int16_t encodingIndex;        // the index served (document records), -1 when free
  uint32_t stamp;               // the library-wide use counter when last used (document records)
  int16_t bytesPerCode;         // 1, or 2 for composite fonts
  int16_t charSetClass;         // the font's class after its Differences
  int16_t toHost[256];          // host code of each font code, -1 none
  int16_t toPDFDoc[256];        // PDFDocEncoding code of each font code, -1 none
  const char* glyphNames[256];  // interned glyph name of each code; null where the code keeps its standard meaning
};

// What the code mappers provide (character-code mappers and CMaps). Until they are set a record's
// mapper fields stay null.
struct PDEncodingMapperProcs {
  // Gives the record a single-byte mapper over its glyph names and character-type procedures
  // with that word-break code.
  void (*singleByte)(PDFontEncoding* record, int32_t wordBreak);
  // Gives a composite font's record the CMap mapper of its Encoding (a CMap name or stream) and
  // the procedures of its character collection; may raise (pdErrBadCMap).
  void (*composite)(PDFontEncoding* record, ObxObj encoding, ObxObj font);
  // Releases what the record's two mapper fields hold and clears them.
  void (*release)(PDFontEncoding* record);
};
// The procedures are copied; null clears them.
void PDFontEncodingSetMapperProcs(const PDEncodingMapperProcs* procs);

// The built-in record of an index below 5; null for any other index or before start-up.
PDFontEncoding* PDFontBuiltInEncoding(uint16_t index);

// The Symbol font's code of a glyph name, or -1.
int32_t PDSymbolGlyphCode(const char* name);

// A font as its encoding record needs it.
struct PDFontEncodingSource {
  ObxObj font;           // the font dictionary, or the null object
  ObxObj encoding;       // its Encoding, or the null object
  const char* name;      // the font's name (BaseFont), or null
  int16_t charSetClass;  // the font's class
  bool composite;        // a Type0 font
  bool hasIndex;         // the font's encoding index is not 0xFFFF
};

// A document's encodings, kept in its font table: the Encoding objects seen and at most four
// records (more only while every one is in use), with the last one used.
struct PDDocEncodings {
  QKArray* objects;  // ObxObj elements
  QKArray* records;  // PDFontEncoding* elements
  int32_t lastIndex;
  PDFontEncoding* last;
};

PDDocEncodings* PDDocEncodingsNew();
// Releases every record's mapper and frees the records and lists; null is ignored.
void PDDocEncodingsDestroy(PDDocEncodings* encodings);

// The encoding index of an Encoding that is not one of the standard names given by the font
// record's own rules, or -1: a known indirect object gives its index, the names
// MacRomanEncoding, MacExpertEncoding and WinAnsiEncoding give 0 to 2, a composite font's other
// name (a CMap name) and an embedded CMap stream are added, and an Encoding dictionary is added
// when it has Differences (or when the font is standard Latin and it names no standard base);
// an Encoding dictionary over a standard base without Differences gives that base's index.
int32_t PDFontMatchEncoding(PDDocEncodings* encodings, ObxObj encoding, bool standardLatin, bool composite);

// The record of an encoding index, counted (release with PDFontEncodingRecordRelease): the
// built-in record for 0 to 4, else the document's record, built for the font when the document
// has none for the index. Raises genErrNoMemory, and what a composite font's mapper raises.
PDFontEncoding* PDDocEncodingsAcquire(PDDocEncodings* encodings, uint16_t index, const PDFontEncodingSource& font);
// Null is ignored.
void PDFontEncodingRecordRelease(PDFontEncoding* record);

// Fills a record for a simple font: the tables of the base (BaseEncoding when it is a standard
// name, else StandardEncoding for a standard Latin font, else none), then the Differences, which
// are read only up to the first element out of place or the first code outside 0..255. Raises
// genErrNoMemory.
void PDFontEncodingFill(PDFontEncoding* record, const PDFontEncodingSource& font);

// Translations through a record (null: no record).
// Each byte through the to-host table, a space where it has none; false without a record.
bool PDFontEncodingXlateString(const PDFontEncoding* record, const uint8_t* source, uint8_t* destination,
                               int32_t length);
// The same through the to-PDFDoc table; raises genErrBadParm without a record.
void PDFontEncodingXlateToPDFDoc(const PDFontEncoding* record, const uint8_t* source, uint8_t* destination,
                                 int32_t length);
// out[to-host(c)] = in[c] for every code with a host code, the rest 0; without a record a copy.
void PDFontEncodingXlateWidths(const PDFontEncoding* record, const int16_t* in, int16_t* out);
// At most destinationSize bytes through PDFontEncodingXlateString; a size of 0 or less (or no
// destination) asks for the length, the source length. Returns the bytes written, 0 without a
// record.
int32_t PDFontEncodingXlateToHost(const PDFontEncoding* record, const uint8_t* source, int32_t sourceLength,
                                  uint8_t* destination, int32_t destinationSize);
// Two bytes a code, 0 and its PDFDocEncoding code (32 where it has none); a destination size of
// 0 or less asks for the length. Returns the bytes written, 0 without a record.
int32_t PDFontEncodingXlateToUCS(const PDFontEncoding* record, const uint8_t* source, int32_t sourceLength,
                                 uint8_t* destination, int32_t destinationSize);
