/*
 * Builds the width data the width cache keeps: a 256-entry advance table for a simple font, and W,
 * W2, DW and DW2 data for a CID font, in text-space units. PDWidthTableNew uses standard metrics
 * when the dictionary has no Widths and FromWidths otherwise. On other failures it falls back to
 * 0.5 per code overlaid with Helvetica's widths, and it reports bad widths to the document.
 * PDCIDWidthsNew scales the defaults at once but merges W and W2 into hash tables of the file's
 * raw numbers, which PDCIDWidthOf and PDCIDVerticalOf divide by 1000 on each lookup.
 */
#include "doclib/fonts/widths/width_tables.h"

#include <string.h>

#include "doclib/fonts/records/font_values.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/hash_table.h"

namespace {

// 0.5 in 16.16, the advance every code gets in the fallback table before Helvetica's widths are
// laid over it.
constexpr Fixed kHalf = 0x8000;
// CIDs are 16-bit: W groups that visit more CIDs than this (overlapping ranges over and over)
// are a bad W, not work to do.
constexpr int64_t kMaxCIDVisits = 1 << 20;

using namespace font_values;
// Thousandths of a file's number as a Fixed of text space, without overflow for any value a
// 16.16 number can hold.
Fixed Thousandth(Fixed value) { return Fixed(int64_t(value) / 1000); }

bool StandardWidths(PDFont font, PDWidthTable* table) { return PDStandardWidthTable(font, table); }

// Fills from the Widths of the dictionary; false when it gives no table. Sets `mismatch` when
// the array and FirstChar..LastChar disagree in length.
bool FromWidths(PDFont font, PDWidthTable* t, bool* mismatch) {
  ObxObj dict = font->dict;
  ObxObj widths = Get(dict, kQKAtomWidths);
  ObxObj firstObj = Get(dict, kQKAtomFirstChar), lastObj = Get(dict, kQKAtomLastChar);
  // A missing or non-integer FirstChar or LastChar counts as 0; a reversed range or one outside
  // 0..255 gives no table.
  int32_t first = TypeOf(firstObj) == ObxTypeInteger ? ObxIntegerValue(firstObj) : 0;
  int32_t last = TypeOf(lastObj) == ObxTypeInteger ? ObxIntegerValue(lastObj) : 0;
  if (TypeOf(widths) != ObxTypeArray || first < 0 || first > last || last > 255) return false;
  ObxObj missing = Get(Get(dict, kQKAtomFontDescriptor), kQKAtomMissingWidth);
  // The descriptor's MissingWidth is kept on the font and fills the codes Widths does not give.
  if (IsNumber(missing)) font->missingWidth = int16_t(IntegerOf(missing));
  // Scale: 1/1000, or for a Type 3 font its FontMatrix.
  bool type3 = font->subtype == kQKAtomType3;
  // Only Type 3 widths go through m; other fonts are scaled by Thousandth, which keeps more
  // precision than multiplying by fixedOne / 1000.
  Fixed m[6] = {fixedOne / 1000, 0, 0, fixedOne / 1000, 0, 0};
  bool diagonal = true;
  if (type3) {
    ObxObj matrix = Get(dict, kQKAtomFontMatrix);
    // Six numbers are required; otherwise pdPErrBadType3Font goes up through PDWidthTableNew to
    // its caller.
    if (TypeOf(matrix) != ObxTypeArray || ObxArrayLength(matrix) < 6) QKRaise(pdPErrBadType3Font);
    for (int32_t i = 0; i < 6; i++) {
      ObxObj v = ObxArrayGet(matrix, i);
      if (!IsNumber(v)) QKRaise(pdPErrBadType3Font);
      m[i] = FixedOf(v);
    }
    // A positive scale-only matrix lets widths be multiplied by m[0]; any other matrix transforms
    // (width, 0) and keeps the horizontal component.
    diagonal = m[0] > 0 && m[3] > 0 && m[1] == 0 && m[2] == 0 && m[4] == 0 && m[5] == 0;
  }
  FixedMatrix matrix = {m[0], m[1], m[2], m[3], m[4], m[5]};
  auto scaled = [&](Fixed width) -> Fixed {
    if (!type3) return Thousandth(width);
    if (diagonal) return FixedMul(width, m[0]);
    FixedPoint p = {width, 0}, out;
    FixedMatrixTransform(&out, &matrix, &p);
    return out.h;
  };
  // MissingWidth is an integer in glyph units, made 16.16 before the same scaling as a Widths
  // entry.
  Fixed missingAdvance = scaled(Fixed(font->missingWidth) * 65536);
  int32_t count = ObxArrayLength(widths);
  *mismatch = count != last - first + 1;
  t->first = uint16_t(first);
  t->last = uint16_t(last);
  for (int32_t c = 0; c < 256; c++) {
    int32_t i = c - first;
    ObxObj w = c >= first && c <= last && i < count ? ObxArrayGet(widths, i) : ObxNewNull();
    // Codes outside FirstChar..LastChar, past the array's end or with a non-number entry get the
    // missing advance.
    t->advances[c] = IsNumber(w) ? scaled(FixedOf(w)) : missingAdvance;
  }
  return true;
}

}  // namespace

