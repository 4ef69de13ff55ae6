// The operator table every machine shares and the compile procedures that turn operands into
// display-list records.

#include <string.h>

#include "doclib/content/machine/content_machine.h"
#include "doclib/include/qk_exceptions.h"

namespace {

// One row of the operator table. The signature letters say what each operand is, from the bottom
// of the stack to the top. PDContentCompileGeneric reads 'f' as a number, 'L' and 'F' as a name, a
// digit as an integer no larger than that digit, 'i' and 'n' as an integer, and 's' as a string.
// The other compile procedures keep their own layouts.
struct OpRow {
  const char* name;
  const char* signature;
  PDContentOpProc compile;
  PDContentOpProc execute;
};

// In the order of their codes, from 1.
const OpRow kRows[] = {
    {"b", "", PDContentCompilePaint, nullptr},
    {"B", "", PDContentCompilePaint, nullptr},
    {"b*", "", PDContentCompilePaint, nullptr},
    {"B*", "", PDContentCompilePaint, nullptr},
    {"BI", "X", PDContentCompileInlineImage, PDContentExecInlineImage},
    {"BT", "", PDContentCompileGeneric, PDContentExecText},
    {"c", "ffffff", PDContentCompileSegment, nullptr},
    {"cs", "L", PDContentCompileGeneric, PDContentExecColor},
    {"CS", "L", PDContentCompileGeneric, PDContentExecColor},
    {"cm", "ffffff", PDContentCompileGeneric, PDContentExecGState},
    {"d", "af", PDContentCompileDash, PDContentExecGState},
    {"d0", "ff", PDContentCompileGeneric, PDContentExecText},
    {"d1", "ffffff", PDContentCompileGeneric, PDContentExecText},
    {"Do", "X", PDContentCompileDo, PDContentExecDo},
    {"ET", "", PDContentCompileGeneric, PDContentExecText},
    {"f", "", PDContentCompilePaint, nullptr},
    {"f*", "", PDContentCompilePaint, nullptr},
    {"F", "", PDContentCompilePaint, nullptr},
    {"g", "C", PDContentCompileColor, PDContentExecColor},
    {"G", "C", PDContentCompileColor, PDContentExecColor},
    {"gs", "L", PDContentCompileGeneric, PDContentExecGState},
    {"h", "", PDContentCompileSegment, nullptr},
    {"i", "f", PDContentCompileRange, PDContentExecGState},
    {"j", "2", PDContentCompileGeneric, PDContentExecGState},
    {"J", "2", PDContentCompileGeneric, PDContentExecGState},
    {"k", "C", PDContentCompileColor, PDContentExecColor},
    {"K", "C", PDContentCompileColor, PDContentExecColor},
    {"l", "ff", PDContentCompileSegment, nullptr},
    {"m", "ff", PDContentCompileSegment, nullptr},
    {"M", "f", PDContentCompileRange, PDContentExecGState},
    {"n", "", PDContentCompilePaint, nullptr},
    {"q", "", PDContentCompileGeneric, PDContentExecGState},
    {"Q", "", PDContentCompileGeneric, PDContentExecGState},
    {"re", "ffff", PDContentCompileSegment, nullptr},
    {"ri", "L", PDContentCompileGeneric, PDContentExecGState},
    {"rg", "C", PDContentCompileColor, PDContentExecColor},
    {"RG", "C", PDContentCompileColor, PDContentExecColor},
    {"s", "", PDContentCompilePaint, nullptr},
    {"S", "", PDContentCompilePaint, nullptr},
    {"sc", "C", PDContentCompileColor, PDContentExecColor},
    {"SC", "C", PDContentCompileColor, PDContentExecColor},
    {"scn", "P", PDContentCompilePatternColor, PDContentExecColor},
    {"SCN", "P", PDContentCompilePatternColor, PDContentExecColor},
    {"Tc", "f", PDContentCompileGeneric, PDContentExecText},
    {"Td", "ff", PDContentCompileGeneric, PDContentExecText},
    {"TD", "ff", PDContentCompileGeneric, PDContentExecText},
    {"Tf", "Ff", PDContentCompileGeneric, PDContentExecText},
    {"Tj", "t", PDContentCompileShowText, PDContentExecShow},
    {"TJ", "T", PDContentCompileShowArray, PDContentExecShow},
    {"TL", "f", PDContentCompileGeneric, PDContentExecText},
    {"Tm", "ffffff", PDContentCompileGeneric, PDContentExecText},
    {"Tr", "9", PDContentCompileGeneric, PDContentExecText},
    {"Ts", "f", PDContentCompileGeneric, PDContentExecText},
    {"Tw", "f", PDContentCompileGeneric, PDContentExecText},
    {"Tz", "f", PDContentCompileGeneric, PDContentExecText},
    {"T*", "", PDContentCompileGeneric, PDContentExecText},
    {"v", "ffff", PDContentCompileSegment, nullptr},
    {"w", "f", PDContentCompileRange, PDContentExecGState},
    {"W", "", PDContentCompileClip, nullptr},
    {"W*", "", PDContentCompileClip, nullptr},
    {"y", "ffff", PDContentCompileSegment, nullptr},
    {"'", "t", PDContentCompileShowText, PDContentExecShow},
    {"\"", "fft", PDContentCompileShowText, PDContentExecShow},
    {"[", "", PDContentCompileArrayBegin, nullptr},
    {"]", "", PDContentCompileArrayEnd, nullptr},
    {"PS", "s", PDContentCompileGeneric, PDContentExecSkip},
    {"BX", "", PDContentCompileBX, nullptr},
    {"EX", "", PDContentCompileEX, nullptr},
    {"%path", "p", nullptr, PDContentExecPath},
    {"%2", "AAA", nullptr, nullptr},
    {"BMC", "", PDContentCompileMarkedBegin, nullptr},
    {"BDC", "", PDContentCompileMarkedBegin, nullptr},
    {"EMC", "", PDContentCompileMarkedEnd, nullptr},
    {"MP", "", PDContentCompileIgnore, nullptr},
    {"DP", "", PDContentCompileIgnore, nullptr},
    {"<<", "", PDContentCompileIgnore, nullptr},
    {">>", "", PDContentCompileIgnore, nullptr},
    {"true", "", PDContentCompileIgnore, nullptr},
    {"false", "", PDContentCompileIgnore, nullptr},
    {"null", "", PDContentCompileIgnore, nullptr},
};
// Code 0 is kept free so that it can end a bucket chain. Row k of kRows therefore becomes table
// entry k+1, and the rows must number exactly one less than kContentOpCount.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kContentOpCount - 1);

// Indexed by operator code. Entry 0 stays zeroed and is never returned by PDContentOpAt.
PDContentOp gTable[kContentOpCount];
// Holds, for each hash bucket, the code of the last entry inserted. That entry's next field leads
// to the one inserted before it, and 0 ends the chain.
uint16_t gBuckets[256];
bool gBuilt = false;

// Takes the first byte minus 32 (or 0 for a control or space byte), then multiplies by 32 and adds
// each following byte, keeping the low 8 bits. Since 32*32 is a multiple of 256, only the last two
// bytes decide the bucket. For example, "re" gives (114-32)*32+101 = 2725, and 2725 & 0xFF = 165.
// Names that share a bucket are told apart by strcmp in PDContentOpFind.
uint8_t Bucket(const char* name) {
  if (name[0] == 0) return 0;
  uint32_t h = static_cast<uint8_t>(name[0]) > 32 ? static_cast<uint8_t>(name[0]) - 32 : 0;
  for (const char* p = name + 1; *p; p++) h = h * 32 + static_cast<uint8_t>(*p);
  return h & 0xFF;
}

// Paint bits of the painting operators: fill 0x4, even-odd 0x8, stroke 0x10, close 0x40, none 0x80.
uint16_t PaintBits(uint16_t op) {
  // Each value is the existing bits ORed together. For example, b gives 84 = 0x40|0x10|0x4 (close,
  // stroke, fill), and B* gives 24 = 0x10|0x8 (stroke, even-odd).
  switch (op) {
    case kOpb: return 84;
    case kOpB: return 20;
    case kOpbStar: return 88;
    case kOpBStar: return 24;
    case kOpf: case kOpF: return 4;
    case kOpfStar: return 8;
    case kOpn: return 128;
    case kOps: return 80;
    case kOpS: return 16;
  }
  // A code not listed gets no paint bits.
  return 0;
}

// The operator being compiled, set by the compile step before the call.
thread_local uint16_t gCompiling = 0;

}  // namespace

