/*
 * Turns font metrics from two sources into the 52-byte PDFontMetrics record and repairs them. One
 * source is a FontDescriptor dictionary, together with each dictionary of its FD sub-dictionary,
 * kept in a hash table keyed by name atom. The other is the binary resource of a standard font,
 * found by name or alias. PDFontMetricsHolderBuild chooses through Own: a dictionary descriptor
 * goes through ReadDescriptor and Repair; otherwise the name goes through FindStdResource,
 * StdFontDataLoad, FromBytes and StdFontDataMetrics before Repair. A failure other than
 * fileErrBytesNotReady is answered with Helvetica's repaired resource metrics, and metrics can
 * also be written back into a font's descriptor as integers.
 */
#include "doclib/fonts/metrics/font_metrics.h"

#include <math.h>
#include <string.h>

#include <utility>

#include "doclib/include/qk_error_codes.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/resources/font_data.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/hash_table.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/resources.h"

namespace {

// Resource number of kStdNames row 0; row i is resource 6 + i, so Courier is 6 and ZapfDingbats
// 19.
constexpr int32_t kFirstStdResource = 6;
// Size of a resource's head: flags at 64 (4 bytes), box at 68, eleven shorts at 76, firstCode at
// 98, entry count at 100 and format at 102, all little-endian; entries start right after it.
constexpr int32_t kHeadBytes = 104;
constexpr uint16_t kFDBuckets = 11;

// Rows of the standard-font name table: the 14 fonts (resources 6 to 19 in this order), then the
// Windows names of the Latin families, regular, italic, bold and bold italic.
const char* const kStdNames[] = {"Courier",     "Courier-Oblique",   "Courier-Bold",   "Courier-BoldOblique",
                                 "Helvetica",   "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique",
                                 "Times-Roman", "Times-Italic",      "Times-Bold",     "Times-BoldItalic",
                                 "Symbol",      "ZapfDingbats"};
// 14 rows; kLatinCount takes the first 12, leaving Symbol and ZapfDingbats out.
constexpr int32_t kStdCount = sizeof kStdNames / sizeof kStdNames[0];
constexpr int32_t kLatinCount = 12;
// Family f lines up with the 4-row group starting at row 4 * f, and style s with the row inside
// that group, as PDFontFindStdResource computes.
const char* const kAliasFamilies[] = {"CourierNew", "Arial", "TimesNewRoman"};
const char* const kAliasStyles[] = {"", ",Italic", ",Bold", ",BoldItalic"};

// Little-endian 16-bit reads from resource bytes; the caller ensures both bytes lie inside the
// data.
int16_t S16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Scales a whole number of thousandths by fixedOne, so resource values from S16 become Fixed
// values still counted in thousandths.
Fixed Thousandths(int32_t v) { return static_cast<Fixed>(v * fixedOne); }

// Accepts integer and Fixed objects only, converting Fixed from 16.16 to double; any other type,
// an absent key included, returns false and leaves *value untouched, which callers rely on to keep
// their preset 0.
bool Number(ObxObj o, double* value) {
  switch (ObxObjGetType(o)) {
    case ObxTypeInteger:
      *value = ObxIntegerValue(o);
      return true;
    case ObxTypeFixed:
      *value = ObxFixedValue(o) / 65536.0;
      return true;
    default:
      return false;
  }
}

// Saturates to the int16 range before rounding, so 99999 becomes 32767 and 12.5 rounds to 13; the
// repair then judges the clamped value.
int16_t Clamp16(double v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int16_t>(lround(v));
}

// Clamps to the int16 range, then scales to 16.16 with rounding: 900 becomes 900 * 65536.
Fixed ClampFixed(double v) {
  if (v > 32767) v = 32767;
  if (v < -32768) v = -32768;
  return static_cast<Fixed>(lround(v * 65536.0));
}

// Reads key into *out when present (or, with always, as 0 when absent).
void Short(ObxObj dict, QKAtom key, int16_t* out, bool always) {
  // Starts at 0 so that, with always set, an absent or non-numeric key writes 0.
  double v = 0;
  if (Number(ObxDictGet(dict, key), &v) || always) *out = Clamp16(v);
}

// Context handed through ObxObjEnum to ReadFDEntry: the holder whose FD table is filled, the
// caller's report bits to OR into, and whether each entry gets a cidAscent.
struct FDWalk {
  PDFontMetricsHolder* holder;
  uint32_t* reports;
  bool cidFontType2;
};

// Called for each FD entry; keys that are not names and values that are not dictionaries are
// skipped. Each accepted entry starts from a zeroed record and reads only the keys it has, so
// nothing comes from the default metrics, and then gets its own repair. Returns 1 for skipped and
// stored entries alike.
QKBool ReadFDEntry(ObxObj key, ObxObj value, void* client) {
  auto* walk = static_cast<FDWalk*>(client);
  if (ObxObjGetType(key) != ObxTypeName || ObxObjGetType(value) != ObxTypeDict) return 1;
  // The table is made on the first accepted entry only, so a holder whose FD has no dictionary
  // entries keeps fdTable null and PDFontMetricsHolderFD returns null.
  if (walk->holder->fdTable == nullptr)
    walk->holder->fdTable = QKHashTableNew(kFDBuckets, sizeof(QKAtom), sizeof(PDFontMetrics), nullptr, nullptr);
  PDFontMetrics m{};
  PDFontMetricsReadDescriptor(value, &m, false);
  *walk->reports |= PDFontMetricsRepair(&m, walk->cidFontType2);
  QKAtom atom = ObxNameValue(key);
  QKHashTablePut(walk->holder->fdTable, &atom, &m);
  return 1;
}

}  // namespace

