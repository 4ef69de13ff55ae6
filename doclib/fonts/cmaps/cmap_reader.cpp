/*
 * Reads a CMap program from a stream into a CMapBuilder and returns the mapper the builder makes.
 * PDCMapRead limits how deeply reads may nest, runs ReadProgram under a handler, and always
 * destroys the builder before returning or raising. ReadProgram walks the tokens, remembering the
 * latest integer as the count of the next section or the operand of usefont, and the latest other
 * name as the operand of usecmap. Each section keyword hands off to ReadSection, which reads that
 * many entries in the shape kSections gives and adds each one to the builder.
 */
#include <string.h>

#include "doclib/fonts/cmaps/cmap_builder.h"
#include "doclib/fonts/cmaps/named_cmaps.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/support/objects/lexer.h"

namespace {

// A CMap that uses itself, or a chain of usecmap deeper than this, is refused rather than read
// without end.
constexpr int32_t kMaxUseDepth = 8;
// PDCMapRead calls under way; raised before a read and lowered after it, whether the read raised
// or not.
int32_t gReadDepth;

// Raising at the end of the stream is what stops every reading loop, including ReadProgram's
// endless one when no endcmap comes.
void Next(QKStm* stm, ObxToken* t) {
  ObxReadToken(nullptr, stm, true, t, nullptr);
  if (t->kind == kTokenEnd) QKRaise(pdErrBadCMap);
}

// A code string of 1 to 4 bytes: its value and length.
uint32_t Code(QKStm* stm, ObxToken* t, int32_t* length) {
  Next(stm, t);
  if (t->kind != kTokenString || t->length < 1 || t->length > 4) QKRaise(pdErrBadCMap);
  uint32_t value = 0;
  // Big-endian, so the string <01 02> gives 0x0102 with length 2.
  for (int32_t i = 0; i < t->length; i++) value = value << 8 | static_cast<uint8_t>(t->text[i]);
  *length = t->length;
  return value;
}

uint32_t Cid(QKStm* stm, ObxToken* t) {
  Next(stm, t);
  if (t->kind != kTokenInteger || t->value < 0) QKRaise(pdErrBadCMap);
  return uint32_t(t->value);
}

struct Section {
  const char* begin;
  const char* end;
  int32_t sources;  // code strings before the destination: 1 for chars, 2 for ranges
  uint16_t kind;
};

const Section kSections[] = {
    {"begincodespacerange", "endcodespacerange", 2, kDecodeCodespace},
    {"beginbfchar", "endbfchar", 1, kDecodeBytes},
    {"beginbfrange", "endbfrange", 2, kDecodeBytes},
    {"begincidchar", "endcidchar", 1, kDecodeCID},
    {"begincidrange", "endcidrange", 2, kDecodeCID},
    {"beginnotdefchar", "endnotdefchar", 1, kDecodeNotdefCID},
    {"beginnotdefrange", "endnotdefrange", 2, kDecodeNotdefCID},
};

void ReadSection(QKStm* stm, ObxToken* t, const Section& s, int32_t count, CMapBuilder* builder) {
  if (count < 0) QKRaise(pdErrBadCMap);
  // Entries are counted as they are read, so a count larger than the section only ends in the
  // missing end keyword.
  for (int32_t i = 0; i < count; i++) {
    // Both code strings of a range must have the same byte count, so <00> <FFFF> is refused.
    int32_t length = 0, lastLength = 0;
    uint32_t first = Code(stm, t, &length);
    uint32_t last = first;
    if (s.sources == 2) {
      last = Code(stm, t, &lastLength);
      if (lastLength != length) QKRaise(pdErrBadCMap);
    }
    int32_t refused;
    if (s.kind == kDecodeCodespace) {
      refused = CMapBuilderAdd(builder, first, last, length, 0, nullptr, 0, s.kind);
    } else if (s.kind == kDecodeBytes) {
      Next(stm, t);
      // A bfchar or bfrange destination must be a string of at least one byte; any other token is
      // refused.
      if (t->kind != kTokenString || t->length < 1) QKRaise(pdErrBadCMap);
      refused = CMapBuilderAdd(builder, first, last, length, 0, reinterpret_cast<const uint8_t*>(t->text), t->length,
                               s.kind);
    } else {
      refused = CMapBuilderAdd(builder, first, last, length, Cid(stm, t), nullptr, 0, s.kind);
    }
    if (refused != 0) QKRaise(pdErrBadCMap);
  }
  // The end keyword is read without Next, so both the end of the stream and a wrong keyword fail
  // the check below.
  ObxReadToken(nullptr, stm, true, t, nullptr);
  if (!ObxTokenIs(t, s.end)) QKRaise(pdErrBadCMap);
}

void ReadProgram(QKStm* stm, CMapBuilder* builder, ObxToken* t) {
  int32_t count = 0;
  // The most recent name that nothing else claimed, kept as the operand of a later usecmap.
  char lastName[kTokenTextSize] = "";
  for (;;) {
    Next(stm, t);
    if (t->kind == kTokenInteger) {
      // The count persists until the next integer, so a section with no integer before it reuses
      // the last one.
      count = t->value;
      continue;
    }
    if (t->kind != kTokenName) continue;
    if (ObxTokenIs(t, "endcmap")) return;
    if (ObxTokenIs(t, "usecmap")) {
      // A leading slash is dropped, so "/Foo usecmap" asks for "Foo"; the used mapper is destroyed
      // once its ranges are merged.
      PDCodeMapper* used = PDCMapAcquire(lastName[0] == '/' ? lastName + 1 : lastName);
      int32_t failed = CMapBuilderMerge(used, builder);
      PDMapperDestroy(used);
      if (failed != 0) QKRaise(pdErrBadCMap);
      continue;
    }
    if (ObxTokenIs(t, "usefont")) {
      // The usefont operand must fit one byte, 0 to 255.
      if (count < 0 || count > 255) QKRaise(pdErrBadCMap);
      CMapBuilderUseFont(builder, uint16_t(count));
      continue;
    }
    const Section* section = nullptr;
    for (const Section& s : kSections)
      if (ObxTokenIs(t, s.begin)) section = &s;
    if (section != nullptr) {
      ReadSection(stm, t, *section, count, builder);
      continue;
    }
    // Copies the text together with its terminating zero byte.
    memcpy(lastName, t->text, size_t(t->length) + 1);
  }
}

}  // namespace

PDCodeMapper* PDCMapRead(QKStm* stm) {
  // Checked before anything is allocated, so a refused read leaves nothing to free.
  if (gReadDepth >= kMaxUseDepth) QKRaise(pdErrBadCMap);
  // Volatile because they are set inside QK_TRY and read after it.
  CMapBuilder* volatile builder = CMapBuilderNew();
  PDCodeMapper* volatile mapper = nullptr;
  volatile QKErrorCode error = 0;
  gReadDepth++;
  QK_TRY
    ObxToken t;
    t.accumulated = nullptr;
    ReadProgram(stm, builder, &t);
    mapper = CMapMakeMapper(builder);
  QK_CATCH
    error = QK_ERROR_CODE;
  QK_END_TRY
  gReadDepth--;
  CMapBuilderDestroy(builder);
  if (error != 0) {
    // The token reader's syntax errors are this program's fault too.
    if (error == genErrNoMemory || error == fileErrBytesNotReady || error == pdErrBadCMap) QKRaise(error);
    // Any other error is reported as a bad CMap.
    QKRaise(pdErrBadCMap);
  }
  return mapper;
}