// Builds the table on first use. PDContentOpFind and PDContentOpAt both call it, so callers need
// not. gBuilt is set only after every entry and chain is in place.
void PDContentOpTableInit() {
  if (gBuilt) return;
  // Every chain starts empty (0) before entries are pushed onto it.
  memset(gBuckets, 0, sizeof gBuckets);
  for (uint16_t i = 1; i < kContentOpCount; i++) {
    const OpRow& r = kRows[i - 1];
    PDContentOp& e = gTable[i];
    // Caches the signature length, so compile procedures need not call strlen. The entry's own
    // code is stored as index, and next is set just below.
    e = {r.name, r.signature, static_cast<uint16_t>(strlen(r.signature)), r.compile, r.execute, i, 0};
    uint8_t b = Bucket(r.name);
    // Each entry is pushed on the front of its bucket's chain, so later rows are found before
    // earlier rows in the same bucket.
    e.next = gBuckets[b];
    gBuckets[b] = i;
  }
  gBuilt = true;
}

// Hashes the name and walks its chain. A name that is in no row returns nullptr.
const PDContentOp* PDContentOpFind(const char* name) {
  PDContentOpTableInit();
  for (uint16_t i = gBuckets[Bucket(name)]; i != 0; i = gTable[i].next)
    if (strcmp(gTable[i].name, name) == 0) return &gTable[i];
  return nullptr;
}

