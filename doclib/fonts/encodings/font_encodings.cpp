/*
 * Builds and serves the encoding records that turn a font's codes into host and PDFDocEncoding
 * codes. PDFontEncodingsInit opens three glyph-name hash tables, builds the five built-in records
 * from their vector resources and loads the Symbol glyph table; the other calls need it to have
 * succeeded, and PDFontEncodingsTerm frees it all. For each document, PDFontMatchEncoding turns an
 * Encoding object into an index, appending new objects to the document's list.
 * PDDocEncodingsAcquire then hands out a built-in record, or a cached document record filled by
 * PDFontEncodingFill. Mapper procedures, when set, are called for each record built or released.
 */
#include "doclib/fonts/encodings/font_encodings.h"

#include <string.h>

#include "doclib/fonts/encodings/glyph_tables.h"
#include "doclib/fonts/records/font_services.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/resources/font_data.h"
#include "doclib/support/core/array.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/hash_table.h"
#include "doclib/support/core/memory.h"

namespace {

constexpr int32_t kBuiltInCount = 5;
constexpr int32_t kWordBreak = 32;
// Records a document keeps before Acquire starts reusing unused ones; beyond this a new record is
// allocated only when every kept one is in use.
constexpr int32_t kKeptRecords = 4;
constexpr uint16_t kSymbolBuckets = 101;
// Encoding indexes are 16-bit with 0xFFFF for none: the list stops short of it.
constexpr int32_t kMostObjects = 0xFFFF - kPDEncFirstDocument - 1;

// The vector resource of each built-in record, in index order.
constexpr int32_t kVectorOf[kBuiltInCount] = {kPDResMacRomanVector, kPDResMacExpertVector, kPDResWinAnsiVector,
                                              kPDResStandardVector, kPDResPDFDocVector};

// Glyph-name tables shared by all records. The name arrays are owned here and must outlive the
// hashes, because each hash confirms its matches against its array.
struct Lookups {
  const char** hostNames;    // the full host vector
  const char** expertNames;  // the full expert vector
  const char** docNames;     // PDFDocEncoding with the standard meanings filled in
  // Lookups into the arrays above: host codes, expert-set codes and PDFDocEncoding codes.
  PDGlyphHash* host;
  PDGlyphHash* expert;
  PDGlyphHash* doc;
};

// Null until Init succeeds; Init tests the first entry to notice a second call.
PDFontEncoding* gBuiltIn[kBuiltInCount];
Lookups gLookups;
QKHashTable* gSymbol;
PDEncodingMapperProcs gProcs;
// Stamped on a document record at each scan hit or rebuild; the lowest stamp among unused records
// marks the one to reuse.
uint32_t gUseCounter;

QKAtom AtomOf(const char* text) { return QKAtomFromString(text); }

// Buckets an atom key by its value modulo the bucket count; the middle argument is ignored.
uint16_t AtomHash(const void* key, uint16_t, uint16_t buckets) {
  return static_cast<uint16_t>(*static_cast<const QKAtom*>(key) % buckets);
}

// With identity, every code maps to itself in both tables; otherwise only code 13 and 32..126 do,
// and the rest get -1. Glyph names are left alone.
void DefaultTables(PDFontEncoding* r, bool identity) {
  for (int32_t c = 0; c < 256; c++)
    r->toHost[c] = r->toPDFDoc[c] = (identity || c == 13 || (c >= 32 && c <= 126)) ? static_cast<int16_t>(c) : -1;
}

// The standard meanings (the ASCII glyphs of 32..126 but the quotes at 39 and 96) under the
// names of a vector that lists only where it differs from them.
const char** FullNames(int32_t vector) {
  // A failure loading the second vector frees this one before the error goes on. Example: code 65
  // keeps its standard name unless the vector names 65; code 39 loses it and stays null unless the
  // vector gives one.
  const char** full = PDLoadEncodingVector(kPDResFullStandardVector);
  const char** own = nullptr;
  if (full == nullptr) return nullptr;
  QK_TRY
    own = PDLoadEncodingVector(vector);
  QK_CATCH
    QKfree(full);
    QK_RERAISE();
  QK_END_TRY
  for (int32_t c = 0; c < 256; c++) {
    bool standard = c >= 32 && c <= 126 && c != 39 && c != 96;
    if (!standard) full[c] = nullptr;
    if (own != nullptr && own[c] != nullptr) full[c] = own[c];
  }
  QKfree(own);
  return full;
}

void FreeLookups() {
  PDGlyphHashClose(gLookups.host);
  PDGlyphHashClose(gLookups.expert);
  PDGlyphHashClose(gLookups.doc);
  QKfree(gLookups.hostNames);
  QKfree(gLookups.expertNames);
  QKfree(gLookups.docNames);
  gLookups = Lookups{};
}

// Returns false when any hash resource is missing or broken, leaving what was opened for
// FreeLookups. A vector load can raise; Init's try block catches it.
bool OpenLookups() {
  gLookups.hostNames = PDLoadEncodingVector(kPDResHostVector);
  gLookups.expertNames = PDLoadEncodingVector(kPDResMacExpertVector);
  gLookups.docNames = FullNames(kPDResPDFDocVector);
  gLookups.host = PDGlyphHashOpen(kPDResHostNames, gLookups.hostNames);
  gLookups.expert = PDGlyphHashOpen(kPDResExpertNames, gLookups.expertNames);
  gLookups.doc = PDGlyphHashOpen(kPDResPDFDocNames, gLookups.docNames);
  return gLookups.host != nullptr && gLookups.expert != nullptr && gLookups.doc != nullptr;
}

// Fills a zeroed built-in record. Each code the vector names gets that name, its host code through
// the hash matching the record (expert, PDFDoc or host) and, except for MacExpert, its
// PDFDocEncoding code; a name the hash lacks gives -1. Raises when the vector loads as null,
// leaving the record for Term to free.
void BuildBuiltIn(int32_t index) {
  PDFontEncoding* r = gBuiltIn[index];
  r->bytesPerCode = 1;
  r->encodingIndex = static_cast<int16_t>(index);
  r->encodingObj = ObxNewNull();
  r->charSetClass = index == kPDEncMacExpert ? kPDCharSetExpert : kPDCharSetStandardLatin;
  DefaultTables(r, index == kPDEncMacExpert);
  const char** names = PDLoadEncodingVector(kVectorOf[index]);
  if (names == nullptr) QKRaise(genErrResourceLoadFailed);
  // The PDFDoc record's to-host table therefore holds PDFDocEncoding codes.
  const PDGlyphHash* toHost = index == kPDEncMacExpert ? gLookups.expert
                              : index == kPDEncPDFDoc  ? gLookups.doc
                                                       : gLookups.host;
  for (int32_t c = 0; c < 256; c++) {
    if (names[c] == nullptr) continue;
    r->glyphNames[c] = names[c];
    r->toHost[c] = static_cast<int16_t>(PDGlyphHashLookup(toHost, names[c]));
    // MacExpert keeps the identity PDFDoc table that DefaultTables gave it.
    if (index != kPDEncMacExpert) r->toPDFDoc[c] = static_cast<int16_t>(PDGlyphHashLookup(gLookups.doc, names[c]));
  }
  QKfree(names);
  if (gProcs.singleByte != nullptr) gProcs.singleByte(r, kWordBreak);
}

// Keys are atoms of the Symbol glyph names and values their 16-bit codes, read back by
// PDSymbolGlyphCode.
void LoadSymbolTable() {
  gSymbol = QKHashTableNew(kSymbolBuckets, sizeof(QKAtom), sizeof(int16_t), AtomHash, nullptr);
  for (int32_t i = 0; i < kPDSymbolGlyphCount; i++) {
    QKAtom atom = AtomOf(kPDSymbolGlyphs[i].name);
    int16_t code = kPDSymbolGlyphs[i].code;
    QKHashTablePut(gSymbol, &atom, &code);
  }
}

// The release procedure is only called when the record holds something, so records built before
// the procedures were set are skipped.
void ReleaseMapper(PDFontEncoding* r) {
  if (r != nullptr && gProcs.release != nullptr && (r->codeMapper != nullptr || r->charTypeProcs != nullptr))
    gProcs.release(r);
}

// Only these three names match; any other name returns false and leaves *index untouched.
bool IsStandardName(QKAtom a, uint16_t* index) {
  if (a == kQKAtomMacRomanEncoding)
    *index = kPDEncMacRoman;
  else if (a == kQKAtomMacExpertEncoding)
    *index = kPDEncMacExpert;
  else if (a == kQKAtomWinAnsiEncoding)
    *index = kPDEncWinAnsi;
  else
    return false;
  return true;
}

// Stops at kMostObjects so that position plus kPDEncFirstDocument stays below 0xFFFF; past that it
// gives -1. Example: the first object appended gets index 5.
int32_t Append(PDDocEncodings* e, ObxObj obj) {
  if (e->objects->count >= kMostObjects) return -1;
  return QKArrayAppend(e->objects, &obj) + kPDEncFirstDocument;
}

// An integer sets the code of the next name, and each later name takes the following code, so [10
// /a /b 40 /c] gives 10 a, 11 b, 40 c. Reading stops at two integers in a row, at an item that is
// neither integer nor name, at a code outside 0..255, or at an atom with no string.
void ApplyDifferences(PDFontEncoding* r, ObxObj differences) {
  if (ObxObjGetType(differences) != ObxTypeArray) return;
  int32_t length = ObxArrayLength(differences);
  int32_t code = 0;
  bool fresh = false;
  bool foreign = false, foreignExpert = false;
  for (int32_t i = 0; i < length; i++) {
    ObxObj item = ObxArrayGet(differences, i);
    int32_t type = ObxObjGetType(item);
    if (type == ObxTypeInteger) {
      if (fresh) break;  // a number where a name is due
      code = ObxIntegerValue(item);
      if (code < 0 || code > 255) break;
      fresh = true;
      continue;
    }
    if (type != ObxTypeName) break;
    if (!fresh) code++;
    fresh = false;
    if (code > 255) break;
    const char* name = QKAtomGetString(ObxNameValue(item));
    if (name == nullptr) break;
    r->glyphNames[code] = name;
    r->toHost[code] = static_cast<int16_t>(PDGlyphHashLookup(gLookups.host, name));
    r->toPDFDoc[code] = static_cast<int16_t>(PDGlyphHashLookup(gLookups.doc, name));
    // A name the PDFDoc hash lacks, other than .notdef, makes the font expert when the expert hash
    // knows it and symbolic otherwise. The class only changes when such a name occurs.
    if (r->toPDFDoc[code] < 0 && strcmp(name, ".notdef") != 0) {
      foreign = true;
      if (PDGlyphHashLookup(gLookups.expert, name) >= 0) foreignExpert = true;
    }
  }
  if (foreign) r->charSetClass = foreignExpert ? kPDCharSetExpert : kPDCharSetSymbolic;
}

}  // namespace

