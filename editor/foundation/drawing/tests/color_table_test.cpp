/*
 * Checks the process-wide colour table used through TColorTable's static calls and gColorTable.
 * Added entries are found again by exact colour. Fixed entries are looked up by index and take
 * their colours from gPreferences.pageColors. Entries added in one test stay in the table for the
 * next, and a test that changes the preferences puts them back.
 */
#include "editor/foundation/drawing/color_table.h"

#include <gtest/gtest.h>

#include "editor/foundation/services/preferences.h"

TEST(TColorTableTest, AddedEntriesAreFoundAgainAndStayApartFromFixedOnes)
{
    TColorEntry* orange = TColorTable::FindOrAddColor(TRGBColor(255, 128, 0));
    EXPECT_EQ(TColorTable::FindOrAddColor(TRGBColor(255, 128, 0)), orange);
    EXPECT_EQ(gColorTable.FindOrAdd(TRGBColor(255, 128, 0)), orange);
    // Lookup is by exact colour: one unit of blue apart already makes a new entry.
    EXPECT_NE(TColorTable::FindOrAddColor(TRGBColor(255, 128, 1)), orange);

    TColorEntry* text = TColorTable::GetFixedEntry(0);
    // Asking for a fixed entry's colour returns a separate added entry, so a fixed and an added
    // entry never share a pointer.
    TColorEntry* added = TColorTable::FindOrAddColor(text->color);
    EXPECT_NE(added, text);
    int index = -1;
    EXPECT_FALSE(TColorTable::GetFixedIndex(added, index));
    EXPECT_TRUE(TColorTable::GetFixedIndex(text, index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(TColorTable::GetFixedIndex(TColorTable::GetFixedEntry(7), index));
    EXPECT_EQ(index, 7);
    // With no argument GetEntry falls back to fixed entry 0.
    EXPECT_EQ(TColorTable::GetEntry(), text);
    EXPECT_EQ(TColorTable::GetEntry(orange), orange);
}

TEST(TColorTableTest, FixedEntriesFollowThePreferences)
{
    EXPECT_EQ(TColorTable::GetFixedEntry(1)->color, TRGBColor(0, 0, 255));
    EXPECT_EQ(TColorTable::GetFixedEntry(7)->color, TRGBColor(192, 192, 192));

    const TRGBColor oldText = gPreferences.pageColors[0];
    const TRGBColor oldTag = gPreferences.pageColors[5];
    const TRGBColor textBefore = TColorTable::GetFixedEntry(0)->color;
    // Entry 5 follows the new preference at once, while entry 0 keeps the colour it had.
    gPreferences.pageColors[0] = TRGBColor(1, 1, 1);
    gPreferences.pageColors[5] = TRGBColor(10, 20, 30);
    EXPECT_EQ(TColorTable::GetFixedEntry(5)->color, TRGBColor(10, 20, 30));
    EXPECT_EQ(TColorTable::GetFixedEntry(0)->color, textBefore);
    // Both are restored because later checks expect the defaults, such as entry 1 blue and entry 7
    // light grey.
    gPreferences.pageColors[0] = oldText;
    gPreferences.pageColors[5] = oldTag;
    EXPECT_EQ(TColorTable::GetFixedEntry(5)->color, oldTag);
}

TEST(TColorTableTest, CompareEntries)
{
    TColorEntry* fixed0 = TColorTable::GetFixedEntry(0);
    TColorEntry* fixed1 = TColorTable::GetFixedEntry(1);
    TColorEntry* teal = TColorTable::FindOrAddColor(TRGBColor(0, 128, 128));
    TColorEntry* navy = TColorTable::FindOrAddColor(TRGBColor(0, 0, 128));
    TColorEntry loose(TRGBColor(0, 128, 128));  // an entry outside the table

    // The result tells which side is fixed: 1 when only the first is, 2 when only the second is,
    // and 3 for two added entries of different colours. It is 0 for two fixed entries, or for
    // equal colours even against an entry outside the table.
    EXPECT_EQ(TColorTable::CompareEntries(fixed0, fixed1), 0);
    EXPECT_EQ(TColorTable::CompareEntries(fixed1, teal), 1);
    EXPECT_EQ(TColorTable::CompareEntries(teal, fixed0), 2);
    EXPECT_EQ(TColorTable::CompareEntries(teal, &loose), 0);
    EXPECT_EQ(TColorTable::CompareEntries(teal, navy), 3);
}

TEST(TColorTableTest, FormatEntryColorWritesLowerHex)
{
    TColorEntry* entry = TColorTable::FindOrAddColor(TRGBColor(171, 205, 239));
    // 171, 205 and 239 are 0xab, 0xcd and 0xef, two lower-case digits each.
    EXPECT_STREQ(TColorTable::FormatEntryColor(entry), "#abcdef");
    EXPECT_STREQ(TColorTable::FormatEntryColor(TColorTable::GetFixedEntry(2)), "#ff0000");
}