// Code 0 and codes at or past kContentOpCount give nullptr instead of reading outside the table.
const PDContentOp* PDContentOpAt(uint16_t index) {
  PDContentOpTableInit();
  return index > 0 && index < kContentOpCount ? &gTable[index] : nullptr;
}

// The compile step names the operator it hands over.
void PDContentCompileBegin(uint16_t op) { gCompiling = op; }

namespace {

// Raises when fewer than n operands are on the stack. Operands beyond n are allowed and left alone
// by the callers.
void NeedOperands(PDContentMachine* m, size_t n) {
  if (m->operands.size() < n) QKRaise(pageErrTooFewOps);
}

// Returns a copy so it can wrap a value just popped. A kind mismatch raises instead of returning.
PDContentOperand Expect(const PDContentOperand& o, uint16_t kind) {
  if (o.kind != kind) QKRaise(pageErrWrongOpType);
  return o;
}

}  // namespace

// Converts an integer to 16.16 fixed by multiplying by 65536, so 3 becomes 196608. Integers from
// 32767 up saturate to 32767.0. Those below -32767 become 0x80000000, the most negative Fixed.
// Reals are already fixed and are only clamped to plus or minus 0x7F9BFFFE. Any other kind raises.
Fixed PDContentOperandFixed(const PDContentOperand& o) {
  if (o.kind == kOperandInteger) {
    if (o.value >= 32767) return 0x7FFF0000;
    if (o.value < -32767) return static_cast<Fixed>(0x80000000u);
    return o.value * 65536;
  }
  if (o.kind == kOperandReal) {
    if (o.value > 0x7F9BFFFD) return 0x7F9BFFFE;
    if (o.value <= -0x7F9BFFFE) return -0x7F9BFFFE;
    return o.value;
  }
  QKRaise(pageErrWrongOpType);
}

// Raises on an empty stack before touching back().
PDContentOperand PDContentPop(PDContentMachine* m) {
  NeedOperands(m, 1);
  PDContentOperand o = m->operands.back();
  m->operands.pop_back();
  return o;
}