// Order matters: range checks first reset bad values to 0, and the defaults below fill those
// zeros. Example: Ascent 99999 is clamped on reading to 32767, reset to 0 here, then given 1000;
// Descent 2000 leaves [-4000, 1000] and becomes -4000.
uint32_t PDFontMetricsRepair(PDFontMetrics* m, bool cidFontType2) {
  uint32_t reports = 0;
  auto within = [](int16_t v, int32_t low, int32_t high) { return v >= low && v <= high; };
  int16_t* heights[] = {&m->stemV, &m->stemH, &m->capHeight, &m->xHeight, &m->ascent};
  for (int16_t* v : heights)
    if (!within(*v, 0, 4000)) *v = 0;
  if (!within(m->descent, -4000, 1000)) m->descent = -4000;
  if (!within(m->leading, 0, 2000)) m->leading = 0;
  // Neither Symbolic (0x4) nor Nonsymbolic (0x20) is set: flags become 0x22, which sets
  // Nonsymbolic and 0x2, and the repair is reported.
  if ((m->flags & (0x4 | 0x20)) == 0) {
    m->flags = 0x22;
    reports |= kPDMetricsBadFlags;
  }
  // An all-zero box counts as missing and is replaced silently; only an inverted box, where left
  // >= right or bottom >= top, is reported. A FontBBox [1 2] reads as left 1, bottom 2, right 0,
  // top 0, and so is inverted.
  bool empty = m->left == 0 && m->top == 0 && m->right == 0 && m->bottom == 0;
  bool inverted = m->left >= m->right || m->bottom >= m->top;
  if (empty || inverted) {
    m->left = Thousandths(-500);
    m->top = Thousandths(1500);
    m->right = Thousandths(1500);
    m->bottom = Thousandths(-800);
    // Ascent and descent get defaults here only when the box is replaced; otherwise a zero descent
    // stays 0.
    if (m->ascent == 0) m->ascent = 1000;
    if (m->descent == 0) m->descent = -800;
    if (!empty) reports |= kPDMetricsBadBBox;
  }
  // These defaults apply whatever happened to the box, so a value zeroed by the range check ends
  // here: StemV 5000 becomes 100.
  if (m->stemV <= 0) m->stemV = 100;
  if (m->ascent <= 0) m->ascent = 1000;
  if (m->capHeight == 0) m->capHeight = 900;
  // Any slant sets the Italic flag: Flags 32 with ItalicAngle -12 gives 0x60. An upright font's
  // flag is never cleared here.
  if (m->italicAngle != 0) m->flags |= 0x40;
  // Ascent 880 and descent -120 give 880 - round(0.88 * 1000) = 0.
  if (cidFontType2) m->cidAscent = static_cast<int16_t>(m->ascent - lround(0.88 * (m->ascent - m->descent)));
  return reports;
}

