/*
 * Tests the atom table: the built-in names keep fixed numbers, new texts number on from
 * kBuiltInAtomCount by content, stored texts keep their addresses, and the table stops at 16320
 * atoms. It also checks how the lower-level QKAtomTable places texts in blocks and chains them per
 * bucket.
 */
#include "doclib/support/core/atoms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/array.h"
#include "doclib/support/core/atom_names.h"
#include "testing/raised_code.h"

namespace {

class Atoms : public ::testing::Test {
 protected:
  // Each test starts from a table holding only the built-in names and drops it afterwards.
  void SetUp() override { QKAtomInit(); }
  void TearDown() override { QKAtomTerm(); }
};

TEST_F(Atoms, BuiltInNamesMapBothWaysInTheirFixedOrder) {
  for (int32_t n = 0; n < kBuiltInAtomCount; ++n) {
    QKAtom atom = 0;
    // The query must agree with QKAtomFromString, since every built-in name already exists.
    ASSERT_TRUE(QKAtomExistsForString(kBuiltInAtomNames[n], &atom)) << n;
    ASSERT_EQ(atom, n) << kBuiltInAtomNames[n];
    ASSERT_EQ(QKAtomFromString(kBuiltInAtomNames[n]), n);
    ASSERT_STREQ(QKAtomGetString(static_cast<QKAtom>(n)), kBuiltInAtomNames[n]);
  }
  // The first name of every ten, and the names the library's code uses as constants.
  struct Known {
    int32_t atom;
    const char* text;
  } known[] = {
      {0, ""}, {10, "obj"}, {20, "Filter"}, {30, "Decode"}, {40, "I"}, {50, "Catalog"},
      {60, "Parent"}, {70, "OpenAction"}, {80, "Border"}, {90, "FitH"}, {100, "Title"},
      {110, "FontFile"}, {120, "Type3"}, {130, "B5pc-H"}, {140, "90msp-RKSJ-H"}, {150, "KSC-EUC-H"},
      {160, "Unicode"}, {170, "Courier-Oblique"}, {180, "Times-BoldItalic"}, {190, "FontMatrix"},
      {200, "UseCMap"}, {210, "begincidchar"}, {220, "usefont"}, {230, "ImageB"},
      {240, "MissingWidth"}, {250, "AvgWidth"}, {260, "EndOfLine"}, {270, "HSamples"},
      {280, "Level1"}, {290, "Thread"}, {300, "BlackPoint"}, {310, "CR"}, {320, "U"},
      {330, "SelectVert"}, {340, "Macintosh"}, {350, "CCF"}, {360, "Host"}, {370, "percent"},
      {380, "less"}, {390, "quotedblbase"}, {400, "cent"}, {410, "logicalnot"},
      {420, "guillemotright"}, {430, "asciicircum"}, {440, "braceleft"}, {450, "Separation"},
      {460, "Encode"}, {470, "HTP"}, {480, "Ysquare"}, {490, "InvertedSimpleDot"},
      {500, "TilingType"}, {510, "CropFixed"}, {520, "Inks"}, {530, "endSaveGroup"},
      {540, "endDocInfoGroup"}, {550, "Cut"}, {560, "endPageOpGroup"}, {570, "Thumbs"},
      {580, "GeneralPrefs"}, {590, "ZoomTo"}, {600, "endGoBackGroup"}, {610, "endToolsGroup"},
      {620, "TileHorizontal"}, {640, "AnnotResizeBox"}, {650, "DefaultNoteText"},
      {660, "MouseUp_K"}, {670, "Dm"}, {680, "Glitter"}, {690, "DisableFullscreen"},
      {7, "F"}, {55, "Count"}, {58, "Contents"}, {59, "Type"}, {79, "Rect"}, {85, "Open"},
      {161, "Adobe-Japan1"}, {165, "Adobe-CNS1"}, {305, "A"}, {307, "C"}, {314, "M"},
      {319, "T"}, {358, "CanEdit"}, {359, "Product"}, {654, "AcroForm"},
      {695, "NonFullScreenPageMode"},
  };
  // Samples every tenth number and the ones library code uses as constants, so that a reordered
  // built-in list shows up here.
  for (const Known& k : known) EXPECT_EQ(QKAtomFromString(k.text), k.atom) << k.text;
}

TEST_F(Atoms, NewTextsNumberOnInOrderOfFirstUse) {
  std::string first = "Xyzzy", second = "a";  // "a" differs from "A" (305)
  // The first unknown text takes the first number after the built-ins.
  EXPECT_EQ(QKAtomFromString(first.c_str()), kBuiltInAtomCount);
  EXPECT_EQ(QKAtomFromString(second.c_str()), kBuiltInAtomCount + 1);
  std::string copy = first;  // an equal text at another address
  // Lookup goes by content, not by address, so the copy gets the same number.
  EXPECT_EQ(QKAtomFromString(copy.c_str()), kBuiltInAtomCount);
  EXPECT_STREQ(QKAtomGetString(kBuiltInAtomCount + 1), "a");

  QKAtom atom = 0;
  EXPECT_FALSE(QKAtomExistsForString("NotYetAnAtom", &atom));
  // A failed query writes QKAtomNone to the out parameter and also accepts a null one.
  EXPECT_EQ(atom, QKAtomNone);
  EXPECT_FALSE(QKAtomExistsForString("NotYetAnAtom", nullptr));
  EXPECT_EQ(QKAtomFromString("Another"), kBuiltInAtomCount + 2);  // the query added nothing
  EXPECT_STREQ(QKAtomGetString(QKAtomNone), "");
  // A number not yet given out reads as the empty text rather than raising.
  EXPECT_STREQ(QKAtomGetString(9000), "");  // not an atom yet
  EXPECT_EQ(CodeRaisedBy([] { QKAtomFromString(nullptr); }), genErrBadParm);
}

TEST_F(Atoms, StoredTextsNeverMove) {
  const char* before = QKAtomGetString(79);
  std::string longText(5000, 'x');
  QKAtom atom = QKAtomFromString(longText.c_str());
  EXPECT_EQ(QKAtomGetString(atom), longText);
  // Adding a long text left the stored built-in text at the same address.
  EXPECT_EQ(QKAtomGetString(79), before);
  // The 8192-byte first block is far from full, yet the text needs more than a later block.
  QKAtom next = QKAtomFromString("AfterTheLongOne");
  EXPECT_STREQ(QKAtomGetString(next), "AfterTheLongOne");
  EXPECT_EQ(QKAtomGetString(atom), longText);
}

TEST_F(Atoms, TheTableHoldsAtMost16320Atoms) {
  char name[16];
  int32_t n = kBuiltInAtomCount;
  for (; n < 16320; ++n) {
    std::snprintf(name, sizeof name, "atom%d", n);
    // Names are built from the loop index, so the expected number is known.
    ASSERT_EQ(QKAtomFromString(name), n);
  }
  // Raises 0x40000002, whose text is "Out of memory.", once 16320 atoms exist; the failed call
  // adds nothing, so the query still finds nothing and a second try raises again.
  EXPECT_EQ(CodeRaisedBy([] { QKAtomFromString("one too many"); }), 0x40000002);
  EXPECT_FALSE(QKAtomExistsForString("one too many", nullptr));
  EXPECT_EQ(CodeRaisedBy([] { QKAtomFromString("one too many"); }), 0x40000002);
  // Everything added before is still there, both ways.
  for (int32_t m = kBuiltInAtomCount; m < 16320; m += 997) {
    std::snprintf(name, sizeof name, "atom%d", m);
    ASSERT_EQ(QKAtomFromString(name), m);
    ASSERT_STREQ(QKAtomGetString(static_cast<QKAtom>(m)), name);
  }
  EXPECT_EQ(QKAtomFromString("Rect"), 79);
}

TEST(AtomTable, TextsFillBlocksAndLongOnesGetTheirOwn) {
  // As at start-up: the built-in names take more than 3191 bytes of the first block.
  QKAtomTable* table = QKAtomTableNew(523, 1024, 8192, 4096);
  int32_t used = 0;
  for (const char* name : kBuiltInAtomNames) {
    int32_t bucket;
    QKAtomTableFind(table, name, &bucket);
    QKAtomTableAdd(table, name, bucket);
    // Each text is stored with its terminator, back to back in the first block.
    used += static_cast<int32_t>(std::strlen(name)) + 1;
  }
  ASSERT_EQ(table->blocks[0].used, used);
  ASSERT_GT(used + 5001, 8192);
  std::string longText(5000, 'x');
  uint32_t place = QKAtomTableStoreString(table, longText.c_str());
  // A place holds the block index in its high 16 bits and the offset in its low ones: block 1,
  // offset 0.
  EXPECT_EQ(place, 1u << 16);
  ASSERT_EQ(table->blockCount, 2);
  // The text needs more than a later block, so it gets a block of exactly 5001 bytes.
  EXPECT_EQ(table->blocks[1].size, 5001);
  EXPECT_EQ(table->blocks[1].used, 5001);
  // The full block takes nothing more: the next text opens a block of the later size.
  EXPECT_EQ(QKAtomTableStoreString(table, "y"), 2u << 16);
  EXPECT_EQ(table->blocks[2].size, 4096);
  // "y" and its terminator take offsets 0 and 1, so "z" goes to 2.
  EXPECT_EQ(QKAtomTableStoreString(table, "z"), (2u << 16) | 2);
  QKAtomTableDestroy(table);
}

TEST(AtomTable, ChainsHoldTextsOfOneBucket) {
  // A single bucket puts every text into one chain.
  QKAtomTable* table = QKAtomTableNew(1, 0, 0, 0);  // every text in one bucket
  const char* texts[] = {"", "b", "a", "ab", "ba"};
  for (const char* text : texts) {
    int32_t bucket = -1;
    // A miss reports the bucket to pass to QKAtomTableAdd.
    ASSERT_EQ(QKAtomTableFind(table, text, &bucket), QKAtomNone);
    EXPECT_EQ(bucket, 0);
    QKAtomTableAdd(table, text, bucket);
  }
  // Atoms number in the order they were added, whatever the chain order, the empty text included.
  for (QKAtom atom = 0; atom < 5; ++atom) {
    EXPECT_EQ(QKAtomTableFind(table, texts[atom], nullptr), atom);
    EXPECT_STREQ(QKAtomTableGetString(table, atom), texts[atom]);
  }
  QKAtomTableDestroy(table);
  // Zero buckets is refused.
  EXPECT_EQ(CodeRaisedBy([] { QKAtomTableNew(0, 1024, 8192, 4096); }), genErrBadParm);
}

TEST(AtomTable, RefusedBeforeStartUp) {
  // Without the fixture no table exists yet.
  EXPECT_EQ(CodeRaisedBy([] { QKAtomFromString("Rect"); }), genErrBadParm);
}

}  // namespace