// Encodes the operator as its code followed by one field per signature letter, in the order
// PDContentExecText reads them back. Numbers take 32 bits, names and small integers 16, and
// strings a 32-bit offset.
void PDContentCompileGeneric(PDContentMachine* m) {
  const PDContentOp* op = PDContentOpAt(gCompiling);
  NeedOperands(m, op->signatureLength);
  // Only the top signatureLength operands are used. For example, cm with seven operands on the
  // stack gets base 1, so the bottom operand stays on the stack after the resize.
  size_t base = m->operands.size() - op->signatureLength;
  PDContentWrite16(m, op->index);
  for (uint16_t i = 0; i < op->signatureLength; i++) {
    const PDContentOperand& o = m->operands[base + i];
    char letter = op->signature[i];
    if (letter == 'f') {
      PDContentWrite32(m, PDContentOperandFixed(o));
    } else if (letter == 'L' || letter == 'F') {
      PDContentWrite16(m, static_cast<uint16_t>(Expect(o, kOperandName).value));
    } else if (letter >= '1' && letter <= '9') {
      // The digit is the largest value allowed. Tr's "9" refuses 10, and j's "2" refuses 3.
      if (Expect(o, kOperandInteger).value > letter - '0') QKRaise(pageErrOpTooLarge);
      PDContentWrite16(m, static_cast<uint16_t>(o.value));
    } else if (letter == 'i' || letter == 'n') {
      PDContentWrite16(m, static_cast<uint16_t>(Expect(o, kOperandInteger).value));
    } else if (letter == 's') {
      PDContentWrite32(m, Expect(o, kOperandString).value);
    } else {
      QKRaise(genErrGeneral);
    }
  }
  // Drops exactly the operands that were written, keeping anything below them.
  m->operands.resize(base);
}

// Path segments go into m->records rather than the operator list. The first segment of a path
// reserves an aligned 12-byte header that PDContentEndPath fills in later. Each segment then takes
// 2 bytes of code plus 4 per operand, so re takes 18 bytes.
void PDContentCompileSegment(PDContentMachine* m) {
  const PDContentOp* op = PDContentOpAt(gCompiling);
  NeedOperands(m, op->signatureLength);
  // 0xFFFFFFFF marks that no path is open.
  if (m->pathRecord == 0xFFFFFFFF) {
    m->pathRecord = PDContentAlign(m, m->records);
    uint8_t header[12] = {};
    PDContentWrite(m, m->records, header, sizeof header);
    // pathStart is where the segments begin, just past the header.
    m->pathStart = static_cast<uint32_t>(m->records.size());
  }
  PDContentWrite(m, m->records, &op->index, 2);
  size_t base = m->operands.size() - op->signatureLength;
  for (uint16_t i = 0; i < op->signatureLength; i++) {
    Fixed v = PDContentOperandFixed(m->operands[base + i]);
    PDContentWrite(m, m->records, &v, 4);
  }
  m->operands.resize(base);
}

