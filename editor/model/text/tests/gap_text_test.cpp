/*
 * Tests TGapText and TCheapText against plain strings. Edits are checked against a std::u16string
 * model over thousands of seeded steps. Other tests cover capacity growth and shrinking, narrow
 * copies with line-end translation, line-end conversion, and word and paragraph searches. Every
 * text carries a terminator counted in GetLength, so an empty text has length 1 and the model is
 * always compared with the characters before it.
 */
#include "editor/model/text/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>

#include "editor/model/text/cheap_text.h"
#include "editor/model/text/tests/text_test_support.h"

TEST(GapText, AnEmptyTextHasOnlyItsTerminator) {
    NeedFonts();
    TGapText text(0);
    EXPECT_EQ(text.GetLength(), 1);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(text.GetCapacity(), 64);
    EXPECT_EQ(text.CopyWideText(0, 0, 0), nullptr);
    // Offsets -1 and 1 lie outside an empty text's editable range, so both replaces leave it
    // empty.
    text.Replace(-1, 0, Runes(U("x")), 1);
    text.Replace(1, 0, Runes(U("x")), 1);
    EXPECT_TRUE(text.IsEmpty());
    // An end at the length keeps the terminator.
    text.Replace(0, 1, Runes(U("abc")), 3);
    EXPECT_EQ(Chars(text), U("abc"));
    EXPECT_TRUE(text.HasTerminator());
}

TEST(GapText, RandomEditsKeepTheCharactersOfAPlainString) {
    NeedFonts();
    std::mt19937 random(15);
    TGapText text(0);
    std::u16string model;
    for (int step = 0; step < 4000; ++step) {
        // start ranges over 0..size and end over start..size. Every 50th step may insert up to 299
        // characters so storage must grow, and other steps at most 3. One edit in three is a pure
        // insertion.
        long start = random() % (model.size() + 1);
        long end = start + random() % (model.size() - start + 1);
        std::u16string insert;
        for (int n = random() % (step % 50 == 0 ? 300 : 4); n > 0; --n)
            insert += static_cast<char16_t>('a' + random() % 26);
        if (random() % 3 == 0)
            end = start;
        text.Replace(start, end, Runes(insert), static_cast<long>(insert.size()));
        model.replace(start, end - start, insert);
        ASSERT_EQ(Chars(text), model) << step;
        ASSERT_LE(text.GetLength(), text.GetCapacity());
    }
    unsigned short* block = nullptr;
    long mid = text.GetLength() / 2;
    // The whole range comes back as one contiguous run, with block as storage the caller frees. A
    // start past the end gives null.
    const unsigned short* run = text.GetCharPointer(&block, 0, text.GetLength() - 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(run), text.GetLength() - 1), model);
    EXPECT_EQ(text.GetCharPointer(&block, mid, mid - 1), nullptr);
    free(block);
}

TEST(GapText, CapacityGrowsGeometricallyThenByHalvesAndShrinksWhenSparse) {
    // Below some size the capacity doubles, 1001 to 2002; above it, it grows by half, 2001 + 1000
    // = 3001.
    EXPECT_EQ(GrowCapacity(1001), 2002);
    EXPECT_EQ(GrowCapacity(2001), 3001);
    NeedFonts();
    std::u16string many(40, u'x');
    TGapText text(Runes(many), 40);
    EXPECT_EQ(text.GetCapacity(), 64);
    // Deleting 35 of 40 characters leaves 5 plus the terminator, and the capacity falls from 64 to
    // 33.
    text.Replace(0, 35, nullptr, 0);
    EXPECT_EQ(text.GetCapacity(), 33);
    EXPECT_EQ(Chars(text), U("xxxxx"));
}

// A text that grows past a megabyte moves its characters into a mapping of their own and back
// into the heap when it shrinks: every character stays, wherever the gap stood at each move.
TEST(GapText, ALongTextKeepsItsCharactersAsItGrowsAndShrinksAgain) {
    NeedFonts();
    std::mt19937 random(29);
    TGapText text(0);
    std::u16string model;
    auto insert = [&](long at, long count) {
        std::u16string piece;
        for (long i = 0; i < count; ++i)
            piece += static_cast<char16_t>('a' + random() % 26);
        text.Replace(at, at, Runes(piece), count);
        model.insert(size_t(at), piece);
    };
    // Appending as the page reader does, then inserting in the middle and at the front.
    while (model.size() < 900000)
        insert(long(model.size()), 4000);
    // Appending 4,000 at a time reaches about 900,000 characters. Then 40 inserts of 25,000 at
    // random offsets take it near 1.9 million, with the gap standing anywhere at each growth.
    for (int step = 0; step < 40; ++step)
        insert(long(random() % (model.size() + 1)), 25000);
    ASSERT_EQ(Chars(text), model);
    // Capacity must also hold the terminator, hence size + 1.
    EXPECT_GE(text.GetCapacity(), long(model.size()) + 1);
    // Deleting nearly everything shrinks the text step by step back below the mapped size.
    while (model.size() > 1000) {
        long start = long(random() % (model.size() - 500));
        long end = std::min(long(model.size()), start + long(model.size() / 3));
        text.Replace(start, end, nullptr, 0);
        model.erase(size_t(start), size_t(end - start));
        ASSERT_EQ(Chars(text), model) << model.size();
    }
    EXPECT_LT(text.GetCapacity(), 20000);
    insert(3, 10);
    EXPECT_EQ(Chars(text), model);
}

