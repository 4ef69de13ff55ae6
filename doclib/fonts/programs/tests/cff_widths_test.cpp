/*
 * Checks the dictionary number encoding at the edges of each range and the width choice. The width
 * cases are a single width, a nominal width alone, a pair not worth its entries, and the
 * charstring size with and without optimisation.
 */
#include "doclib/fonts/programs/cff_widths.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies only the bytes in use, not the whole allocated capacity.
std::vector<uint8_t> bytesOf(const CffBuffer& buffer) {
  return std::vector<uint8_t>(buffer.data, buffer.data + buffer.count);
}

TEST(CffDictNumber, EncodesEachRange) {
  struct Case {
    int32_t value;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {0, {139}},          {-107, {32}},          {107, {246}},         {108, {247, 0}},
      {500, {248, 136}},   {1131, {250, 255}},    {-108, {251, 0}},     {-1131, {254, 255}},
      {1132, {28, 4, 108}}, {-32768, {28, 0x80, 0}}, {32768, {29, 0, 0, 0x80, 0}},
      {-1, {138}},
  };
  for (const Case& c : cases) {
    CffBuffer buffer;
    // An initial size and growth of 1 make every multi-byte number regrow the buffer.
    CffBufferInit(&buffer, 1, 1);
    EXPECT_EQ(CffPutDictNumber(c.value, &buffer), static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(bytesOf(buffer), c.bytes) << c.value;
    CffBufferFree(&buffer);
  }
  EXPECT_EQ(CffNumberSize(-107), 1);
  EXPECT_EQ(CffNumberSize(1131), 2);
  EXPECT_EQ(CffNumberSize(-1132), 3);
}

class CffWidths : public ::testing::Test {
 protected:
  void SetUp() override {
    // A one-font conversion, so CffStartFont turns width optimisation on.
    CffConverterBuffersInit(&converter, 1);
    CffBufferInit(&privateDict, 16, 16);
    CffStartFont(&converter, &privateDict, 0, nullptr);
  }
  void TearDown() override {
    CffConverterBuffersFree(&converter);
    CffBufferFree(&privateDict);
  }
  void addGlyphs(int16_t width, int count) {
    for (int i = 0; i < count; ++i) CffAddGlyphWidth(&converter, width);
  }

  CffConverter converter;
  CffBuffer privateDict;
};

TEST_F(CffWidths, OneWidthBecomesTheDefault) {
  addGlyphs(500, 40);
  // Every glyph takes the default, so no width bytes remain; 500 is written as 248, 136 before the
  // operator.
  EXPECT_EQ(CffChooseWidths(&converter), 0);
  EXPECT_EQ(bytesOf(privateDict), (std::vector<uint8_t>{248, 136, kCffDefaultWidthX}));
  EXPECT_EQ(converter.defaultWidth, 500);
  EXPECT_EQ(converter.nominalWidth, 0);
}

TEST_F(CffWidths, OnlyTheNominalWidthPays) {
  addGlyphs(0, 100);
  addGlyphs(250, 1);
  EXPECT_EQ(converter.histogram.count, 2);
  // Nominal 357 puts 250 at -107, one byte. The 100 zero-width glyphs take the default 0, which
  // needs no entry. Widths cost 1 byte plus 3 for the nominal entry, against a plain cost of 102.
  EXPECT_EQ(CffChooseWidths(&converter), 1);
  EXPECT_EQ(bytesOf(privateDict), (std::vector<uint8_t>{247, 249, kCffNominalWidthX}));  // 357
  EXPECT_EQ(converter.defaultWidth, 0);
  EXPECT_EQ(converter.nominalWidth, 357);
}

TEST_F(CffWidths, APairThatDoesNotPayForItsEntriesIsNotWritten) {
  addGlyphs(10, 1);
  addGlyphs(20, 1);
  // The best pair, default 10 with nominal 117, costs 1 byte of widths plus 5 of entries; 6 is not
  // below the plain 2.
  EXPECT_EQ(CffChooseWidths(&converter), 2);
  EXPECT_EQ(privateDict.count, 0);
}

TEST_F(CffWidths, CharstringSizeCountsTheChosenWidths) {
  // Three glyphs, each built with a 3-byte width: 10 bytes of charstrings apiece.
  CffBufferExtend(&converter.charstrings, 30);
  // Only the number of width places matters to the size: each stands for 3 provisional bytes.
  for (int32_t place : {0, 10, 20}) *static_cast<int32_t*>(CffBufferExtend(&converter.widthPlaces, 1)) = place;
  addGlyphs(600, 2);
  addGlyphs(-1000, 1);
  // Plain: 2 * 2 + 2 = 6. The best pair, default 600 with nominal -893, costs 1 byte of widths
  // and 6 of dictionary entries: no gain.
  EXPECT_EQ(CffCharstringsSize(&converter), 30 - 9 + 6);
  EXPECT_EQ(privateDict.count, 0);

  // Without optimisation (several fonts) the charstrings keep their 3-byte widths.
  CffConverter several;
  // Two fonts turn optimisation off, so the size is the raw byte count.
  CffConverterBuffersInit(&several, 2);
  CffStartFont(&several, &privateDict, 3, nullptr);
  CffBufferExtend(&several.charstrings, 30);
  EXPECT_EQ(CffCharstringsSize(&several), 30);
  CffConverterBuffersFree(&several);

  // Starting the next font empties the per-font buffers.
  CffStartFont(&converter, &privateDict, 1, nullptr);
  EXPECT_EQ(converter.charstrings.count, 0);
  EXPECT_EQ(converter.widthPlaces.count, 0);
  EXPECT_EQ(converter.histogram.count, 0);
}

}  // namespace