// Closes the open path as a record with the paint bits; what it drew is checked first, since
// other records may have been appended while it was open.
void PDContentEndPath(PDContentMachine* m, uint16_t bits) {
  // A paint or clip operator with no open path writes nothing.
  if (m->pathRecord == 0xFFFFFFFF) return;
  size_t at = m->pathStart;
  // Walks the bytes written since the path opened, one segment at a time. Anything else found
  // there, such as an array or text run compiled in the middle of the path, raises. For example, m
  // then l gives 10 + 10 bytes, so at ends exactly at the buffer's size.
  while (at + 2 <= m->records.size()) {
    uint16_t code;
    memcpy(&code, &m->records[at], 2);
    const PDContentOp* op = PDContentOpAt(code);
    if (op == nullptr || op->compile != PDContentCompileSegment) QKRaise(pageErrIllegalOpInPath);
    at += 2 + 4 * op->signatureLength;
  }
  // A trailing piece shorter than one segment also raises.
  if (at != m->records.size()) QKRaise(pageErrIllegalOpInPath);
  // The header's first 8 bytes get the widest int16 box.
  int16_t box[4] = {-32768, -32768, 32767, 32767};
  memcpy(&m->records[m->pathRecord], box, 8);
  uint16_t oldBits;
  // The header was zeroed when reserved, so the ORed result is just the bits of this paint
  // operator.
  memcpy(&oldBits, &m->records[m->pathRecord + 8], 2);
  oldBits |= bits;
  memcpy(&m->records[m->pathRecord + 8], &oldBits, 2);
  // The length counts segment bytes only, not the header. The header holds 16 bits of it, so
  // longer paths raise.
  uint32_t length = static_cast<uint32_t>(m->records.size() - m->pathStart);
  memcpy(&m->records[m->pathRecord + 10], &length, 2);
  if (length > 0xFFFF) QKRaise(genErrListOverflow);
  // The operator list gets a single %path entry pointing at the header. That entry's row has no
  // compile procedure and is executed by PDContentExecPath.
  PDContentWrite16(m, kOpPath);
  PDContentWrite32(m, static_cast<int32_t>(m->pathRecord));
  // Both offsets return to the sentinel, so the next segment opens a new path.
  m->pathRecord = m->pathStart = 0xFFFFFFFF;
}

// A W or W* before this operator left a clip marker on the stack. It adds 0x1 for W and 0x2 for
// W*, so "W n" gives 128|1 = 129.
void PDContentCompilePaint(PDContentMachine* m) {
  uint16_t bits = PaintBits(gCompiling);
  if (!m->operands.empty() && m->operands.back().kind == kOperandClip) {
    bits |= m->operands.back().value == kOpW ? 0x1 : 0x2;
    m->operands.pop_back();
  }
  PDContentEndPath(m, bits);
}

// Records the clip as an operand holding its operator code, for the next paint operator to
// consume. The operand limit still applies.
void PDContentCompileClip(PDContentMachine* m) {
  if (m->operands.size() >= static_cast<size_t>(kContentMaxOperands)) QKRaise(genErrListOverflow);
  m->operands.push_back({gCompiling, kOperandClip});
}

namespace {

// Takes at most four numbers from the bottom of the stack and empties it.
uint16_t TakeNumbers(PDContentMachine* m, size_t n, Fixed* values) {
  // More than four numbers is reported, not raised. The four at the bottom of the stack are kept
  // and the rest are discarded.
  if (n > 4) {
    PDContentMachineError(m, pageErrTooManyArgs, nullptr);
    n = 4;
  }
  for (size_t i = 0; i < n; i++) values[i] = PDContentOperandFixed(m->operands[i]);
  m->operands.clear();
  return static_cast<uint16_t>(n);
}

}  // namespace

// Writes the code, a zero pattern name, the count and the values. A color operator with no
// operands writes a count of 0 without raising here.
void PDContentCompileColor(PDContentMachine* m) {
  Fixed values[4];
  uint16_t n = TakeNumbers(m, m->operands.size(), values);
  PDContentWrite16(m, gCompiling);
  PDContentWrite16(m, 0);
  PDContentWrite16(m, n);
  for (uint16_t i = 0; i < n; i++) PDContentWrite32(m, values[i]);
}

// An empty stack is reported and nothing is written, so the operator is dropped.
void PDContentCompilePatternColor(PDContentMachine* m) {
  if (m->operands.empty()) {
    PDContentMachineError(m, pageErrTooFewOps, nullptr);
    return;
  }
  uint16_t name = 0;
  size_t n = m->operands.size();
  // A trailing name is the pattern. It is left out of the numbers and must exist under Pattern in
  // the resources.
  if (m->operands.back().kind == kOperandName) {
    name = static_cast<uint16_t>(m->operands.back().value);
    n--;
    if (ObxObjGetType(PDContentResource(m, "Pattern", name)) == ObxTypeNull) {
      // A missing pattern drops the operator and its operands after reporting the name.
      m->operands.clear();
      PDContentMachineError(m, pageErrPatternNotFound, QKAtomGetString(name));
      return;
    }
  }
  Fixed values[4];
  // TakeNumbers empties the whole stack, the pattern name included.
  uint16_t count = TakeNumbers(m, n, values);
  PDContentWrite16(m, gCompiling);
  PDContentWrite16(m, name);
  PDContentWrite16(m, count);
  for (uint16_t i = 0; i < count; i++) PDContentWrite32(m, values[i]);
}

