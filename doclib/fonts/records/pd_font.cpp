/*
 * Builds and caches the records of a document's font dictionaries. Build validates a dictionary
 * and reads its subtype, name, encoding, character set, collection, style, box and
 * standard-character flags into a record on the stack. It returns an existing index when the same
 * object, or an equivalent simple font, is already loaded; otherwise Append copies the record to
 * the heap and adds it to the document's font cache, whose releaseFont hook frees it. Composite
 * fonts first build their descendants through the same path. Problems are reported to the document
 * only once, and embeddedness is cached in the flags.
 */
#include "doclib/fonts/records/pd_font.h"

#include <stdio.h>
#include <string.h>

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/documents/font_cache.h"
#include "doclib/fonts/encodings/font_encodings.h"
#include "doclib/fonts/metrics/font_metrics.h"
#include "doclib/fonts/records/font_values.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/ptr_list.h"

namespace {

// Longer names are rejected; name buffers hold two more bytes, for the terminator and room past
// the limit.
constexpr int32_t kMaxNameLength = 62;
constexpr int32_t kMaxDescendants = 256;
// The document's reported-error bit of a font problem: later ones are not reported again.
constexpr uint32_t kFontProblemReported = 0x40;
// Kept in box.left to mark a box that could not be read; composite parents test their descendants
// for it.
constexpr Fixed kUnreadableLeft = 0x7FFFFFFE;

const char* const kLatinStandardFonts[] = {
    "Courier",     "Courier-Bold",          "Courier-Oblique",     "Courier-BoldOblique",
    "Helvetica",   "Helvetica-Bold",        "Helvetica-Oblique",   "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold",            "Times-Italic",        "Times-BoldItalic",
};

using namespace font_values;

// The text of a name or string object into the buffer (at most size - 1 bytes); its length, or
// -1 for another kind of object.
int32_t TextOf(ObxObj o, char* buffer, int32_t size) {
  const char* text;
  int32_t length;
  if (TypeOf(o) == ObxTypeName) {
    text = QKAtomGetString(ObxNameValue(o));
    length = int32_t(strlen(text));
  } else if (TypeOf(o) == ObxTypeString) {
    text = reinterpret_cast<const char*>(ObxStringValue(o, &length));
  } else {
    return -1;
  }
  // The returned length is the full length even when the copy is cut. Build compares it with
  // strlen to catch overlong names and names with an embedded NUL.
  int32_t kept = length < size - 1 ? length : size - 1;
  memcpy(buffer, text, size_t(kept));
  buffer[kept] = '\0';
  return length;
}

bool IsCompositeSubtype(QKAtom s) { return s == kQKAtomType0; }
bool IsCIDSubtype(QKAtom s) { return s == kQKAtomCIDFontType0 || s == kQKAtomCIDFontType2; }

// Returns 1 for italic, 2 for bold and 3 for both. CJK names look only for ",Bold" or ",Italic",
// since they may hold other commas. Other names take the text after the first comma: "A,Bold"
// gives 2, but "A,B,Bold" gives 0.
uint8_t StyleOf(const char* name, bool cjk) {
  const char* comma = nullptr;
  if (cjk) {
    comma = strstr(name, ",Bold");
    if (comma == nullptr) comma = strstr(name, ",Italic");
  } else {
    comma = strchr(name, ',');
  }
  if (comma == nullptr) return 0;
  const char* suffix = comma + 1;
  if (strcmp(suffix, "Italic") == 0) return 1;
  if (strcmp(suffix, "Bold") == 0) return 2;
  if (strcmp(suffix, "BoldItalic") == 0) return 3;
  return 0;
}

// Joins Registry and Ordering with a hyphen, so "R" and "O" give the atom "R-O". Each part is cut
// to 127 bytes, so the joined text fits in 260.
QKAtom CollectionOf(PDFont f, ObxObj cidFont) {
  ObxObj info = Get(cidFont, kQKAtomCIDSystemInfo);
  char registry[128], ordering[128];
  ObxObj r = Get(info, kQKAtomRegistry), o = Get(info, kQKAtomOrdering);
  if (TypeOf(r) != ObxTypeString || TypeOf(o) != ObxTypeString) {
    PDFontReportToDoc(f, pdErrBadFont);
    return kQKAtomUnknown;
  }
  TextOf(r, registry, sizeof registry);
  TextOf(o, ordering, sizeof ordering);
  char both[260];
  snprintf(both, sizeof both, "%s-%s", registry, ordering);
  return QKAtomFromString(both);
}

// A box of glyph-space values through the matrix: the smallest box that holds both corners.
void TransformBox(const Fixed box[4], const Fixed m[6], FixedRect* out) {
  FixedMatrix matrix = {m[0], m[1], m[2], m[3], m[4], m[5]};
  FixedPoint a = {box[0], box[1]}, b = {box[2], box[3]}, ta, tb;
  FixedMatrixTransform(&ta, &matrix, &a);
  FixedMatrixTransform(&tb, &matrix, &b);
  out->left = ta.h < tb.h ? ta.h : tb.h;
  out->right = ta.h < tb.h ? tb.h : ta.h;
  out->bottom = ta.v < tb.v ? ta.v : tb.v;
  out->top = ta.v < tb.v ? tb.v : ta.v;
}

// Needs at least n entries and ignores any beyond; on a non-number it returns false with out
// partly filled.
bool ReadNumbers(ObxObj array, Fixed* out, int32_t n) {
  if (TypeOf(array) != ObxTypeArray || ObxArrayLength(array) < n) return false;
  for (int32_t i = 0; i < n; i++) {
    ObxObj v = ObxArrayGet(array, i);
    if (!IsNumber(v)) return false;
    out[i] = FixedOf(v);
  }
  return true;
}

// The record's box; false when it cannot be read.
bool ReadBox(PDFont f) {
  // The marker is set first, so every false return leaves it for a composite parent to detect.
  f->box = FixedRect{kUnreadableLeft, 0, 0, 0};
  if (f->subtype == kQKAtomType3) {
    Fixed box[4], matrix[6];
    if (!ReadNumbers(Get(f->dict, kQKAtomFontBBox), box, 4) || !ReadNumbers(Get(f->dict, kQKAtomFontMatrix), matrix, 6))
      return false;
    // An all-zero Type 3 box is flagged as empty instead, and the record's box keeps the marker
    // value.
    if (box[0] == 0 && box[1] == 0 && box[2] == 0 && box[3] == 0) {
      f->flags |= kPDFontEmptyType3Box;
      return true;
    }
    TransformBox(box, matrix, &f->box);
    return true;
  }
  // The box is the union of the descendant boxes; one unreadable descendant makes the whole box
  // unreadable.
  if (IsCompositeSubtype(f->subtype)) {
    for (uint16_t i = 0; i < f->descendantCount; i++) {
      const FixedRect& d = f->descendants[i]->box;
      if (d.left == kUnreadableLeft) return false;
      if (i == 0) {
        f->box = d;
        continue;
      }
      if (d.left < f->box.left) f->box.left = d.left;
      if (d.bottom < f->box.bottom) f->box.bottom = d.bottom;
      if (d.right > f->box.right) f->box.right = d.right;
      if (d.top > f->box.top) f->box.top = d.top;
    }
    // In vertical mode the box is centred about its horizontal midpoint and moved down by the
    // vertical origin. The origin comes from the first DW2 entry of the last descendant, in
    // thousandths: [880 -1000] gives about 0.88.
    if (f->writingMode == 1 && f->descendantCount > 0) {
      // Adding the halves rather than halving the sum keeps two large edges within range.
      Fixed half = f->box.left / 2 + f->box.right / 2;
      f->box.left -= half;
      f->box.right -= half;
      Fixed originY = 0xE148;  // 0.88, the default vertical origin
      ObxObj dw2 = Get(f->descendants[f->descendantCount - 1]->dict, kQKAtomDW2);
      Fixed pair[2];
      if (ReadNumbers(dw2, pair, 2)) originY = pair[0] / 1000;
      f->box.top -= originY;
      f->box.bottom -= originY;
    }
    return true;
  }
  ObxObj descriptor = Get(f->dict, kQKAtomFontDescriptor);
  int32_t v[4];
  if (TypeOf(descriptor) == ObxTypeNull) {
    // The standard-font resource of the name gives the box.
    PDFontMetricsHolder* standard = PDFontLoadStdMetrics(QKAtomGetString(f->name));
    if (standard == nullptr) return false;
    const PDFontMetrics& m = standard->metrics;
    v[0] = m.left >> 16;
    v[1] = m.bottom >> 16;
    v[2] = m.right >> 16;
    v[3] = m.top >> 16;
    PDFontMetricsHolderFree(standard);
  } else {
    ObxObj bbox = Get(descriptor, kQKAtomFontBBox);
    if (TypeOf(bbox) != ObxTypeArray || ObxArrayLength(bbox) < 4) return false;
    for (int32_t i = 0; i < 4; i++) {
      ObxObj n = ObxArrayGet(bbox, i);
      if (!IsNumber(n)) return false;
      int32_t value = IntegerOf(n);
      // Clamping to ±32767 keeps v * 65536 within 32 bits below.
      v[i] = value > 32767 ? 32767 : value < -32767 ? -32767 : value;
    }
  }
  // An empty or inverted box is replaced by 0 -500 1000 1000.
  if (v[0] >= v[2] || v[1] >= v[3]) {
    v[0] = 0;
    v[1] = -500;
    v[2] = 1000;
    v[3] = 1000;
  }
  // The rectangle is left, top, right, bottom in units of 1000. Example: 0 -200 1000 900 gives
  // left 0, top 0.9, right 1.0, bottom -0.2.
  f->box = FixedRect{FixedDiv(v[0] * 65536, 1000 * 65536), FixedDiv(v[3] * 65536, 1000 * 65536),
                     FixedDiv(v[2] * 65536, 1000 * 65536), FixedDiv(v[1] * 65536, 1000 * 65536)};
  return true;
}

// With a descriptor, flag bit 0x20 means standard Latin and anything else symbolic, and having
// neither 0x20 nor 0x04 is reported. Without one, Symbol, ZapfDingbats and any font with CharProcs
// count as symbolic.
void Classify(PDFont f, const char* name) {
  ObxObj descriptor = Get(f->dict, kQKAtomFontDescriptor);
  if (TypeOf(descriptor) == ObxTypeDict) {
    int32_t flags = IsNumber(Get(descriptor, kQKAtomFlags)) ? IntegerOf(Get(descriptor, kQKAtomFlags)) : 0;
    f->charSet = (flags & 0x20) ? kPDFontStandardLatin : kPDFontSymbolic;
    if ((flags & 0x24) == 0) PDFontReportToDoc(f, pdErrBadFontFlags);
    return;
  }
  bool symbolic = strcmp(name, "Symbol") == 0 || strcmp(name, "ZapfDingbats") == 0 ||
                  TypeOf(Get(f->dict, kQKAtomCharProcs)) != ObxTypeNull;
  f->charSet = symbolic ? kPDFontSymbolic : kPDFontStandardLatin;
}

// An encoding name ending in 'V' sets vertical writing. Only the three names checked here get an
// index; other encodings stay at kPDFontNone for Build to match later.
void ReadEncoding(PDFont f) {
  ObxObj encoding = Get(f->dict, kQKAtomEncoding);
  f->encodingIndex = kPDFontNone;
  if (TypeOf(encoding) == ObxTypeName) {
    const char* text = QKAtomGetString(ObxNameValue(encoding));
    size_t length = strlen(text);
    if (length > 0 && text[length - 1] == 'V') f->writingMode = 1;
    QKAtom atom = ObxNameValue(encoding);
    if (atom == kQKAtomMacRomanEncoding) f->encodingIndex = 0;
    if (atom == kQKAtomMacExpertEncoding) f->encodingIndex = 1;
    if (atom == kQKAtomWinAnsiEncoding) f->encodingIndex = 2;
  } else if (TypeOf(encoding) == ObxTypeDict) {
    ObxObj mode = Get(encoding, kQKAtomWMode);
    if (TypeOf(mode) == ObxTypeInteger) f->writingMode = ObxIntegerValue(mode) == 1 ? 1 : 0;
  }
}

// Numbers match by their Fixed value, so 1 and 1.0 are equal. Arrays match when they have the same
// length and pairwise equal numbers.
bool SameValue(ObxObj a, ObxObj b) {
  if (ObxObjEqual(a, b)) return true;
  if (TypeOf(a) != TypeOf(b)) return false;
  if (IsNumber(a)) return FixedOf(a) == FixedOf(b);
  if (TypeOf(a) != ObxTypeArray || ObxArrayLength(a) != ObxArrayLength(b)) return false;
  for (int32_t i = 0; i < ObxArrayLength(a); i++) {
    ObxObj x = ObxArrayGet(a, i), y = ObxArrayGet(b, i);
    if (!IsNumber(x) || !IsNumber(y) || FixedOf(x) != FixedOf(y)) return false;
  }
  return true;
}

// Two dictionaries of one name share a record only when they give the same widths and the same
// descriptor: subsets of a font under one name often differ in both.
bool SameMetrics(ObxObj a, ObxObj b) {
  static const QKAtom kKeys[] = {kQKAtomFirstChar, kQKAtomLastChar, kQKAtomWidths, kQKAtomFontDescriptor};
  for (QKAtom key : kKeys)
    if (!SameValue(Get(a, key), Get(b, key))) return false;
  return true;
}

// Type 3 fonts get none of these flags. Without a document encoding, every font gets CR, LF and
// space, and standard Latin fonts also get tab and NUL.
void SetStandardFlags(PDFont f) {
  if (f->subtype == kQKAtomType3) return;
  PDFontEncoding* encoding = nullptr;
  if (f->encodingIndex >= kPDEncFirstDocument && f->encodingIndex != kPDFontNone && f->charSet == kPDFontStandardLatin)
    encoding = PDFontAcquireEncoding(f);
  if (encoding == nullptr) {
    f->flags |= kPDFontCRStandard | kPDFontLFStandard | kPDFontSpaceStandard;
    if (f->charSet == kPDFontStandardLatin) f->flags |= kPDFontTabStandard | kPDFontNulStandard;
    return;
  }
  // A code keeps its standard meaning when the encoding names no glyph of its own for it.
  const char* const* names = encoding->glyphNames;
  if (names[13] == nullptr) f->flags |= kPDFontCRStandard;
  if (names[10] == nullptr) f->flags |= kPDFontLFStandard;
  // Tab and NUL are only judged standard when space is.
  if (names[32] == nullptr) {
    f->flags |= kPDFontSpaceStandard;
    if (names[9] == nullptr) f->flags |= kPDFontTabStandard;
    if (names[0] == nullptr) f->flags |= kPDFontNulStandard;
  }
  PDFontEncodingRecordRelease(encoding);
}

// Copies the stack record to the heap. On either failure it frees the descendants array, which the
// record owns. An index of kPDFontNone or above is refused, since that value means no font.
uint16_t Append(PDFontCache* table, const PDFontRec& built) {
  auto* stored = static_cast<PDFont>(QKmalloc(sizeof(PDFontRec)));
  if (stored == nullptr) {
    QKfree(built.descendants);
    QKRaise(genErrNoMemory);
  }
  *stored = built;
  int32_t index = PDFontCacheAddFont(table, stored);
  if (index < 0 || index >= kPDFontNone) {
    QKfree(stored->descendants);
    QKfree(stored);
    QKRaise(pdErrBadFont);
  }
  stored->tableIndex = uint16_t(index);
  return uint16_t(index);
}

void ReleaseFont(void* font) {
  auto* f = static_cast<PDFont>(font);
  QKfree(f->descendants);
  QKfree(f);
}

uint16_t Build(PDFontCache* table, ObxObj dict, const char* fallbackName, bool asDescendant);

// Each descendant is built as a descendant, so it cannot be composite. descendantCount grows after
// each success. On a raise the array is freed, while descendants already built stay in the cache.
void BuildDescendants(PDFontRec* f) {
  ObxObj list = Get(f->dict, kQKAtomDescendantFonts);
  int32_t count = TypeOf(list) == ObxTypeArray ? ObxArrayLength(list) : 0;
  if (count < 1 || count > kMaxDescendants) QKRaise(pdErrBadFont);
  f->descendants = static_cast<PDFont*>(QKcalloc(size_t(count), sizeof(PDFont)));
  if (f->descendants == nullptr) QKRaise(genErrNoMemory);
  QK_TRY
    for (int32_t i = 0; i < count; i++) {
      uint16_t index = Build(f->table, ObxArrayGet(list, i), nullptr, true);
      f->descendants[i] = PDFontCacheGetFont(f->table, index);
      f->descendantCount = uint16_t(i + 1);
    }
  QK_CATCH
    QKfree(f->descendants);
    f->descendants = nullptr;
    QK_RERAISE();
  QK_END_TRY
}

uint16_t Build(PDFontCache* table, ObxObj dict, const char* fallbackName, bool asDescendant) {
  // The hook is set on every build, so the cache can always free the records it holds.
  table->releaseFont = ReleaseFont;
  PDFontRec f = {};
  f.doc = table->doc;
  f.table = table;
  f.dict = dict;
  f.widthSlot = f.glyphSlot = kPDFontNone;
  f.collection = kQKAtomUnknown;
  f.name = QKAtomNone;
  char name[kMaxNameLength + 2];
  // A null dictionary means a font made only from fallbackName.
  bool byName = TypeOf(dict) == ObxTypeNull;
  if (!byName) {
    // A dictionary object already loaded returns its index before any of its contents are checked.
    uint16_t known = PDFontFindByObj(table, dict);
    if (known != kPDFontNone) return known;
    if (TypeOf(dict) != ObxTypeDict) QKRaise(pdErrBadFont);
    ObxObj subtype = Get(dict, kQKAtomSubtype);
    if (TypeOf(subtype) != ObxTypeName) QKRaise(pdErrBadFont);
    f.subtype = ObxNameValue(subtype);
    // A descendant is a CID font or a simple font, never another composite font (which could
    // name its parent and never end).
    if (asDescendant && IsCompositeSubtype(f.subtype)) QKRaise(pdErrBadFont);
    // Type 3 fonts take their name from Name; the other subtypes take it from BaseFont.
    int32_t length = TextOf(Get(dict, f.subtype == kQKAtomType3 ? kQKAtomName : kQKAtomBaseFont), name, sizeof name);
    if (length < 1 || length > kMaxNameLength || strlen(name) != size_t(length)) QKRaise(pdErrBadFont);
    // A provisional name, so that reports made while reading descendants or the collection carry
    // it; it is replaced at the end.
    f.name = QKAtomFromString(name);  // for reports on the way
    bool composite = IsCompositeSubtype(f.subtype), cid = IsCIDSubtype(f.subtype);
    if (composite) BuildDescendants(&f);
    // From here the descendants array is the record's: a raise frees it.
    QK_TRY
      ObxObj encoding = Get(dict, kQKAtomEncoding);
      // A composite font with one descendant and a named CMap takes that descendant's collection;
      // a CID font reads its own.
      if (composite && f.descendantCount == 1 && TypeOf(encoding) == ObxTypeName)
        f.collection = f.descendants[0]->collection;
      else if (cid)
        f.collection = CollectionOf(&f, dict);
      if (cid) {
        f.encodingIndex = kPDFontNone;
        f.charSet = kPDFontSymbolic;
        f.bytesPerCode = 2;
      } else {
        ReadEncoding(&f);
        f.bytesPerCode = composite ? 2 : 1;
        if (TypeOf(encoding) == ObxTypeName && ObxNameValue(encoding) == kQKAtomMacExpertEncoding)
          f.charSet = kPDFontExpert;
        else if (!composite)
          Classify(&f, name);
        // An encoding that is not one of the known names is matched against the document's
        // encodings.
        if (f.encodingIndex == kPDFontNone && TypeOf(encoding) != ObxTypeNull) {
          int32_t matched = PDFontMatchEncoding(PDFontTableEncodings(table), encoding,
                                                f.charSet == kPDFontStandardLatin, composite);
          if (matched >= 0) f.encodingIndex = uint16_t(matched);
        }
        // A simple standard Latin font without a usable encoding gets the standard encoding.
        if (!composite && f.encodingIndex == kPDFontNone && f.charSet == kPDFontStandardLatin)
          f.encodingIndex = kPDEncStandard;
      }
      f.style = StyleOf(name, composite || cid);
    QK_CATCH
      QKfree(f.descendants);
      QK_RERAISE();
    QK_END_TRY
  } else {
    const char* given = fallbackName != nullptr ? fallbackName : "";
    // One leading underscore is dropped, and any other underscore marks the name as multiple
    // master.
    if (given[0] == '_') given++;
    size_t length = strlen(given);
    if (length < 1 || length > size_t(kMaxNameLength)) QKRaise(pdErrBadFont);
    memcpy(name, given, length + 1);
    f.subtype = strchr(name, '_') != nullptr ? kQKAtomMMType1 : kQKAtomType1;
    f.encodingIndex = kPDFontNone;
    f.flags = kPDFontMadeByName | kPDFontCRStandard | kPDFontLFStandard;
    f.bytesPerCode = 1;
    f.charSet = strcmp(name, "Symbol") == 0 || strcmp(name, "ZapfDingbats") == 0 ? kPDFontSymbolic
                                                                                 : kPDFontStandardLatin;
    f.style = StyleOf(name, false);
  }
  // A multiple-master name ending in a digit gets an underscore appended: "Abc_5" becomes
  // "Abc_5_".
  if (f.subtype == kQKAtomMMType1) {
    size_t length = strlen(name);
    if (length > 0 && name[length - 1] >= '0' && name[length - 1] <= '9') {
      if (length + 1 > size_t(kMaxNameLength)) {
        QKfree(f.descendants);
        QKRaise(pdErrBadFont);
      }
      name[length] = '_';
      name[length + 1] = '\0';
    }
  }
  f.name = QKAtomFromString(name);
  // Only simple, non-Type 3 fonts from a dictionary are shared. The earlier record is reused when
  // name, encoding, subtype, style and metrics all match.
  bool shareable = !byName && f.subtype != kQKAtomType3 && !IsCompositeSubtype(f.subtype) && !IsCIDSubtype(f.subtype);
  if (shareable) {
    for (int32_t i = 0; i < QKPtrListCount(table->loadedFonts); i++) {
      PDFont other = PDFontCacheGetFont(table, uint16_t(i));
      if (other->name == f.name && other->encodingIndex == f.encodingIndex && other->subtype == f.subtype &&
          other->style == f.style && TypeOf(other->dict) != ObxTypeNull && SameMetrics(other->dict, dict))
        return uint16_t(i);
    }
  }
  // An unreadable box falls back to left 0, top 1.5, right 1, bottom -0.5 and is reported. Type 3
  // fonts are exempt.
  if (!ReadBox(&f) && f.subtype != kQKAtomType3) {
    f.box = FixedRect{0, 0x18000, fixedOne, -0x8000};
    PDFontReportToDoc(&f, pdErrBadFontBBox);
  }
  // Records made by name keep the flags set when they were started.
  if (!byName) SetStandardFlags(&f);
  return Append(table, f);
}

PDFontCache* TableOf(PDDoc doc) { return static_cast<PDFontCache*>(doc->fontCache); }

}  // namespace

