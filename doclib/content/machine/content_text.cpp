// The text operators: the text state, the text-rendering matrix, string advances through the
// font's widths, and the delivery of shown strings to the text procedure and the enumeration.

#include <stdint.h>
#include <string.h>

#include "doclib/content/machine/content_machine.h"
#include "doclib/fonts/widths/width_cache.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/fixed.h"
#include "doclib/support/core/fixed_matrix.h"

namespace {

const char* NameOf(uint16_t op) { return PDContentOpAt(op)->name; }

// Reports rather than raises, so a text operator outside BT/ET still runs.
void CheckInText(PDContentMachine* m, uint16_t op) {
  if (PDContentMachineGState(m)->textDepth == 0) PDContentMachineError(m, pageErrIllegalTextOp, NameOf(op));
}

// Moves the line's start by (tx, ty) in text space, and puts the text point at that new start. Any
// advance made along the previous line is dropped.
void MoveLine(PDContentGState* g, Fixed tx, Fixed ty) {
  FixedMatrixTranslate(&g->textMatrix, tx, ty);
  g->textX = g->textMatrix.h;
  g->textY = g->textMatrix.v;
}

// Without a font table there is no font, and advances are measured without widths.
PDFont FontOf(PDContentMachine* m, const PDContentGState* g) {
  if (m->fontTable == nullptr) return nullptr;
  return PDFontCacheGetFont(m->fontTable, g->fontIndex);
}

// The count of ended clips grows by one, and the pending clip is cleared.
void EndTextClip(PDContentMachine* m) {
  PDContentGState* g = PDContentMachineGState(m);
  g->textClipsEnded++;
  g->textClipPending = 0;
}

// Sums of values from the file are kept wide and clamped to what a Fixed holds.
Fixed Clamp(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < -INT32_MAX ? -INT32_MAX : static_cast<Fixed>(v); }

// Totals are kept in 64 bits so that many widths cannot wrap before Clamp.
struct TAdvanceSum {
  int64_t total = 0;
  int32_t codes = 0;
};

// Keeps its setjmp in a frame of its own: the sums live behind the pointer, never in a register
// across it. The iterator is released when a width raises.
void SumAdvances(PDWidthEntry* entry, const uint8_t* bytes, int32_t length, TAdvanceSum* sum) {
  // A width procedure that consumes no bytes stops the loop instead of spinning. The codes counted
  // are only those that consumed bytes.
  QK_TRY
    const uint8_t* cursor = bytes;
    int32_t remaining = length;
    while (remaining > 0) {
      int32_t before = remaining;
      sum->total += entry->widths->advance(entry, &cursor, &remaining);
      if (remaining == before) break;
      sum->codes++;
    }
  QK_CATCH
    PDWidthIteratorRelease(entry);
    QK_RERAISE();
  QK_END_TRY
}

}  // namespace

// Returns the string's advance in text space before scaling by font size. This is the sum of the
// font's widths, plus charSpacing/fontSize per code, plus wordSpacing/fontSize per space byte. For
// example, with no font, "a b", Tc 1, Tw 2 and size 10: 3 codes give 0.3, one space adds 0.2, and
// the result is about 0.5. Advance later multiplies by the size.
Fixed PDContentTextAdvance(PDFont font, const uint8_t* bytes, int32_t length, Fixed charSpacing, Fixed wordSpacing,
                           Fixed fontSize) {
  TAdvanceSum sum;
  // With no font, each byte counts as one code.
  sum.codes = length;
  if (font != nullptr && length > 0) {
    PDWidthEntry* entry = PDFontAcquireWidthIterator(font);
    sum.codes = 0;
    SumAdvances(entry, bytes, length, &sum);
    PDWidthIteratorRelease(entry);
  }
  int64_t total = sum.total;
  const int32_t codes = sum.codes;
  if (fontSize != 0 && charSpacing != 0) total += int64_t(FixedDiv(charSpacing, fontSize)) * codes;
  // Word spacing applies only to single-byte codes, so a multi-byte font gets none.
  if (fontSize != 0 && wordSpacing != 0 && (font == nullptr || PDFontGetBytesPerCode(font) <= 1)) {
    Fixed step = FixedDiv(wordSpacing, fontSize);
    for (int32_t i = 0; i < length; i++)
      if (bytes[i] == ' ') total += step;
  }
  return Clamp(total);
}