// A second call returns 1 at once. Anything raised inside the try is swallowed and becomes a false
// return after Term frees the partial state, so a failed start leaves gBuiltIn null. ok is
// volatile so that a value set in the try block is read reliably after it.
QKBool PDFontEncodingsInit() {
  if (gBuiltIn[0] != nullptr) return 1;
  PDFontResourcesLink();
  volatile bool ok = false;
  QK_TRY
    if (OpenLookups()) {
      for (int32_t i = 0; i < kBuiltInCount; i++)
        gBuiltIn[i] = static_cast<PDFontEncoding*>(QKcallocOrRaise(1, sizeof(PDFontEncoding)));
      for (int32_t i = 0; i < kBuiltInCount; i++) BuildBuiltIn(i);
      LoadSymbolTable();
      ok = true;
    }
  QK_CATCH
  QK_END_TRY
  if (!ok) PDFontEncodingsTerm();
  return ok;
}

// Accepts partial state: ReleaseMapper skips null records and the hash close skips null tables,
// which is why Init can use it to undo a failed start.
void PDFontEncodingsTerm() {
  for (PDFontEncoding*& r : gBuiltIn) {
    ReleaseMapper(r);
    QKfree(r);
    r = nullptr;
  }
  if (gSymbol != nullptr) QKHashTableDestroy(gSymbol);
  gSymbol = nullptr;
  FreeLookups();
}