// Top-level entry, so a composite font is allowed here.
uint16_t PDFontFromObxObj(PDFontCache* table, ObxObj dict, const char* fallbackName) {
  if (table == nullptr) QKRaise(genErrBadParm);
  return Build(table, dict, fallbackName, false);
}

// A linear search by object identity; records made by name have a null dictionary and are skipped.
uint16_t PDFontFindByObj(PDFontCache* table, ObxObj dict) {
  for (int32_t i = 0; i < QKPtrListCount(table->loadedFonts); i++) {
    auto* f = static_cast<PDFont>(QKPtrListGet(table->loadedFonts, i));
    if (TypeOf(f->dict) != ObxTypeNull && ObxObjEqual(f->dict, dict)) return uint16_t(i);
  }
  return kPDFontNone;
}

PDFont PDFontCacheGetFont(PDFontCache* table, uint16_t index) {
  return table != nullptr ? static_cast<PDFont>(QKPtrListGet(table->loadedFonts, index)) : nullptr;
}

// Rejects a null or odd pointer, a record whose table is not its document's cache, and a record
// not found at its own index.
uint16_t PDFontValidate(PDFont font) {
  if (font == nullptr || (reinterpret_cast<uintptr_t>(font) & 1) != 0) QKRaise(genErrBadParm);
  PDDocCheckValid(font->doc);
  if (font->table == nullptr || font->table != TableOf(font->doc)) QKRaise(genErrBadParm);
  if (PDFontCacheGetFont(font->table, font->tableIndex) != font) QKRaise(genErrBadParm);
  return font->tableIndex;
}