// Rebuilt only when trmStale is set. The text matrix's translation is replaced by the text point,
// rise is applied along y, the x column is scaled by size times horizScale, and the y column by
// size. For example, size 12 with Tz 50 scales a by 6 and d by 12. The CTM is not applied.
void PDContentGetTextRenderMatrix(PDContentMachine* m, FixedMatrix* out) {
  PDContentGState* g = PDContentMachineGState(m);
  if (g->trmStale) {
    FixedMatrix t = g->textMatrix;
    t.h = g->textX;
    t.v = g->textY;
    if (g->rise != 0) FixedMatrixTranslate(&t, 0, g->rise);
    Fixed s = g->fontSize;
    Fixed h = g->horizScale == fixedOne ? s : FixedMul(s, g->horizScale);
    t.a = FixedMul(t.a, h);
    t.b = FixedMul(t.b, h);
    t.c = FixedMul(t.c, s);
    t.d = FixedMul(t.d, s);
    g->textRenderMatrix = t;
    g->trmStale = 0;
  }
  *out = g->textRenderMatrix;
}

void PDContentExecText(PDContentMachine* m) {
  uint16_t op;
  // The cursor is already past the 2-byte code, so the code is read back from just before it. The
  // operands then follow in the order they were compiled.
  memcpy(&op, &m->ops[m->cursor - 2], 2);
  PDContentGState* g = PDContentMachineGState(m);
  switch (op) {
    case kOpBT:
      // A BT while a clipping render mode is pending raises.
      if (g->textClipPending) QKRaise(pageErrIllegalOpInTextOutline);
      if (g->textDepth >= kContentMaxTextDepth) QKRaise(genErrListOverflow);
      g->textDepth++;
      // Each BT starts from the identity matrix at the origin.
      g->textMatrix = {fixedOne, 0, 0, fixedOne, 0, 0};
      g->textX = g->textY = 0;
      g->trmStale = 1;
      break;
    case kOpET:
      CheckInText(m, op);
      if (g->textClipPending) EndTextClip(m);
      // The guard keeps an ET outside text from taking the depth below 0 after the report.
      if (g->textDepth > 0) g->textDepth--;
      break;
    case kOpTm:
      CheckInText(m, op);
      g->textMatrix.a = PDContentRead32(m);
      g->textMatrix.b = PDContentRead32(m);
      g->textMatrix.c = PDContentRead32(m);
      g->textMatrix.d = PDContentRead32(m);
      g->textMatrix.h = g->textX = PDContentRead32(m);
      g->textMatrix.v = g->textY = PDContentRead32(m);
      g->trmStale = 1;
      break;
    case kOpTd: case kOpTD: {
      CheckInText(m, op);
      Fixed tx = PDContentRead32(m);
      Fixed ty = PDContentRead32(m);
      MoveLine(g, tx, ty);
      // leading is kept as the signed vertical move that T* makes. TD 0 -14 stores -14, and so
      // does TL 14 below.
      if (op == kOpTD) g->leading = ty;
      g->trmStale = 1;
      break;
    }
    case kOpTStar:
      CheckInText(m, op);
      MoveLine(g, 0, g->leading);
      g->trmStale = 1;
      break;
    // Negates the TL value, so that T* can add leading as it stands.
    case kOpTL: g->leading = static_cast<Fixed>(-static_cast<int64_t>(PDContentRead32(m)) & 0xFFFFFFFF); break;
    case kOpTc: g->charSpacing = PDContentRead32(m); break;
    case kOpTw: g->wordSpacing = PDContentRead32(m); break;
    case kOpTs: g->rise = PDContentRead32(m), g->trmStale = 1; break;
    // Tz is a percentage. For example, Tz 50 gives FixedDiv(50.0, 100.0) = 0.5.
    case kOpTz: g->horizScale = FixedDiv(PDContentRead32(m), 100 * fixedOne), g->trmStale = 1; break;
    case kOpTr: {
      uint16_t mode = PDContentRead16(m);
      // Modes 4 to 7 add the text to the clip. When drawing is reported, a mode change ends a clip
      // that was already pending.
      if ((m->report & kReportDraw) && g->textClipPending) EndTextClip(m);
      g->renderMode = mode;
      if (mode >= 4) g->textClipPending = 1;
      break;
    }
    case kOpTf: {
      QKAtom name = PDContentRead16(m);
      g->fontSize = PDContentRead32(m);
      // Font names are resolved once per machine, through PDContentMachineGetFontIndex.
      g->fontIndex = PDContentMachineGetFontIndex(m, name);
      g->trmStale = 1;
      break;
    }
    case kOpd0: case kOpd1: {
      Fixed values[6];
      int count = op == kOpd0 ? 2 : 6;
      for (int i = 0; i < count; i++) values[i] = PDContentRead32(m);
      // Glyph widths from d0 and d1 go only to the enumeration, as kinds 8 and 9. Only 2 or 6 of
      // the values are filled.
      if (m->report & kReportEnum) m->enumProc(m, op == kOpd0 ? 8 : 9, 0, values, m->clientData);
      break;
    }
  }
}