void PDFontEncodingSetMapperProcs(const PDEncodingMapperProcs* procs) {
  gProcs = procs != nullptr ? *procs : PDEncodingMapperProcs{};
}

// Any index of 5 or more, 0xFFFF included, gives null; Acquire and Fill rely on this.
PDFontEncoding* PDFontBuiltInEncoding(uint16_t index) { return index < kBuiltInCount ? gBuiltIn[index] : nullptr; }

const char* const* PDGetPDFDocEncoding() {
  return gBuiltIn[kPDEncPDFDoc] != nullptr ? gBuiltIn[kPDEncPDFDoc]->glyphNames : nullptr;
}

// Only looks up atoms that already exist, so an unknown name never creates one. Codes come back as
// stored; Fill keeps only those in 0..255.
int32_t PDSymbolGlyphCode(const char* name) {
  QKAtom atom = QKAtomNone;
  if (gSymbol == nullptr || name == nullptr || !QKAtomExistsForString(name, &atom)) return -1;
  auto* code = static_cast<int16_t*>(QKHashTableGet(gSymbol, &atom));
  return code != nullptr ? *code : -1;
}

// A failed second allocation is undone through Destroy, which accepts null lists. lastIndex -1
// matches no index.
PDDocEncodings* PDDocEncodingsNew() {
  auto* e = static_cast<PDDocEncodings*>(QKcallocOrRaise(1, sizeof(PDDocEncodings)));
  QK_TRY
    e->objects = QKArrayNewEx(sizeof(ObxObj), 0, 8);
    e->records = QKArrayNewEx(sizeof(PDFontEncoding*), 0, kKeptRecords);
  QK_CATCH
    PDDocEncodingsDestroy(e);
    QK_RERAISE();
  QK_END_TRY
  e->lastIndex = -1;
  return e;
}