// Each acquire counts a use on the document and on the font; pair it with PDFontReleaseByIndex.
PDFont PDDocAcquireFontByIndex(PDDoc doc, uint16_t index) {
  PDDocCheckValid(doc);
  PDFont font = PDFontCacheGetFont(TableOf(doc), index);
  if (font == nullptr) QKRaise(genErrBadParm);
  PDDocAddUse(doc);
  font->useCount++;
  return font;
}

// The font's count stops at zero, but the document's use is dropped on every call.
void PDFontReleaseByIndex(PDFont font) {
  if (font == nullptr) return;
  if (font->useCount > 0) font->useCount--;
  PDDocDropUse(font->doc);
}

// Returns the full length even when the buffer is short or null, so a first call can size the
// buffer.
int32_t PDFontGetName(PDFont font, char* buffer, int32_t size) {
  PDFontValidate(font);
  const char* name = QKAtomGetString(font->name);
  int32_t length = int32_t(strlen(name));
  if (buffer != nullptr && size > 0) {
    int32_t kept = length < size - 1 ? length : size - 1;
    memcpy(buffer, name, size_t(kept));
    buffer[kept] = '\0';
  }
  return length;
}

QKAtom PDFontGetSubtype(PDFont font) { return font->subtype; }
ObxObj PDFontGetObxObj(PDFont font) { return font->dict; }
uint16_t PDFontGetCharSet(PDFont font) { return font->charSet; }
int32_t PDFontGetEncodingIndex(PDFont font) { return int16_t(font->encodingIndex); }