// Answers a table in every case except the three errors it re-raises, which free the table first.
PDWidthTable* PDWidthTableNew(PDFont font) {
  auto* volatile table = static_cast<PDWidthTable*>(QKcalloc(1, sizeof(PDWidthTable)));
  if (table == nullptr) QKRaise(genErrNoMemory);
  volatile bool made = false, bad = false;
  QK_TRY
    bool hasWidths = TypeOf(font->dict) != ObxTypeNull && TypeOf(Get(font->dict, kQKAtomWidths)) != ObxTypeNull;
    // If standard metrics fail, made stays false and the fallback below applies.
    if (!hasWidths) made = StandardWidths(font, table);
    if (!made && hasWidths) {
      bool mismatch = false;
      made = FromWidths(font, table, &mismatch);
      // A table is reported as bad when FromWidths refused it or its array and range disagree in
      // length.
      bad = !made || mismatch;
    }
    if (!made) bad = true;
  QK_CATCH
    QKErrorCode code = QK_ERROR_CODE;
    // Any error other than these three is absorbed, and the fallback table is built instead.
    if (code == fileErrBytesNotReady || code == pdPErrBadType3Font || code == genErrNoMemory) {
      QKfree(table);
      QKRaise(code);
    }
    made = false;
    bad = true;
  QK_END_TRY
  if (!made) {
    table->first = 0;
    table->last = 255;
    for (Fixed& advance : table->advances) advance = kHalf;
    PDFontRec helvetica = *font;
    helvetica.name = QKAtomFromString("Helvetica");
    helvetica.dict = ObxNewNull();
    StandardWidths(&helvetica, table);
  }
  if (bad) PDFontReportToDoc(font, pdErrBadFontWidths);
  return table;
}

QKHashTable* PDFontNewCIDWidthMap(QKAtom key) {
  // Keys are 16-bit CIDs; each value holds one Fixed for W or three for W2.
  return QKHashTableNew(53, sizeof(uint16_t), key == kQKAtomW2 ? 3 * sizeof(Fixed) : sizeof(Fixed), nullptr, nullptr);
}

bool PDFontMergeCIDWidths(ObxObj dict, QKAtom key, QKHashTable* map) {
  ObxObj w = Get(dict, key);
  if (TypeOf(w) == ObxTypeNull) return false;
  if (TypeOf(w) != ObxTypeArray) QKRaise(pdErrBadFontWidths);
  int32_t per = key == kQKAtomW2 ? 3 : 1;
  int32_t n = ObxArrayLength(w);
  int64_t visits = 0;
  // Every put counts toward kMaxCIDVisits, even for an out-of-range CID; an existing CID is never
  // overwritten, so the first value read wins.
  auto put = [&](int64_t cid, const Fixed* values) {
    if (++visits > kMaxCIDVisits) QKRaise(pdErrBadFontWidths);
    if (cid < 0 || cid > 0xFFFF) return;
    uint16_t key16 = uint16_t(cid);
    if (QKHashTableGet(map, &key16) == nullptr) QKHashTablePut(map, &key16, values);
  };
  for (int32_t i = 0; i < n;) {
    ObxObj start = ObxArrayGet(w, i);
    if (!IsNumber(start) || i + 1 >= n) QKRaise(pdErrBadFontWidths);
    int64_t first = IntegerOf(start);
    ObxObj next = ObxArrayGet(w, i + 1);
    Fixed values[3];
    // Array form: [10 [500 600]] in W puts CID 10 at 500 and CID 11 at 600, then moves on by two
    // elements.
    if (TypeOf(next) == ObxTypeArray) {
      int32_t length = ObxArrayLength(next);
      if (length % per != 0) QKRaise(pdErrBadFontWidths);
      for (int32_t k = 0; k < length; k += per) {
        for (int32_t j = 0; j < per; j++) {
          ObxObj v = ObxArrayGet(next, k + j);
          if (!IsNumber(v)) QKRaise(pdErrBadFontWidths);
          values[j] = FixedOf(v);
        }
        put(first + k / per, values);
      }
      i += 2;
      continue;
    }
    // A range: first, last and the values every CID of it takes.
    if (!IsNumber(next) || i + 2 + per > n) QKRaise(pdErrBadFontWidths);
    // Range form: [1 3 250] in W gives CIDs 1 to 3 the width 250 and moves on by three elements;
    // in W2 each range needs three values after the pair.
    int64_t last = IntegerOf(next);
    for (int32_t j = 0; j < per; j++) {
      ObxObj v = ObxArrayGet(w, i + 2 + j);
      if (!IsNumber(v)) QKRaise(pdErrBadFontWidths);
      values[j] = FixedOf(v);
    }
    // Clamping bounds one range to 65536 CIDs; many overlapping ranges are bounded by the visit
    // count instead.
    if (first < 0) first = 0;
    if (last > 0xFFFF) last = 0xFFFF;
    for (int64_t cid = first; cid <= last; cid++) put(cid, values);
    i += 2 + per;
  }
  return true;
}