// Fills only what it reads; a non-dictionary descriptor leaves *m untouched. Flags is truncated to
// int32. The box follows FontBBox's order (left, bottom, right, top), with missing or non-numeric
// elements read as 0, and with allKeys an absent box writes four zeros.
void PDFontMetricsReadDescriptor(ObxObj fd, PDFontMetrics* m, bool allKeys) {
  if (ObxObjGetType(fd) != ObxTypeDict) return;
  double v = 0;
  if (Number(ObxDictGet(fd, kQKAtomFlags), &v))
    m->flags = static_cast<int32_t>(v);
  else if (allKeys)
    m->flags = 0;
  ObxObj box = ObxDictGet(fd, kQKAtomFontBBox);
  if (ObxObjGetType(box) == ObxTypeArray || allKeys) {
    double c[4] = {0, 0, 0, 0};
    bool isArray = ObxObjGetType(box) == ObxTypeArray;
    // Reads at most four elements and no further than the array's length, so a short array leaves
    // the rest at 0.
    for (int32_t i = 0; i < 4 && isArray && i < ObxArrayLength(box); i++)
      if (!Number(ObxArrayGet(box, i), &c[i])) c[i] = 0;
    m->left = ClampFixed(c[0]);
    m->bottom = ClampFixed(c[1]);
    m->right = ClampFixed(c[2]);
    m->top = ClampFixed(c[3]);
  }
  Short(fd, kQKAtomStemV, &m->stemV, allKeys);
  Short(fd, kQKAtomCapHeight, &m->capHeight, allKeys);
  Short(fd, kQKAtomAscent, &m->ascent, allKeys);
  Short(fd, kQKAtomDescent, &m->descent, allKeys);
  Short(fd, kQKAtomItalicAngle, &m->italicAngle, allKeys);
  Short(fd, kQKAtomMissingWidth, &m->missingWidth, false);
  Short(fd, kQKAtomStemH, &m->stemH, false);
  Short(fd, kQKAtomXHeight, &m->xHeight, false);
  Short(fd, kQKAtomLeading, &m->leading, false);
  Short(fd, kQKAtomMaxWidth, &m->maxWidth, false);
  Short(fd, kQKAtomAvgWidth, &m->avgWidth, false);
  ObxObj style = ObxDictGet(fd, kQKAtomStyle);
  if (ObxObjGetType(style) == ObxTypeDict) {
    ObxObj panose = ObxDictGet(style, kQKAtomPanose);
    int32_t n = 0;
    const uint8_t* bytes = ObxObjGetType(panose) == ObxTypeString ? ObxStringValue(panose, &n) : nullptr;
    // Panose needs at least six bytes; only the first six are copied, since the record holds six.
    if (bytes != nullptr && n > 5) memcpy(m->panose, bytes, sizeof m->panose);
  }
}

// calloc zeroes the holder, so useCount starts at 0, fdTable starts null for ReadFDEntry's lazy
// creation, and keys that are not read stay 0.
PDFontMetricsHolder* PDFontMetricsHolderFromDescriptor(ObxObj fd, bool cidFontType2, uint32_t* reports) {
  uint32_t found = 0;
  auto* holder = static_cast<PDFontMetricsHolder*>(QKcallocOrRaise(1, sizeof(PDFontMetricsHolder)));
  QK_TRY
    PDFontMetricsReadDescriptor(fd, &holder->metrics, true);
    found |= PDFontMetricsRepair(&holder->metrics, cidFontType2);
    ObxObj table = ObxDictGet(fd, kQKAtomFD);
    if (ObxObjGetType(table) == ObxTypeDict) {
      // The FD entries' repair bits are ORed into the same found as those of the default metrics.
      FDWalk walk{holder, &found, cidFontType2};
      ObxObjEnum(table, ReadFDEntry, &walk);
    }
  // Any raise, from reading or from the FD walk, frees the holder with whatever FD table exists
  // and raises again; *reports is written only on success.
  QK_CATCH
    PDFontMetricsHolderFree(holder);
    QK_RERAISE();
  QK_END_TRY
  if (reports != nullptr) *reports = found;
  return holder;
}