void PDFontGetBBox(PDFont font, FixedRect* rect) {
  PDFontValidate(font);
  // A Type 3 box is read again from the dictionary and passed back in its order as top and bottom;
  // an unreadable one gives zeros.
  if (font->subtype == kQKAtomType3) {
    Fixed box[4] = {0, 0, 0, 0};
    ReadNumbers(Get(font->dict, kQKAtomFontBBox), box, 4);
    *rect = FixedRect{box[0], box[3], box[2], box[1]};
    return;
  }
  // Composite fonts hold the union of their descendants already; others their box, given here
  // in thousandths.
  const FixedRect& b = font->box;
  if (IsCompositeSubtype(font->subtype)) {
    *rect = b;
    return;
  }
  *rect = FixedRect{b.left * 1000, b.top * 1000, b.right * 1000, b.bottom * 1000};
}

PDFont PDFontGetDescendantInt(PDFont font) { return PDFontGetDescendant(font, 0); }

const char* PDFontGetEncodingName(PDFont font) {
  ObxObj encoding = Get(font->dict, kQKAtomEncoding);
  return TypeOf(encoding) == ObxTypeName ? QKAtomGetString(ObxNameValue(encoding)) : nullptr;
}

QKAtom PDFontGetCIDSystemInfo(PDFont font) { return font->collection; }