void PDDocEncodingsDestroy(PDDocEncodings* e) {
  if (e == nullptr) return;
  if (e->records != nullptr) {
    for (uint16_t i = 0; i < e->records->count; i++) {
      PDFontEncoding* r = *QKArrayElement<PDFontEncoding*>(e->records, i);
      ReleaseMapper(r);
      QKfree(r);
    }
    QKArrayDestroy(e->records);
  }
  if (e->objects != nullptr) QKArrayDestroy(e->objects);
  QKfree(e);
}

// An indirect object already in the list gives its earlier index before any type check; direct
// objects are never compared, so each call appends a direct dictionary anew. Example: a dictionary
// naming WinAnsiEncoding as base without Differences gives 2, and with Differences it is appended.
int32_t PDFontMatchEncoding(PDDocEncodings* e, ObxObj encoding, bool standardLatin, bool composite) {
  if (e == nullptr) return -1;
  if (ObxObjIsIndirect(encoding))
    for (uint16_t i = 0; i < e->objects->count; i++)
      if (ObxObjEqual(*QKArrayElement<ObxObj>(e->objects, i), encoding)) return i + kPDEncFirstDocument;
  uint16_t standard = 0;
  switch (ObxObjGetType(encoding)) {
    case ObxTypeName:
      if (IsStandardName(ObxNameValue(encoding), &standard)) return standard;
      return composite ? Append(e, encoding) : -1;
    case ObxTypeStream: {
      ObxObj type = ObxDictGet(encoding, kQKAtomType);
      // A stream counts only as an embedded CMap: Type CMap, a CIDSystemInfo dictionary and an
      // integer Length.
      bool cmap = ObxObjGetType(type) == ObxTypeName && ObxNameValue(type) == kQKAtomCMap &&
                  ObxObjGetType(ObxDictGet(encoding, kQKAtomCIDSystemInfo)) == ObxTypeDict &&
                  ObxObjGetType(ObxDictGet(encoding, kQKAtomLength)) == ObxTypeInteger;
      return cmap ? Append(e, encoding) : -1;
    }
    case ObxTypeDict: {
      ObxObj base = ObxDictGet(encoding, kQKAtomBaseEncoding);
      ObxObj differences = ObxDictGet(encoding, kQKAtomDifferences);
      bool named = ObxObjGetType(base) == ObxTypeName;
      if (named && IsStandardName(ObxNameValue(base), &standard))
        return ObxObjGetType(differences) == ObxTypeArray ? Append(e, encoding) : standard;
      // Without a named base, a standard Latin font's dictionary is appended even without
      // Differences. A base name that is not one of the three needs non-empty Differences.
      if (!named && standardLatin) return Append(e, encoding);
      if (ObxObjGetType(differences) != ObxTypeArray || ObxArrayLength(differences) == 0) return -1;
      return Append(e, encoding);
    }
    default:
      return -1;
  }
}