void PDFontMetricsHolderFree(PDFontMetricsHolder* holder) {
  if (holder == nullptr) return;
  if (holder->fdTable != nullptr) QKHashTableDestroy(holder->fdTable);
  QKfree(holder);
}

// The uint16 atom is widened into a QKAtom because the table's keys are sizeof(QKAtom) bytes long.
const PDFontMetrics* PDFontMetricsHolderFD(const PDFontMetricsHolder* holder, uint16_t keyAtom) {
  if (holder == nullptr || holder->fdTable == nullptr) return nullptr;
  QKAtom key = keyAtom;
  return static_cast<const PDFontMetrics*>(QKHashTableGet(holder->fdTable, &key));
}

// Wraps modulo 65536; a null or empty name hashes to 0. "AB" gives 65 * 3 + 66 = 261.
uint16_t PDFontNameHash(const char* name) {
  uint16_t h = 0;
  for (const char* p = name; p != nullptr && *p != '\0'; p++)
    h = static_cast<uint16_t>(h * 3 + static_cast<uint8_t>(*p));
  return h;
}

// Exact names first, then aliases: the family must be a prefix and the rest must equal a style
// suffix exactly. "Arial,Bold" matches family 1 with style 2, giving 6 + 4 + 2 = 12, the
// Helvetica-Bold row; "ArialMT" passes the prefix but has no style, so it gets -1.
int32_t PDFontFindStdResource(const char* name) {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < kStdCount; i++)
    if (strcmp(name, kStdNames[i]) == 0) return kFirstStdResource + i;
  for (int32_t family = 0; family < 3; family++) {
    size_t n = strlen(kAliasFamilies[family]);
    if (strncmp(name, kAliasFamilies[family], n) != 0) continue;
    // Courier, Helvetica and Times in the order of the 14: the aliases' families in theirs.
    for (int32_t style = 0; style < 4; style++)
      if (strcmp(name + n, kAliasStyles[style]) == 0) return kFirstStdResource + 4 * family + style;
  }
  return -1;
}

bool PDFontIsStdLatinName(const char* name) {
  for (int32_t i = 0; name != nullptr && i < kLatinCount; i++)
    if (strcmp(name, kStdNames[i]) == 0) return true;
  return false;
}

// The loaded bytes pass to PDStdFontDataFromBytes, which owns them from then on and frees them if
// it refuses them.
PDStdFontData* PDStdFontDataLoad(int32_t resource) {
  PDFontResourcesLink();
  int32_t length = 0;
  char* bytes = QKLoadResource(resource, &length);
  return PDStdFontDataFromBytes(reinterpret_cast<uint8_t*>(bytes), length);
}

// Checks the head, a lower bound of 4 bytes per entry, a known format and, for format 1, that each
// entry's 6-byte start and even-padded name end inside the data; readers then step through entries
// without further bounds checks. A count of 65535 needs 262140 bytes, which the multiplication
// reaches without overflow.
PDStdFontData* PDStdFontDataFromBytes(uint8_t* bytes, int32_t length) {
  uint8_t* p = bytes;
  bool ok = p != nullptr && length >= kHeadBytes;
  int32_t count = ok ? U16(p + 100) : 0;
  int32_t format = ok ? U16(p + 102) : 0;
  ok = ok && length - kHeadBytes >= 4 * count && (format == 0 || format == 1);
  // Named entries carry their names: each must end inside the resource.
  for (int32_t i = 0, at = kHeadBytes; ok && format == 1 && i < count; i++) {
    if (at + 6 > length) {
      ok = false;
      break;
    }
    int32_t n = U16(p + at + 4);
    // A name is padded to an even length: n = 5 advances 6 + 5 + 1 = 12 bytes.
    at += 6 + n + (n & 1);
    ok = at <= length;
  }
  // Ownership of bytes passed in, so they are freed here before raising.
  if (!ok) {
    QKfree(bytes);
    QKRaise(pdErrBadResMetrics);
  }
  auto* data = static_cast<PDStdFontData*>(QKmalloc(sizeof(PDStdFontData)));
  if (data == nullptr) {
    QKfree(bytes);
    QKRaise(genErrNoMemory);
  }
  *data = PDStdFontData{p, length, U16(p + 98), count, format};
  return data;
}