// A composite font answers through its single descendant only when it has a named encoding;
// otherwise the result is 0.
int32_t PDFontGetCIDSystemSupplement(PDFont font) {
  PDFont cid = font;
  if (IsCompositeSubtype(font->subtype)) {
    if (font->descendantCount != 1 || PDFontGetEncodingName(font) == nullptr) return 0;
    cid = font->descendants[0];
  }
  if (!IsCIDSubtype(cid->subtype)) return 0;
  ObxObj supplement = Get(Get(cid->dict, kQKAtomCIDSystemInfo), kQKAtomSupplement);
  return TypeOf(supplement) == ObxTypeInteger ? ObxIntegerValue(supplement) : 0;
}

bool PDFontIsComposite(PDFont font) { return IsCompositeSubtype(font->subtype); }
bool PDFontIsCID(PDFont font) { return IsCIDSubtype(font->subtype); }
uint16_t PDFontGetWMode(PDFont font) { return font->writingMode; }
uint16_t PDFontGetBytesPerCode(PDFont font) { return font->bytesPerCode; }
uint16_t PDFontGetDescendantCount(PDFont font) { return font->descendantCount; }

PDFont PDFontGetDescendant(PDFont font, uint16_t i) {
  if (!IsCompositeSubtype(font->subtype) || i >= font->descendantCount) QKRaise(genErrBadParm);
  return font->descendants[i];
}

