#pragma once
// Reading the library's glyph resources: encoding-vector texts, glyph-name hash tables and the
// glyph list that gives a glyph name its Unicode value.

#include <stdint.h>

// Resource numbers of QKLoadResource.
enum PDGlyphResource : int32_t {
  kPDResPDFDocVector = 0,
  kPDResMacRomanVector = 1,
  kPDResMacExpertVector = 2,
  kPDResWinAnsiVector = 3,
  kPDResStandardVector = 4,
  kPDResHostVector = 5,
  kPDResHostNames = 20,    // glyph name to host code
  kPDResExpertNames = 21,  // glyph name to code in the expert set
  kPDResPDFDocNames = 22,  // glyph name to PDFDocEncoding code
  kPDResFullStandardVector = 25,
  kPDResExpertVector = 26,
};

// Calls `name` for every (code, glyph name) of an encoding-vector text: a decimal number sets the
// code, the first name after it takes that code and each further name the next one. Stops at a
// code outside 0..255, at the text's end, or when the procedure answers false. A name is the
// bytes after the slash up to white space or the next slash, passed with its length (not
// NUL-ended). Reads no byte past text + length.
template <class NameProc>
void PDWalkEncodingVector(const char* text, int32_t length, NameProc&& name);

// The 256 interned glyph names (atom texts, library-wide) of a vector resource, null where the
// vector names no glyph; a new array of library memory that the caller frees with QKfree. Null
// when the resource is empty. Raises what loading the resource raises (genErrResourceLoadFailed
// when it is missing) and genErrNoMemory.
const char** PDLoadEncodingVector(int32_t resource);

// A glyph-name hash table resource, held for lookups. A table is valid when every bucket offset
// and every run of entries lies inside it; PDGlyphHashOpen refuses (null) one that is not, so a
// lookup never reads past the end.
struct PDGlyphHash {
  uint8_t* data;
  int32_t length;
  const char** names;  // the vector whose names the table holds, or null: see PDGlyphHashLookup
};

// Loads resource `resource` and checks it; null (nothing to free) when it is missing or broken.
// `names`, when not null, is kept (not owned) to confirm matches.
PDGlyphHash* PDGlyphHashOpen(int32_t resource, const char** names);
void PDGlyphHashClose(PDGlyphHash* hash);
// The code of a glyph name, or -1. The table's check byte is only 8 bits, so when the table has
// its vector's names a match whose code names another glyph is passed over; a name the vector
// does not hold is never given a code.
int32_t PDGlyphHashLookup(const PDGlyphHash* hash, const char* name);
// The same for a name of `length` bytes (not NUL-ended).
int32_t PDGlyphHashLookupBytes(const PDGlyphHash* hash, const char* name, int32_t length);

// The Unicode value of a glyph name through the Adobe Glyph List (the ZapfDingbats list when
// dingbats is set), the names uniXXXX and uXXXX[XX] of the Adobe naming rules too (a value above
// 0xFFFF is refused); -1 for a name none of these give.
int32_t PDGlyphNameToUnicode(const char* name, bool dingbats = false);

#include "doclib/fonts/encodings/glyph_tables_inline.h"