void PDStdFontDataFree(PDStdFontData* data) {
  if (data == nullptr) return;
  QKfree(data->data);
  QKfree(data);
}

// Expects data from PDStdFontDataFromBytes, whose head is at least 104 bytes. The record is zeroed
// first, so panose, cidAscent and reserved are 0. The resource's box order is left, top, right,
// bottom, unlike FontBBox.
void PDStdFontDataMetrics(const PDStdFontData* data, PDFontMetrics* m) {
  const uint8_t* p = data->data;
  *m = PDFontMetrics{};
  m->flags = static_cast<int32_t>(p[64] | p[65] << 8 | p[66] << 16 | uint32_t(p[67]) << 24);
  m->left = Thousandths(S16(p + 68));
  m->top = Thousandths(S16(p + 70));
  m->right = Thousandths(S16(p + 72));
  m->bottom = Thousandths(S16(p + 74));
  // Order of the eleven shorts at offsets 76 to 96; changing it reads the wrong fields.
  int16_t* values[] = {&m->missingWidth, &m->stemV,   &m->stemH,    &m->capHeight, &m->xHeight,    &m->ascent,
                       &m->descent,      &m->leading, &m->maxWidth, &m->avgWidth,  &m->italicAngle};
  for (int32_t i = 0; i < 11; i++) *values[i] = S16(p + 76 + 2 * i);
}

int32_t PDStdFontDataWidth(const PDStdFontData* data, const char* glyphName) {
  if (data == nullptr || glyphName == nullptr || data->count == 0) return -1;
  const uint8_t* p = data->data;
  // Only the low byte is needed for FixedPitch (bit 0): such a font answers any name with its
  // first entry's width, an unknown name included.
  int32_t flags = p[64];
  if ((flags & 0x1) != 0) return S16(p + kHeadBytes + 2);
  uint16_t hash = PDFontNameHash(glyphName);
  size_t length = strlen(glyphName);
  for (int32_t i = 0, at = kHeadBytes; i < data->count; i++) {
    bool match = U16(p + at) == hash;
    int32_t width = S16(p + at + 2);
    // Format 0 goes by the hash alone: a different name with the same hash gets the first matching
    // entry's width.
    if (data->format == 0) {
      if (match) return width;
      at += 4;
      continue;
    }
    int32_t n = U16(p + at + 4);
    // Format 1 needs hash, length and bytes to agree; the step below is the one FromBytes
    // validated.
    if (match && size_t(n) == length && memcmp(p + at + 6, glyphName, length) == 0) return width;
    at += 6 + n + (n & 1);
  }
  return -1;
}

// An unknown name returns null without touching resources; otherwise the metrics are copied
// unrepaired into a zeroed holder (useCount 0, no FD table), and the resource is freed at once.
PDFontMetricsHolder* PDFontLoadStdMetrics(const char* name) {
  int32_t resource = PDFontFindStdResource(name);
  if (resource < 0) return nullptr;
  PDStdFontData* data = PDStdFontDataLoad(resource);
  auto* holder = static_cast<PDFontMetricsHolder*>(QKcalloc(1, sizeof(PDFontMetricsHolder)));
  if (holder == nullptr) {
    PDStdFontDataFree(data);
    QKRaise(genErrNoMemory);
  }
  PDStdFontDataMetrics(data, &holder->metrics);
  PDStdFontDataFree(data);
  return holder;
}