// The checks run in order, so system beats substituted, which beats made by name; the character is
// written only for a substitute.
int32_t PDFontGetSource(PDFont font, uint8_t* character) {
  if (font->flags & kPDFontFromSystem) return 1;
  if (font->flags & kPDFontSubstituted) {
    if (character != nullptr) *character = font->substituteChar;
    return 2;
  }
  return (font->flags & kPDFontMadeByName) ? 3 : 0;
}

// Clears the cached answer, so the next PDFontIsEmbedded works it out again under the new setting.
bool PDFontSetIgnoreEmbedded(PDFont font, bool on) {
  bool old = (font->flags & kPDFontIgnoreEmbedded) != 0;
  font->flags = on ? font->flags | kPDFontIgnoreEmbedded : font->flags & ~uint32_t(kPDFontIgnoreEmbedded);
  font->flags &= ~uint32_t(kPDFontEmbeddedYes | kPDFontEmbeddedNo);
  return old;
}

// The answer is cached in two flags. Type 3 fonts always count as embedded, and a composite font
// follows its first descendant. A simple font counts when its descriptor has any FontFile stream,
// unless embedded programs are ignored for a standard Latin font.
bool PDFontIsEmbedded(PDFont font) {
  if (font->flags & kPDFontEmbeddedYes) return true;
  if (font->flags & kPDFontEmbeddedNo) return false;
  bool embedded;
  if (font->subtype == kQKAtomType3) {
    embedded = true;
  } else if (IsCompositeSubtype(font->subtype)) {
    embedded = font->descendantCount > 0 && PDFontIsEmbedded(font->descendants[0]);
  } else {
    ObxObj descriptor = Get(font->dict, kQKAtomFontDescriptor);
    embedded = false;
    static const QKAtom kProgramKeys[] = {kQKAtomFontFile, kQKAtomFontFile2, kQKAtomFontFile3};
    for (QKAtom key : kProgramKeys)
      if (TypeOf(Get(descriptor, key)) == ObxTypeStream) embedded = true;
    if ((font->flags & kPDFontIgnoreEmbedded) && font->charSet == kPDFontStandardLatin) embedded = false;
  }
  font->flags |= embedded ? kPDFontEmbeddedYes : kPDFontEmbeddedNo;
  return embedded;
}