// Only the top operand is used. M must be at least 1.0, while i and w must be at least 0. Every
// range stops at 0x7FFFFFFE.
void PDContentCompileRange(PDContentMachine* m) {
  Fixed low = gCompiling == kOpM ? fixedOne : 0;
  Fixed v = PDContentOperandFixed(PDContentPop(m));
  if (v < low || v > 0x7FFFFFFE) QKRaise(pageErrNumberOutOfRange);
  PDContentWrite16(m, gCompiling);
  PDContentWrite32(m, v);
}

// The phase is on top and the array just below it. The array operand's value is the offset in
// m->records of the record written by PDContentCompileArrayEnd: a 2-byte count, 2 bytes of
// padding, then the elements.
void PDContentCompileDash(PDContentMachine* m) {
  NeedOperands(m, 2);
  Fixed phase = PDContentOperandFixed(PDContentPop(m));
  PDContentOperand array = Expect(PDContentPop(m), kOperandArray);
  uint16_t count;
  memcpy(&count, &m->records[array.value], 2);
  // Dash arrays hold at most 11 entries.
  if (count > 11) QKRaise(pageErrArrayLenWrong);
  bool allZero = true;
  for (uint16_t i = 0; i < count; i++) {
    PDContentOperand e;
    memcpy(&e, &m->records[array.value + 4 + i * sizeof(PDContentOperand)], sizeof e);
    // ArrayEnd turned integers into reals, so any other kind means a string. Strings and negative
    // lengths are refused.
    if (e.kind != kOperandReal || e.value < 0) QKRaise(pageErrInvalidDash);
    if (e.value != 0) allZero = false;
  }
  // An empty array is accepted, but a non-empty one of all zeros is not.
  if (count > 0 && allZero) QKRaise(pageErrInvalidDash);
  // The lower bound leaves out only 0x80000000, the most negative Fixed.
  if (phase < static_cast<Fixed>(0x80000001u) || phase > 0x7FFFFFFE) QKRaise(pageErrNumberOutOfRange);
  PDContentWrite16(m, kOpd);
  PDContentWrite32(m, array.value);
  PDContentWrite32(m, phase);
}

namespace {

// Reserves an aligned run record and returns its offset. start and advance hold placeholders until
// PDContentExecShow fills them in at each execution.
uint32_t NewTextRun(PDContentMachine* m, uint32_t string, uint16_t length) {
  uint32_t at = PDContentAlign(m, m->records);
  PDTextRun run{{0, 0}, 0x7FFFFFFE, string, length};
  PDContentWrite(m, m->records, &run, sizeof run);
  return at;
}

}  // namespace

// The string is on top. For ", the character spacing is below it and the word spacing below that.
// They are written word first, then character, which is the order PDContentExecShow reads them.
void PDContentCompileShowText(PDContentMachine* m) {
  uint16_t op = gCompiling;
  PDContentOperand s = Expect(PDContentPop(m), kOperandString);
  uint16_t length = 0;
  // The string's length is fetched from its offset and stored in the run.
  PDContentString(m, static_cast<uint32_t>(s.value), &length);
  uint32_t run = NewTextRun(m, static_cast<uint32_t>(s.value), length);
  PDContentWrite16(m, op);
  if (op == kOpDoubleQuote) {
    Fixed charSpacing = PDContentOperandFixed(PDContentPop(m));
    Fixed wordSpacing = PDContentOperandFixed(PDContentPop(m));
    PDContentWrite32(m, wordSpacing);
    PDContentWrite32(m, charSpacing);
  }
  PDContentWrite32(m, static_cast<int32_t>(run));
}