TEST(GapText, NarrowCopiesWriteDoubleByteCharactersAsTheirTwoBytes) {
    NeedFonts();
    std::u16string s = U("a\nb\r");
    s.insert(1, 1, char16_t(0x8140));
    TGapText text(Runes(s), -1);
    // Mode 1 swaps line feed and carriage return, mode 2 turns both into line feeds, and
    // GetNarrowText keeps them as stored. 0x8140 is written as its two bytes, high byte first.
    char* swapped = text.CopyNarrowText(0, text.GetLength() - 1, 1);
    EXPECT_STREQ(swapped, "a\x81\x40\rb\n");
    free(swapped);
    char* unix = text.CopyNarrowText(0, text.GetLength() - 1, 2);
    EXPECT_STREQ(unix, "a\x81\x40\nb\n");
    free(unix);
    EXPECT_STREQ(text.GetNarrowText(), "a\x81\x40\nb\r");
}

TEST(GapText, ConvertLineEndsMakesLineBreaksAndParagraphs) {
    NeedFonts();
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"a\r\nb", "a\rb"}, {"a\r\n\r\nb", "a\nb"}, {"\r\nb", "\nb"}, {"a\rb", "a\rb"}};
    for (const auto& c : cases) {
        TGapText text(c.in, -1);
        text.ConvertLineEnds();
        EXPECT_EQ(Chars(text), U(c.out)) << c.in;
    }
}

TEST(GapText, WordsAndParagraphs) {
    NeedFonts();
    // Offsets: "one" 0-2, space 3, "two_3" 4-8, space 9, line feed 10, "four" 11-14, terminator
    // 15.
    TGapText text("one two_3 \nfour", -1);
    long start = -1, end = -1;
    // Underscore and digit belong to the word, so offset 5 gives 4..9. At the space, 3, the range
    // is empty.
    text.GetWordRange(5, start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 9);
    text.GetWordRange(3, start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(text.FindWordStartAfter(text.GetLength() - 1), text.GetLength() - 1);
    EXPECT_EQ(text.FindWordStartAfter(0), 4);
    EXPECT_EQ(text.FindWordStartBefore(7), 4);
    // The last paragraph runs from 11 through the terminator to GetLength. No break precedes
    // offset 5, hence -1.
    text.GetParagraphRange(12, start, end);
    EXPECT_EQ(start, 11);
    EXPECT_EQ(end, text.GetLength());
    EXPECT_EQ(text.FindParaBreakBefore(5), -1);
    EXPECT_EQ(text.FindParaBreakAfter(0), 10);
    EXPECT_TRUE(text.IsParaStart(11));
}

TEST(CheapText, EditsCopiesAndCapacities) {
    NeedFonts();
    TCheapText empty(0);
    EXPECT_EQ(empty.GetCapacity(), 6);
    EXPECT_TRUE(empty.IsEmpty());
    TCheapText text("hello world", -1);
    // With integer division, 11 characters give 11/5*6+6 = 18; an empty text still gets 6.
    EXPECT_EQ(text.GetCapacity(), 11 / 5 * 6 + 6);
    text.Replace(5, 11, Runes(U(", cheap text")), -1);
    EXPECT_EQ(Chars(text), U("hello, cheap text"));
    // "cheap" is offsets 7..12 of "hello, cheap text". ReplaceWithText then copies this cheap text
    // into a gap text, and IsEqual compares across the two classes.
    std::unique_ptr<TText> copy(text.CopyRange(7, 12));
    EXPECT_EQ(copy->GetClassID(), 4);
    EXPECT_EQ(Chars(*copy), U("cheap"));
    TGapText gap(0);
    gap.ReplaceWithText(&text, 0, 0);
    EXPECT_EQ(Chars(gap), Chars(text));
    EXPECT_TRUE(gap.IsEqual(&text));
    text.DeleteAll();
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(text.HasTerminator());
}