// A descriptor decides by flag bit 0x20. Without one, only the twelve Latin standard names count.
// A BaseFont that is not a name or string gives false.
bool PDFontIsStandardLatin(ObxObj dict) {
  ObxObj base = Get(dict, kQKAtomBaseFont);
  char name[kMaxNameLength + 2];
  if (TextOf(base, name, sizeof name) < 0) return false;
  ObxObj descriptor = Get(dict, kQKAtomFontDescriptor);
  if (TypeOf(descriptor) == ObxTypeDict) {
    ObxObj flags = Get(descriptor, kQKAtomFlags);
    return IsNumber(flags) && (IntegerOf(flags) & 0x20) != 0;
  }
  for (const char* standard : kLatinStandardFonts)
    if (strcmp(name, standard) == 0) return true;
  return false;
}

// Only the first font problem of a document is recorded. A code outside 0x30000000 to 0x3FFFFFFF
// keeps its low 16 bits under 0x20030000: 0x00050012 becomes 0x20030012.
void PDFontReportToDoc(PDFont font, QKErrorCode code) {
  PDDoc doc = font->doc;
  if (doc == nullptr || (doc->reportedErrors & kFontProblemReported)) return;
  uint32_t raw = uint32_t(code);
  if (raw < 0x30000000u || raw > 0x3FFFFFFFu) code = QKErrorCode(0x20030000u | (raw & 0xFFFF));
  PDDocRecordError(doc, code, QKAtomGetString(font->name));
  doc->reportedErrors |= kFontProblemReported;
}

// Made on first use, with a release hook set so the cache can destroy it.
PDDocEncodings* PDFontTableEncodings(PDFontCache* table) {
  if (table->encodings == nullptr) {
    table->encodings = PDDocEncodingsNew();
    table->releaseEncodings = [](void* encodings) { PDDocEncodingsDestroy(static_cast<PDDocEncodings*>(encodings)); };
  }
  return static_cast<PDDocEncodings*>(table->encodings);
}

PDFontEncodingSource PDFontEncodingSourceOf(PDFont font) {
  return PDFontEncodingSource{font->dict, Get(font->dict, kQKAtomEncoding), QKAtomGetString(font->name),
                              int16_t(font->charSet), IsCompositeSubtype(font->subtype),
                              font->encodingIndex != kPDFontNone};
}

// Gives null for a font without an encoding index; a record it returns must be released with
// PDFontEncodingRecordRelease.
PDFontEncoding* PDFontAcquireEncoding(PDFont font) {
  if (font->encodingIndex == kPDFontNone) return nullptr;
  return PDDocEncodingsAcquire(PDFontTableEncodings(font->table), font->encodingIndex, PDFontEncodingSourceOf(font));
}