// Looks first in the names already resolved. Otherwise it loads the Font resource, ignoring load
// errors other than memory. A name that gives no font is reported, and Helvetica is built from a
// null object in its place. The result, substitute included, is remembered under the name, so each
// missing font is reported once.
uint16_t PDContentMachineGetFontIndex(PDContentMachine* m, QKAtom name) {
  if (m->fontTable == nullptr) return kPDFontNone;
  for (const auto& known : m->fontNames)
    if (known.first == name) return known.second;
  ObxObj dict = PDContentResource(m, "Font", name);
  uint16_t index = kPDFontNone;
  if (ObxObjGetType(dict) == ObxTypeDict) {
    QK_TRY
      index = PDFontFromObxObj(m->fontTable, dict, nullptr);
    QK_CATCH
      if (QK_ERROR_CODE == genErrNoMemory) QK_RERAISE();
    QK_END_TRY
  }
  if (index == kPDFontNone) {
    PDContentMachineError(m, pageErrFontNotInResDict, QKAtomGetString(name));
    index = PDFontFromObxObj(m->fontTable, ObxNewNull(), "Helvetica");
  }
  m->fontNames.push_back({name, index});
  return index;
}

namespace {

// Moves the text point (not the line's start, which Td and T* move from) by a text-space
// distance along the writing direction.
void Advance(PDContentGState* g, PDFont font, Fixed distance) {
  // In vertical writing mode the move is along y and horizScale is not applied. Otherwise it is
  // along x. For example, an advance of 0.5 at size 10 with Tz 100 and an identity matrix adds 5
  // to textX.
  bool vertical = font != nullptr && PDFontGetWMode(font) == 1;
  Fixed scaled = FixedMul(distance, g->fontSize);
  if (!vertical) scaled = FixedMul(scaled, g->horizScale);
  FixedPoint step{vertical ? 0 : scaled, vertical ? scaled : 0}, moved;
  FixedMatrixDTransform(&moved, &g->textMatrix, &step);
  g->textX = FixedWrapAdd(g->textX, moved.h);
  g->textY = FixedWrapAdd(g->textY, moved.v);
  g->trmStale = 1;
}

// A TJ number in thousandths of text space, against the writing direction.
Fixed Across(Fixed thousandths) { return static_cast<Fixed>(-static_cast<int64_t>(thousandths) / 1000); }

}  // namespace

namespace {

// A string's advance; a font whose widths cannot be had is reported and measured without them,
// as its text is still worth delivering.
Fixed ShownAdvance(PDContentMachine* m, PDFont font, const uint8_t* bytes, uint16_t length) {
  // advance and failed are volatile because they are set inside QK_TRY and read after it. A width
  // failure other than memory is reported, and the string is measured again with spacing alone.
  PDContentGState* g = PDContentMachineGState(m);
  volatile Fixed advance = 0;
  volatile QKErrorCode failed = 0;
  QK_TRY
    advance = PDContentTextAdvance(font, bytes, length, g->charSpacing, g->wordSpacing, g->fontSize);
  QK_CATCH
    failed = QK_ERROR_CODE;
  QK_END_TRY
  if (failed == 0) return advance;
  if (failed == genErrNoMemory) QKRaise(failed);
  PDContentMachineError(m, failed, nullptr);
  return PDContentTextAdvance(nullptr, bytes, length, g->charSpacing, g->wordSpacing, g->fontSize);
}

}  // namespace