// For TJ the run's string field holds the array record's offset and its length is 0.
// PDContentExecShow walks the elements itself.
void PDContentCompileShowArray(PDContentMachine* m) {
  PDContentOperand a = Expect(PDContentPop(m), kOperandArray);
  uint32_t run = NewTextRun(m, static_cast<uint32_t>(a.value), 0);
  PDContentWrite16(m, kOpTJ);
  PDContentWrite32(m, static_cast<int32_t>(run));
}

void PDContentCompileArrayBegin(PDContentMachine* m) {
  if (m->operands.size() >= static_cast<size_t>(kContentMaxOperands)) QKRaise(genErrListOverflow);
  // The mark's value is unused. PDContentCompileArrayEnd searches for it by kind.
  m->operands.push_back({0, kOperandMark});
}

// An empty stack ends nothing. A stack with no mark raises.
void PDContentCompileArrayEnd(PDContentMachine* m) {
  if (m->operands.empty()) return;
  size_t mark = m->operands.size();
  while (mark > 0 && m->operands[mark - 1].kind != kOperandMark) mark--;
  if (mark == 0) QKRaise(pageErrWrongOpType);
  for (size_t i = mark; i < m->operands.size(); i++) {
    uint16_t k = m->operands[i].kind;
    // Any element other than a number or string, such as a name or an inner array, clears the
    // whole stack and builds no array.
    if (k != kOperandInteger && k != kOperandReal && k != kOperandString) {
      m->operands.clear();
      return;
    }
  }
  uint32_t at = PDContentAlign(m, m->records);
  // The record is the count, 2 bytes of padding, then each operand as stored. For example, [1 2.5]
  // gives count 2, with the 1 stored as the real 65536.
  uint16_t count = static_cast<uint16_t>(m->operands.size() - mark);
  uint16_t pad = 0;
  PDContentWrite(m, m->records, &count, 2);
  PDContentWrite(m, m->records, &pad, 2);
  for (size_t i = mark; i < m->operands.size(); i++) {
    PDContentOperand e = m->operands[i];
    if (e.kind == kOperandInteger) e = {PDContentOperandFixed(e), kOperandReal};
    PDContentWrite(m, m->records, &e, sizeof e);
  }
  // Removes the mark along with the elements, then pushes one array operand holding the record's
  // offset.
  m->operands.resize(mark - 1);
  m->operands.push_back({static_cast<int32_t>(at), kOperandArray});
}

void PDContentCompileBX(PDContentMachine* m) {
  // Nesting past the limit raises.
  if (m->bxDepth >= kContentMaxBXDepth) QKRaise(genErrListOverflow);
  m->bxDepth++;
}

void PDContentCompileEX(PDContentMachine* m) {
  // An EX with no BX is reported, not raised, and the depth returns to 0.
  if (--m->bxDepth < 0) {
    m->bxDepth = 0;
    PDContentMachineError(m, pageErrUnexpectedOpInDisplay, nullptr);
  }
}

// Clears the whole stack, including operands meant for a later operator. Dictionary and boolean
// tokens inside the content therefore drop whatever came before them.
void PDContentCompileIgnore(PDContentMachine* m) { m->operands.clear(); }

// The tag and any properties are discarded. Only the depth is tracked.
void PDContentCompileMarkedBegin(PDContentMachine* m) {
  m->operands.clear();
  if (m->markedDepth >= kContentMaxMarkedDepth) QKRaise(genErrListOverflow);
  m->markedDepth++;
}

// An unmatched EMC is reported and otherwise ignored.
void PDContentCompileMarkedEnd(PDContentMachine* m) {
  m->operands.clear();
  if (m->markedDepth == 0) {
    PDContentMachineError(m, pageErrUnexpectedOpInDisplay, "EMC");
    return;
  }
  m->markedDepth--;
}