namespace {

// Helvetica's metrics, repaired, when a font's own cannot be had.
PDFontMetricsHolder* Fallback(uint32_t* reports) {
  // Any raise from loading is swallowed and gives null, which the caller turns into pdErrBadFont.
  QK_TRY
    PDFontMetricsHolder* holder = PDFontLoadStdMetrics("Helvetica");
    if (holder != nullptr) *reports |= PDFontMetricsRepair(&holder->metrics, false);
    QK_TRY_RETURN(holder);
  QK_CATCH
  QK_END_TRY
  return nullptr;
}

// A dictionary descriptor wins over the name; without one, an unknown name raises pdErrBadFont,
// which PDFontMetricsHolderBuild catches and answers with Helvetica. With a null descriptor,
// "NoSuchFont" or a null name ends with Helvetica's metrics.
PDFontMetricsHolder* Own(ObxObj descriptor, const char* name, bool cidFontType2, uint32_t* reports) {
  if (ObxObjGetType(descriptor) == ObxTypeDict)
    return PDFontMetricsHolderFromDescriptor(descriptor, cidFontType2, reports);
  PDFontMetricsHolder* holder = PDFontLoadStdMetrics(name);
  if (holder == nullptr) QKRaise(pdErrBadFont);
  *reports |= PDFontMetricsRepair(&holder->metrics, cidFontType2);
  return holder;
}

}  // namespace

PDFontMetricsHolder* PDFontMetricsHolderBuild(ObxObj descriptor, const char* name, bool cidFontType2,
                                              uint32_t* reports) {
  uint32_t found = 0;
  QKErrorCode failure = 0;
  QK_TRY
    PDFontMetricsHolder* holder = Own(descriptor, name, cidFontType2, &found);
    if (reports != nullptr) *reports = found;
    QK_TRY_RETURN(holder);
  QK_CATCH
    failure = QK_ERROR_CODE;
  QK_END_TRY
  if (failure == fileErrBytesNotReady) QKRaise(failure);
  uint32_t fallback = 0;
  PDFontMetricsHolder* holder = Fallback(&fallback);
  if (holder == nullptr) QKRaise(pdErrBadFont);
  // On fallback, *reports carries only the fallback repair's bits; the failed attempt never wrote
  // its own.
  if (reports != nullptr) *reports = fallback;
  return holder;
}

// Only the first 52 bytes are copied, into a local, so the buffer needs no alignment; the box,
// panose and cidAscent are not written.
void PDFontMetricsWriteDescriptor(ObxObj font, const void* buffer, int32_t size) {
  if (buffer == nullptr || size < int32_t(sizeof(PDFontMetrics)) || ObxObjGetType(font) != ObxTypeDict)
    QKRaise(genErrBadParm);
  ObxObj subtype = ObxDictGet(font, kQKAtomSubtype);
  if (ObxObjGetType(subtype) == ObxTypeName && ObxNameValue(subtype) == kQKAtomType3) QKRaise(genErrBadParm);
  PDFontMetrics m;
  memcpy(&m, buffer, sizeof m);
  ObxObj fd = ObxDictGet(font, kQKAtomFontDescriptor);
  ObxDoc* doc = ObxObjGetDoc(font);
  if (ObxObjGetType(fd) != ObxTypeDict) {
    // A font without a dictionary descriptor gets a new one with Type FontDescriptor, stored in
    // the font before the values go into it.
    fd = ObxNewDict(doc, 1, 13);
    ObxDictPut(fd, kQKAtomType, ObxNewName(doc, 0, kQKAtomFontDescriptor));
    ObxDictPut(font, kQKAtomFontDescriptor, fd);
  }
  const std::pair<QKAtom, int32_t> values[] = {
      {kQKAtomAscent, m.ascent},
      {kQKAtomCapHeight, m.capHeight},
      {kQKAtomDescent, m.descent},
      {kQKAtomFlags, m.flags},
      {kQKAtomItalicAngle, m.italicAngle},
      {kQKAtomStemV, m.stemV},
      {kQKAtomAvgWidth, m.avgWidth},
      {kQKAtomLeading, m.leading},
      {kQKAtomMaxWidth, m.maxWidth},
      {kQKAtomMissingWidth, m.missingWidth},
      {kQKAtomStemH, m.stemH},
      {kQKAtomXHeight, m.xHeight},
  };
  // Every value is written as an integer through ObxNewInteger, with the int16 fields widened to
  // int32.
  for (const auto& [key, value] : values) ObxDictPut(fd, key, ObxNewInteger(doc, 0, value));
}