PDCIDWidths* PDCIDWidthsNew(PDFont font) {
  auto* volatile widths = static_cast<PDCIDWidths*>(QKcalloc(1, sizeof(PDCIDWidths)));
  if (widths == nullptr) QKRaise(genErrNoMemory);
  widths->defaultWidth = fixedOne;
  widths->defaultDisplacement = -fixedOne;
  widths->defaultOriginY = 0xE148;  // 0.88
  QK_TRY
    ObxObj dw = Get(font->dict, kQKAtomDW);
    // DW is divided by 1000 once here, unlike W values, which stay raw until lookup.
    if (IsNumber(dw)) widths->defaultWidth = Thousandth(FixedOf(dw));
    ObxObj dw2 = Get(font->dict, kQKAtomDW2);
    if (TypeOf(dw2) != ObxTypeNull) {
      if (TypeOf(dw2) != ObxTypeArray || ObxArrayLength(dw2) != 2 || !IsNumber(ObxArrayGet(dw2, 0)) ||
          !IsNumber(ObxArrayGet(dw2, 1)))
        QKRaise(pdErrBadFontWidths);
      // DW2 holds origin y first, then the displacement.
      widths->defaultOriginY = Thousandth(FixedOf(ObxArrayGet(dw2, 0)));
      widths->defaultDisplacement = Thousandth(FixedOf(ObxArrayGet(dw2, 1)));
    }
    // If the handler absorbs an error raised before the maps are made, they stay null, which the
    // lookups check for.
    widths->w = PDFontNewCIDWidthMap(kQKAtomW);
    widths->w2 = PDFontNewCIDWidthMap(kQKAtomW2);
    PDFontMergeCIDWidths(font->dict, kQKAtomW, widths->w);
    PDFontMergeCIDWidths(font->dict, kQKAtomW2, widths->w2);
  QK_CATCH
    QKErrorCode code = QK_ERROR_CODE;
    // Only out-of-data destroys the partial result; any other error keeps what was read, and every
    // one but out-of-memory is reported.
    if (code == fileErrBytesNotReady) {
      PDCIDWidthsDestroy(widths);
      QKRaise(code);
    }
    if (code != genErrNoMemory) PDFontReportToDoc(font, pdErrBadFontWidths);
  QK_END_TRY
  return widths;
}

void PDCIDWidthsDestroy(PDCIDWidths* widths) {
  if (widths == nullptr) return;
  if (widths->w != nullptr) QKHashTableDestroy(widths->w);
  if (widths->w2 != nullptr) QKHashTableDestroy(widths->w2);
  QKfree(widths);
}

Fixed PDCIDWidthOf(const PDCIDWidths* widths, uint16_t cid) {
  // A CID not in W gets DW; a found value is stored raw, so it is divided by 1000 here.
  const void* found = widths->w != nullptr ? QKHashTableGet(widths->w, &cid) : nullptr;
  if (found == nullptr) return widths->defaultWidth;
  Fixed value;
  memcpy(&value, found, sizeof value);
  return Thousandth(value);
}

void PDCIDVerticalOf(const PDCIDWidths* widths, uint16_t cid, Fixed* displacement, FixedPoint* origin) {
  const void* found = widths->w2 != nullptr ? QKHashTableGet(widths->w2, &cid) : nullptr;
  if (found == nullptr) {
    if (displacement != nullptr) *displacement = widths->defaultDisplacement;
    // Without a W2 entry the origin is half the CID's width across and DW2's y.
    if (origin != nullptr) *origin = FixedPoint{PDCIDWidthOf(widths, cid) / 2, widths->defaultOriginY};
    return;
  }
  Fixed v[3];
  // A W2 value is three Fixed: displacement, origin x, origin y.
  memcpy(v, found, sizeof v);
  if (displacement != nullptr) *displacement = Thousandth(v[0]);
  if (origin != nullptr) *origin = FixedPoint{Thousandth(v[1]), Thousandth(v[2])};
}