// Clears all three tables first. A composite record keeps them zeroed, with two bytes a code and
// only the composite mapper filled in. A font without an index gets identity tables.
void PDFontEncodingFill(PDFontEncoding* r, const PDFontEncodingSource& font) {
  memset(r->toHost, 0, sizeof r->toHost);
  memset(r->toPDFDoc, 0, sizeof r->toPDFDoc);
  memset(r->glyphNames, 0, sizeof r->glyphNames);
  r->bytesPerCode = 1;
  r->encodingObj = font.encoding;
  r->charSetClass = font.charSetClass;
  if (font.composite) {
    r->bytesPerCode = 2;
    if (gProcs.composite != nullptr) gProcs.composite(r, font.encoding, font.font);
    return;
  }
  if (!font.hasIndex) {
    DefaultTables(r, true);
    if (gProcs.singleByte != nullptr) gProcs.singleByte(r, kWordBreak);
    return;
  }
  ObxObj base =
      ObxObjGetType(font.encoding) == ObxTypeDict ? ObxDictGet(font.encoding, kQKAtomBaseEncoding) : ObxNewNull();
  uint16_t baseIndex = kPDEncNone;
  // StandardEncoding is not one of IsStandardName's names, so a dictionary naming it falls here.
  // Example: for a standard Latin font baseIndex becomes 3; for a symbolic one it becomes
  // kPDEncNone, PDFontBuiltInEncoding gives null, and identity tables are used.
  if (ObxObjGetType(base) != ObxTypeName || !IsStandardName(ObxNameValue(base), &baseIndex))
    baseIndex = font.charSetClass == kPDCharSetStandardLatin ? kPDEncStandard : kPDEncNone;
  const PDFontEncoding* from = PDFontBuiltInEncoding(baseIndex);
  if (from != nullptr) {
    memcpy(r->toHost, from->toHost, sizeof r->toHost);
    memcpy(r->toPDFDoc, from->toPDFDoc, sizeof r->toPDFDoc);
    // The copied names point at interned atom strings, shared with the built-in record.
    memcpy(r->glyphNames, from->glyphNames, sizeof r->glyphNames);
  } else {
    DefaultTables(r, true);
  }
  if (ObxObjGetType(font.encoding) == ObxTypeDict) ApplyDifferences(r, ObxDictGet(font.encoding, kQKAtomDifferences));
  // Only a font named exactly Symbol does this. A code without a name keeps its own value; a named
  // code gets its Symbol table code, or -1 when the name is absent or its code is outside 0..255.
  if (font.name != nullptr && strcmp(font.name, "Symbol") == 0) {
    for (int32_t c = 0; c < 256; c++) {
      if (r->glyphNames[c] == nullptr) {
        r->toHost[c] = static_cast<int16_t>(c);
        continue;
      }
      int32_t code = PDSymbolGlyphCode(r->glyphNames[c]);
      r->toHost[c] = static_cast<int16_t>(code >= 0 && code <= 255 ? code : -1);
    }
  }
  if (gProcs.singleByte != nullptr) gProcs.singleByte(r, kWordBreak);
}

// Built-in records are counted too but never cached. The last record used is tried first without
// refreshing its stamp; the scan refreshes it. On a miss, once four or more records are kept, the
// unused one with the lowest stamp is rebuilt; when every one is in use, a new record is appended.
PDFontEncoding* PDDocEncodingsAcquire(PDDocEncodings* e, uint16_t index, const PDFontEncodingSource& font) {
  if (PDFontEncoding* builtIn = PDFontBuiltInEncoding(index)) {
    builtIn->useCount++;
    return builtIn;
  }
  if (e == nullptr) QKRaise(genErrBadParm);
  PDFontEncoding* r = nullptr;
  if (e->last != nullptr && e->lastIndex == index) r = e->last;
  for (uint16_t i = 0; r == nullptr && i < e->records->count; i++) {
    PDFontEncoding* candidate = *QKArrayElement<PDFontEncoding*>(e->records, i);
    if (candidate->encodingIndex == static_cast<int16_t>(index)) {
      r = candidate;
      r->stamp = gUseCounter++;
      e->last = r;
      e->lastIndex = index;
    }
  }
  if (r == nullptr) {
    PDFontEncoding* oldest = nullptr;
    if (e->records->count >= kKeptRecords) {
      for (uint16_t i = 0; i < e->records->count; i++) {
        PDFontEncoding* candidate = *QKArrayElement<PDFontEncoding*>(e->records, i);
        if (candidate->useCount == 0 && (oldest == nullptr || candidate->stamp < oldest->stamp)) oldest = candidate;
      }
    }
    if (oldest == nullptr) {
      oldest = static_cast<PDFontEncoding*>(QKcallocOrRaise(1, sizeof(PDFontEncoding)));
      QK_TRY
        QKArrayAppend(e->records, &oldest);
      QK_CATCH
        QKfree(oldest);
        QK_RERAISE();
      QK_END_TRY
    }
    r = oldest;
    // The old mapper goes before the refill, since the fill makes new ones.
    ReleaseMapper(r);
    // A fill that raises leaves the record free, not half-built for the index.
    r->encodingIndex = -1;
    // last must not keep pointing at a record now being rebuilt for another index.
    if (e->last == r) e->last = nullptr;
    PDFontEncodingFill(r, font);
    r->encodingIndex = static_cast<int16_t>(index);
    r->stamp = gUseCounter++;
    e->last = r;
    e->lastIndex = index;
  }
  r->useCount++;
  return r;
}

