/*
 * Checks PDCMapRead on small programs, the named-CMap cache, translation and re-encoding across
 * mappers, character types and the single-byte mapper. Program wraps a body in the begincmap to
 * endcmap frame, and Read runs it from a memory stream, returning the mapper or null with the
 * raised code left in error. Each test starts atoms and ends by tearing down the CMap cache before
 * atoms, so mappers a test left cached are destroyed too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doclib/fonts/cmaps/char_types.h"
#include "doclib/fonts/cmaps/mapper_text.h"
#include "doclib/fonts/cmaps/named_cmaps.h"
#include "doclib/fonts/records/font_caches.h"
#include "doclib/support/core/atoms.h"
#include "doclib/support/io/stream.h"
#include "testing/raised_code.h"

namespace {

class CMapReader : public ::testing::Test {
 protected:
  void SetUp() override { QKAtomInit(); }
  void TearDown() override {
    // Destroys every cached mapper whatever its use count, and the character-type tables, before
    // the atoms end.
    PDCMapCacheTerm();
    QKAtomTerm();
  }
  // The program's mapper, or null with the raised code in `error`.
  PDCodeMapper* Read(const std::string& program) {
    QKStm* stm = QKMemStmRdOpen(program.data(), int32_t(program.size()));
    PDCodeMapper* volatile mapper = nullptr;
    error = CodeRaisedBy([&] { mapper = PDCMapRead(stm); });
    // Closed after the read whether it raised or not, since CodeRaisedBy returns either way.
    QKStmClose(stm);
    return mapper;
  }
  QKErrorCode error = 0;
};

std::string Program(const std::string& body) {
  return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
         "/CMapName /Test def\n" +
         body + "\nendcmap CMapName currentdict /CMap defineresource pop end end\n";
}

PDDecodeResult DecodeOne(PDCodeMapper* mapper, const std::vector<uint8_t>& code, int32_t* used = nullptr) {
  PDDecodeResult r = {};
  const uint8_t* cursor = code.data();
  int32_t remaining = int32_t(code.size());
  EXPECT_TRUE(PDMapperDecode(mapper, &cursor, &remaining, &r));
  // Bytes consumed, from how far remaining fell.
  if (used) *used = int32_t(code.size()) - remaining;
  return r;
}

// One range of two-byte codes, 8140 to FCFC.
const char kTwoByteSpace[] = "1 begincodespacerange <8140> <FCFC> endcodespacerange\n";

TEST_F(CMapReader, MalformedProgramsEndInBadCMap) {
  struct Case {
    const char* what;
    std::string program;
  } cases[] = {
      {"code-space bounds of unequal length", Program("1 begincodespacerange <00> <FFFF> endcodespacerange")},
      {"no endcmap", "1 begincodespacerange <00> <FF> endcodespacerange\n1 begincidrange <20> <7E> 1 endcidrange"},
      {"negative count", Program(std::string(kTwoByteSpace) + "-1 begincidchar <8140> 1 endcidchar")},
      {"count above the entries", Program(std::string(kTwoByteSpace) + "3 beginbfchar <8140> <3000> <8141> <3001> endbfchar")},
      {"count below the entries", Program(std::string(kTwoByteSpace) + "1 begincidchar <8140> 1 <8141> 2 endcidchar")},
      {"huge count", Program(std::string(kTwoByteSpace) + "2147483647 begincidchar <8140> 1 endcidchar")},
      {"bfrange to an array", Program(std::string(kTwoByteSpace) + "1 beginbfrange <8140> <8141> [<0041> <0042>] endbfrange")},
      {"code of five bytes", Program("1 begincodespacerange <0000000000> <FFFFFFFFFF> endcodespacerange")},
      {"empty code", Program("1 begincidchar <> 1 endcidchar")},
      {"range ends before it starts", Program("1 begincidrange <8200> <8100> 1 endcidrange")},
      {"range of codes of two lengths", Program("1 begincidrange <20> <8100> 1 endcidrange")},
      {"usefont above 255", Program("256 usefont 1 begincidchar <20> 1 endcidchar")},
      {"negative CID", Program("1 begincidchar <20> -4 endcidchar")},
      {"name where a code belongs", Program("1 begincidchar /A 1 endcidchar")},
      {"bad hexadecimal", Program("1 begincidchar <2G> 1 endcidchar")},
      {"usecmap of a missing CMap", Program("/No-Such-CMap usecmap")},
      {"nothing defined", Program("")},
      {"empty input", ""},
  };
  // Every case must give no mapper and pdErrBadCMap, whichever rule it breaks.
  for (const Case& c : cases) {
    PDCodeMapper* mapper = Read(c.program);
    EXPECT_EQ(mapper, nullptr) << c.what;
    EXPECT_EQ(error, pdErrBadCMap) << c.what;
    PDMapperDestroy(mapper);
  }
}

TEST_F(CMapReader, CidRangesDecodeWithTheirCodeLength) {
  // Each CID counts from the start of its range: 817E is 633 + 0x3E = 695, 81AC is 696 + 0x2C =
  // 740; 817F lies between the ranges but inside the code space, so it still takes two bytes and
  // gives notdef CID 0.
  PDCodeMapper* m = Read(Program(std::string(kTwoByteSpace) +
                                 "2 begincidrange <8140> <817E> 633 <8180> <81AC> 696 endcidrange"));
  ASSERT_NE(m, nullptr) << error;
  struct Case {
    std::vector<uint8_t> code;
    uint16_t kind;
    uint32_t cid;
  } cases[] = {
      {{0x81, 0x40}, kDecodeCID, 633}, {{0x81, 0x41}, kDecodeCID, 634}, {{0x81, 0x7E}, kDecodeCID, 695},
      {{0x81, 0x80}, kDecodeCID, 696}, {{0x81, 0xAC}, kDecodeCID, 740}, {{0x81, 0x7F}, kDecodeNotdefCID, 0},
  };
  for (const Case& c : cases) {
    int32_t used = 0;
    PDDecodeResult r = DecodeOne(m, c.code, &used);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(r.sourceLength, 2);
    EXPECT_EQ(r.kind, c.kind) << std::hex << r.sourceCode;
    EXPECT_EQ(r.destination, c.cid) << std::hex << r.sourceCode;
  }
  PDMapperDestroy(m);
}

TEST_F(CMapReader, CodeLengthsFollowTheCodeSpace) {
  // One-byte codes 00 to 80 and two-byte 8140 to 9FFC: 0x41 gives 1 + (0x41 - 0x20) = 34, 8140
  // gives 633, 0x42 gives 35, and the lone 0x81 at the end begins a two-byte code with nothing
  // after it.
  PDCodeMapper* m = Read(Program(
      "2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange\n"
      "1 begincidrange <20> <7E> 1 endcidrange 1 begincidchar <8140> 633 endcidchar"));
  ASSERT_NE(m, nullptr) << error;
  const std::vector<uint8_t> text = {0x41, 0x81, 0x40, 0x42, 0x81};
  const uint8_t* cursor = text.data();
  int32_t remaining = int32_t(text.size());
  std::vector<uint32_t> cids;
  PDDecodeResult r;
  while (PDMapperDecode(m, &cursor, &remaining, &r)) cids.push_back(r.destination);
  EXPECT_EQ(cids, (std::vector<uint32_t>{34, 633, 35}));
  EXPECT_EQ(remaining, 1) << "a cut code at the end is left, not read past";
  EXPECT_EQ(PDMapperCodeLength(m, text.data() + 4, 1), 1) << "walks over a cut code still end";
  PDMapperDestroy(m);
}

TEST_F(CMapReader, LaterRangesWinAndNotdefRangesFillGaps) {
  // The cidrange over all codes beats the notdef range before it, and the cidchar after it
  // overrides 0000 to 633; the bfrange under font 1 gives bytes 3041 + (0x12 - 0x10) = 3043.
  PDCodeMapper* m = Read(Program(
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
      "1 beginnotdefrange <0000> <00FF> 1 endnotdefrange\n"
      "1 begincidrange <0000> <FFFF> 0 endcidrange\n"
      "1 begincidchar <0000> 633 endcidchar\n"
      "1 usefont 1 beginbfrange <0010> <0012> <3041> endbfrange"));
  ASSERT_NE(m, nullptr) << error;
  EXPECT_EQ(DecodeOne(m, {0, 0}).destination, 633u);
  EXPECT_EQ(DecodeOne(m, {0, 5}).destination, 5u);
  EXPECT_EQ(DecodeOne(m, {0, 5}).kind, kDecodeCID) << "notdef ranges lose to any mapping";
  PDDecodeResult r = DecodeOne(m, {0, 0x12});
  EXPECT_EQ(r.kind, kDecodeBytes);
  EXPECT_EQ(r.destination, 0x3043u);
  EXPECT_EQ(r.fontNumber, 1);
  // Outside the notdef range and the bfrange, 2000 falls to the cidrange's base 0.
  EXPECT_EQ(DecodeOne(m, {0x20, 0x00}).destination, 0x2000u);
  PDMapperDestroy(m);
}

TEST_F(CMapReader, NamedCMapsAreLoadedOnceAndCounted) {
  // Two acquires share one cached mapper; the count goes 2, then 1, and the entry leaves the cache
  // with the last destroy.
  PDCodeMapper* a = PDCMapAcquire("UniJIS-UCS2-H");
  PDCodeMapper* b = PDCMapAcquire("UniJIS-UCS2-H");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->useCount, 2);
  EXPECT_EQ(PDCMapCacheCount(), 1);
  PDMapperDestroy(b);
  EXPECT_EQ(PDCMapCacheCount(), 1);
  PDMapperDestroy(a);
  EXPECT_EQ(PDCMapCacheCount(), 0) << "the last release forgets it";
  // A name the resource library lacks raises rather than returning null.
  EXPECT_EQ(CodeRaisedBy([] { PDCMapAcquire("No-Such-CMap"); }), pdErrBadCMap);
}

TEST_F(CMapReader, UsecmapMergesTheUsedMappingsFirst) {
  // UniJIS-UCS2-V names UniJIS-UCS2-H and adds its vertical forms over it.
  PDCodeMapper* v = PDCMapAcquire("UniJIS-UCS2-V");
  PDCodeMapper* h = PDCMapAcquire("UniJIS-UCS2-H");
  EXPECT_EQ(DecodeOne(v, {0x65, 0xE5}).destination, DecodeOne(h, {0x65, 0xE5}).destination) << "日 from the H map";
  EXPECT_NE(DecodeOne(v, {0x30, 0x01}).destination, DecodeOne(h, {0x30, 0x01}).destination) << "、 vertical in V";
  PDMapperDestroy(v);
  PDMapperDestroy(h);
}

TEST_F(CMapReader, XlateGrowsItsScratchForLongText) {
  PDCodeMapper* toCid = PDCMapAcquire("UniJIS-UCS2-H");
  PDCodeMapper* toUnicode = PDCMapAcquire("Adobe-Japan1-UCS2");
  // 300 characters: 600 bytes of CIDs between the passes.
  std::vector<uint8_t> text;
  // Codes 0x3042 to 0x3091 in turn; the output is as large as the input, so 600 means each
  // character came back two bytes long.
  for (int i = 0; i < 300; i++) text.insert(text.end(), {0x30, uint8_t(0x42 + i % 80)});
  std::vector<uint8_t> out(text.size());
  EXPECT_EQ(PDMapperXlate(toCid, toUnicode, text.data(), int32_t(text.size()), out.data(), int32_t(out.size())),
            int32_t(text.size()));
  EXPECT_EQ(out, text) << "kana come back as themselves";
  std::vector<uint8_t> small(10);
  // With room for 10 bytes the answer is minus the 600-byte total.
  EXPECT_EQ(PDMapperXlate(toCid, toUnicode, text.data(), int32_t(text.size()), small.data(), 10), -600);
  PDMapperDestroy(toCid);
  PDMapperDestroy(toUnicode);
}

TEST_F(CMapReader, ReencodeStopsAtAFontChange) {
  // Font 0 maps 00 to 7F from CID 100, font 1 maps 80 to FF from CID 200.
  PDCodeMapper* m = Read(Program(
      "1 begincodespacerange <00> <FF> endcodespacerange 0 usefont 1 begincidrange <00> <7F> 100 endcidrange\n"
      "1 usefont 1 begincidrange <80> <FF> 200 endcidrange"));
  ASSERT_NE(m, nullptr) << error;
  const std::vector<uint8_t> text = {0x01, 0x02, 0x81, 0x03};
  const uint8_t* cursor = text.data();
  int32_t remaining = int32_t(text.size());
  uint8_t out[32];
  // Fields in declaration order: no records, codes counted, a 32-byte output.
  PDReencodeRun run = {nullptr, nullptr, false, false, out, int32_t(sizeof out), 0, 0, 0};
  EXPECT_TRUE(PDMapperReencode(m, nullptr, &cursor, &remaining, &run));
  EXPECT_EQ(run.written, 4);
  EXPECT_EQ(run.counted, 2);
  EXPECT_EQ(run.font, 0);
  // 01 and 02 give CIDs 101 and 102, two bytes each with the high byte first; 0x81 belongs to font
  // 1, so the run stops with the cursor on it and 2 bytes left.
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0, 101, 0, 102}));
  EXPECT_EQ(remaining, 2);
  EXPECT_TRUE(PDMapperReencode(m, nullptr, &cursor, &remaining, &run));
  EXPECT_EQ(run.font, 1);
  // 0x81 is written for font 1, then 0x03 of font 0 stops the run after one code.
  EXPECT_EQ(run.counted, 1);
  PDMapperDestroy(m);
}

TEST_F(CMapReader, CharacterTypesOfACollection) {
  PDCodeMapper* m = PDCMapAcquire("UniJIS-UCS2-H");
  // Loads the collection's table, so one table is counted until both procs are destroyed.
  PDCharTypeProcs* procs = PDCJKCharTypeProcsForCollection(m, "Adobe-Japan1");
  struct Case {
    std::vector<uint8_t> code;
    uint16_t type;
  } cases[] = {
      {{0x65, 0xE5}, kCharIdeograph}, {{0x30, 0x42}, kCharIdeograph}, {{0x30, 0x00}, kCharSpace},
      {{0x00, 0x20}, kCharSpace},     {{0x00, 0x41}, kCharOther},     {{0x30, 0x0C}, kCharOpening},
      {{0x30, 0x02}, kCharClosing},
  };
  for (const Case& c : cases) EXPECT_EQ(PDCharTypeOf(procs, c.code.data(), 2), c.type) << int(c.code[1]);
  const std::vector<uint8_t> text = {0x65, 0xE5, 0x67, 0x2C, 0x30, 0x00, 0x8A, 0x9E};
  const uint8_t* cursor = text.data();
  int32_t remaining = int32_t(text.size()), length = 0;
  // Returns where the ideographic space begins, 4 bytes in; the cursor goes past it, leaving 2
  // bytes.
  EXPECT_EQ(procs->nextWord(procs, &cursor, &remaining, &length, 0), text.data() + 4);
  EXPECT_EQ(length, 2) << "two characters before the ideographic space";
  EXPECT_EQ(remaining, 2);
  // Offset of the last two-byte character of the 8 bytes.
  EXPECT_EQ(procs->lastCharOffset(procs, text.data(), int32_t(text.size())), 6);
  EXPECT_EQ(PDCharTypeTableCount(), 1);
  // A collection with no table still gives procs, which type every character kCharOther.
  PDCharTypeProcs* other = PDCJKCharTypeProcsForCollection(m, "Adobe-Nothing");
  EXPECT_EQ(PDCharTypeOf(other, text.data(), 2), kCharOther) << "no table: every character alike";
  procs->destroy(procs);
  other->destroy(other);
  EXPECT_EQ(PDCharTypeTableCount(), 0);
  PDMapperDestroy(m);
}

TEST_F(CMapReader, SingleByteTextSplitsAtSpaces) {
  PDCharTypeProcs* procs = PDCharTypeProcsNew(32);
  const std::string text = "two words";
  const uint8_t* cursor = reinterpret_cast<const uint8_t*>(text.data());
  int32_t remaining = int32_t(text.size()), length = 0;
  // The word ends at the space, 3 bytes in; the rest, with no space after it, returns null and its
  // length 5.
  EXPECT_EQ(procs->nextWord(procs, &cursor, &remaining, &length, 0), reinterpret_cast<const uint8_t*>(text.data()) + 3);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(procs->nextWord(procs, &cursor, &remaining, &length, 0), nullptr) << "the rest is one word";
  EXPECT_EQ(length, 5);
  procs->destroy(procs);
  const char* names[256] = {};
  names[65] = "A";
  PDCodeMapper* m = PDSingleByteMapperNew(names);
  // Decodes byte 65 to the name "A", one byte of name.
  PDDecodeResult r = DecodeOne(m, {65});
  EXPECT_EQ(r.kind, kDecodeGlyphName);
  EXPECT_STREQ(r.glyphName, "A");
  EXPECT_EQ(r.destinationLength, 1u);
  EXPECT_EQ(DecodeOne(m, {66}).glyphName, nullptr);
  PDMapperDestroy(m);
}

}  // namespace