// For ", the word and then the character spacing precede the run's offset, as
// PDContentCompileShowText wrote them. ' and " first move to the next line by the leading.
void PDContentExecShow(PDContentMachine* m) {
  uint16_t op;
  memcpy(&op, &m->ops[m->cursor - 2], 2);
  PDContentGState* g = PDContentMachineGState(m);
  if (op == kOpDoubleQuote) {
    g->wordSpacing = PDContentRead32(m);
    g->charSpacing = PDContentRead32(m);
  }
  uint32_t offset = static_cast<uint32_t>(PDContentRead32(m));
  PDTextRun* run = reinterpret_cast<PDTextRun*>(&m->records[offset]);
  if (op == kOpQuote || op == kOpDoubleQuote) MoveLine(g, 0, g->leading), g->trmStale = 1;
  // With a font table present, showing text before any Tf raises.
  if (g->fontIndex == kPDFontNone && m->fontTable != nullptr) QKRaise(pageErrFontNotSet);
  CheckInText(m, op);
  PDFont font = FontOf(m, g);
  FixedMatrix trm;
  PDContentGetTextRenderMatrix(m, &trm);
  // Each execution records where the run starts, from the text-rendering matrix's translation.
  run->start = {trm.h, trm.v};
  if (op != kOpTJ) {
    uint16_t length;
    const uint8_t* bytes = PDContentString(m, run->string, &length);
    run->advance = ShownAdvance(m, font, bytes, length);
    // A client procedure returning 0 sets clientStopped, but this string is still measured and
    // advanced.
    if ((m->report & kReportEnum) && m->enumProc(m, 1, offset, nullptr, m->clientData) == 0) m->clientStopped = 1;
    if (m->report & kReportText) {
      PDTextRunInfo info{font, 0, run, bytes, length, 0, {0, 0}};
      if (m->textProc(m, &info, m->clientData) == 0) m->clientStopped = 1;
    }
    Advance(g, font, run->advance);
    m->textBytes += length;
    return;
  }
  // A TJ array: strings and adjustments in turn, each string at the running point.
  uint16_t count;
  // The run's string field is the offset of the array record written by PDContentCompileArrayEnd.
  memcpy(&count, &m->records[run->string], 2);
  if ((m->report & kReportEnum) && m->enumProc(m, 2, offset, nullptr, m->clientData) == 0) m->clientStopped = 1;
  FixedPoint origin{g->textMatrix.h, g->textMatrix.v};
  bool seenString = false;
  uint16_t index = 0;
  int64_t total = 0;
  for (uint16_t i = 0; i < count; i++) {
    PDContentOperand e;
    memcpy(&e, &m->records[run->string + 4 + i * sizeof(PDContentOperand)], sizeof e);
    // Adjustments move the point only after the first non-empty string. Those before it are
    // skipped. An adjustment of -250 moves forward by 0.25 times the size.
    if (e.kind == kOperandReal) {
      Fixed a = Across(e.value);
      if (seenString) Advance(g, font, a), total += a;
      continue;
    }
    if (e.kind != kOperandString) QKRaise(pageErrBadTypeInXTextArray);
    uint16_t length;
    const uint8_t* bytes = PDContentString(m, static_cast<uint32_t>(e.value), &length);
    // An empty string is skipped and does not count as the first string.
    if (length == 0) continue;
    seenString = true;
    PDContentGetTextRenderMatrix(m, &trm);
    Fixed w = ShownAdvance(m, font, bytes, length);
    // index is this string's byte offset within the whole array's text. The point is given
    // relative to the run's start.
    if ((m->report & kReportText) && !m->clientStopped) {
      // The offset in text-matrix space from the run's start.
      PDTextRunInfo info{font, 1, run, bytes, length, index, {Clamp(int64_t(trm.h) - run->start.h), Clamp(int64_t(trm.v) - run->start.v)}};
      if (m->textProc(m, &info, m->clientData) == 0) m->clientStopped = 1;
    }
    Advance(g, font, w);
    total += w;
    // The combined length of the strings must fit the 16-bit index.
    if (index + length > 0xFFFF) QKRaise(genErrListOverflow);
    index = static_cast<uint16_t>(index + length);
  }
  (void)origin;
  // The run's advance includes the strings and the adjustments that followed the first string.
  run->advance = Clamp(total);
  m->textBytes += index;
}