// The count never goes below zero.
void PDFontEncodingRecordRelease(PDFontEncoding* r) {
  if (r != nullptr && r->useCount > 0) r->useCount--;
}

// Each byte is read before it is written, so source and destination may be the same buffer. Codes
// without a host code become spaces.
bool PDFontEncodingXlateString(const PDFontEncoding* r, const uint8_t* source, uint8_t* destination, int32_t length) {
  if (r == nullptr) return false;
  for (int32_t i = 0; i < length; i++) {
    int16_t to = r->toHost[source[i]];
    destination[i] = static_cast<uint8_t>(to < 0 ? ' ' : to);
  }
  return true;
}

void PDFontEncodingXlateToPDFDoc(const PDFontEncoding* r, const uint8_t* source, uint8_t* destination, int32_t length) {
  if (r == nullptr) QKRaise(genErrBadParm);
  for (int32_t i = 0; i < length; i++) {
    int16_t to = r->toPDFDoc[source[i]];
    destination[i] = static_cast<uint8_t>(to < 0 ? ' ' : to);
  }
}

// Moves each width from its font code to its host code. Example: if code 200 maps to host 138,
// out[138] = in[200]. When two codes share a host code, the higher one wins because it is written
// last.
void PDFontEncodingXlateWidths(const PDFontEncoding* r, const int16_t* in, int16_t* out) {
  if (r == nullptr) {
    memmove(out, in, 256 * sizeof(int16_t));
    return;
  }
  int16_t copy[256];
  memcpy(copy, in, sizeof copy);  // in and out may be the same table
  memset(out, 0, 256 * sizeof(int16_t));
  for (int32_t c = 0; c < 256; c++)
    if (r->toHost[c] >= 0 && r->toHost[c] <= 255) out[r->toHost[c]] = copy[c];
}

int32_t PDFontEncodingXlateToHost(const PDFontEncoding* r, const uint8_t* source, int32_t sourceLength,
                                  uint8_t* destination, int32_t destinationSize) {
  if (r == nullptr || source == nullptr || sourceLength <= 0) return 0;
  // With nowhere to write, the source length is returned as the size needed; otherwise the output
  // is cut at destinationSize.
  if (destination == nullptr || destinationSize <= 0) return sourceLength;
  int32_t n = sourceLength < destinationSize ? sourceLength : destinationSize;
  PDFontEncodingXlateString(r, source, destination, n);
  return n;
}

// Writes pairs, a zero byte then the PDFDoc code, stopping when another pair will not fit.
// Example: 3 source bytes and size 5 write 4 bytes and return 4, leaving the fifth byte unused.
int32_t PDFontEncodingXlateToUCS(const PDFontEncoding* r, const uint8_t* source, int32_t sourceLength,
                                 uint8_t* destination, int32_t destinationSize) {
  if (r == nullptr || source == nullptr || sourceLength <= 0) return 0;
  if (destination == nullptr || destinationSize <= 0) return 2 * sourceLength;
  int32_t written = 0;
  for (int32_t i = 0; i < sourceLength && written + 2 <= destinationSize; i++, written += 2) {
    int16_t code = r->toPDFDoc[source[i]];
    destination[written] = 0;
    destination[written + 1] = static_cast<uint8_t>(code < 0 ? ' ' : code);
  }
  return written;
}
