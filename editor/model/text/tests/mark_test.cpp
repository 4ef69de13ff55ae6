/*
 * Tests how TMark and TMarkList follow edits. A mark covers fLength characters from fPosition, and
 * its flags decide whether it grows, moves, keeps its size or stays put. Table cases pin single
 * insertions and deletions against a mark at 5 of length 3. A seeded run of 3,000 edits on a
 * TEmbeddingText checks that element marks stay on their own characters, stay in position order
 * and vanish with them.
 */
#include "editor/model/text/mark.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>

#include "editor/foundation/objects/iterator.h"
#include "editor/model/text/embedding_text.h"
#include "editor/model/text/tests/text_test_support.h"

TEST(Marks, InsertionsGrowOrMoveByTheFlags) {
    const struct {
        int32_t flags;
        long offset;
        long position, length;
    } cases[] = {{kMarkGrowLeft, 5, 5, 5}, {0, 5, 7, 3}, {kMarkGrowRight, 8, 5, 5}, {0, 8, 5, 3},
                 {0, 6, 5, 5},            {kMarkLocked, 2, 5, 3}, {kMarkFixedSize, 6, 5, 3}};
    for (const auto& c : cases) {
        // Each case inserts 2 characters around a mark on 5..8. At 5 a plain mark moves to 7 while
        // kMarkGrowLeft takes them in. At 8 only kMarkGrowRight grows. Inside, at 6, a plain mark
        // grows to 5 but kMarkFixedSize keeps 3. kMarkLocked stays at 5 for an insert at 2.
        TMark mark(5, 3, c.flags);
        mark.AdjustForInsertion(c.offset, 2, 1);
        EXPECT_EQ(mark.fPosition, c.position) << c.flags << " at " << c.offset;
        EXPECT_EQ(mark.fLength, c.length) << c.flags << " at " << c.offset;
    }
    TMark point(4, 0, kMarkGrowLeft);
    point.AdjustForInsertion(4, 3, 1);
    EXPECT_EQ(point.fLength, 3);
}

TEST(Marks, DeletionsCutMoveOrDeleteTheMark) {
    const struct {
        long at, size;
        int32_t flags;
        long start, count;
        long position, length;
        bool deleted;
    } cases[] = {{5, 3, kMarkFixedSize, 6, 3, 5, 3, false}, {5, 3, kMarkFixedSize, 0, 4, 1, 3, false},
                 {5, 3, kMarkFixedSize, 4, 5, 4, 0, true},  {4, 5, 0, 2, 5, 2, 2, false},
                 {5, 3, 0, 4, 10, 4, 0, true},              {5, 3, 0, 6, 1, 5, 2, false},
                 {5, 3, 0, 7, 5, 5, 2, false},              {5, 3, kMarkLocked, 0, 9, 5, 3, false},
                 {5, 3, 0, 0, 2, 3, 3, false},              {5, 0, kMarkFixedSize, 2, 4, 2, 0, true}};
    for (const auto& c : cases) {
        // A fixed-size mark on 5..8 that loses 4..9 ends at 4, length 0, flagged deleted. A plain
        // mark on 4..9 that loses 2..7 keeps 7..9 as position 2, length 2. A locked mark survives
        // the loss of 0..9 unchanged.
        TMark mark(c.at, c.size, c.flags);
        mark.AdjustForDeletion(c.start, c.count);
        EXPECT_EQ(mark.fPosition, c.position) << c.start << "+" << c.count;
        EXPECT_EQ(mark.fLength, c.length) << c.start << "+" << c.count;
        EXPECT_EQ(mark.HasFlag(kMarkDeleted), c.deleted) << c.start << "+" << c.count;
    }
}

TEST(Marks, EmptyMarksGoButFixedAndLockedOnesStay) {
    TMarkList list(1);
    list.Add(new TMark(3, 0, 0));
    list.Add(new TMark(3, 0, kMarkFixedSize));
    list.Add(new TMark(4, 0, kMarkLocked));
    list.Add(new TMark(5, 2, 0));
    EXPECT_EQ(list.FindAt(3), list.At(0));
    // Of the four marks only the plain empty one is dropped. The fixed-size and locked empty marks
    // and the non-empty one remain.
    list.DeleteEmptyMarks(-1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.FindAt(3), nullptr);
}

// Each element mark sits on its own character; after every edit each surviving mark still sits
// on it, and the marks of deleted characters are gone.
TEST(Marks, ElementMarksFollowTheirCharactersThroughSeededEdits) {
    NeedFonts();
    std::mt19937 random(32);
    TEmbeddingText text(0, nullptr);
    std::map<TMark*, unsigned short> owners;
    // Characters from 0x4E00 upward are each used once, so every mark's own character differs from
    // the letters and line breaks of the other edits.
    unsigned short next = 0x4E00;
    for (int step = 0; step < 3000; ++step) {
        long length = text.GetLength();
        long start = random() % length;
        // start may land on the terminator. There min(length - start, 6) is 1 and end equals
        // start.
        long end = random() % 3 == 0 ? start : start + random() % std::min(length - start, 6L);
        if (random() % 3 == 0 && owners.size() < 200) {
            unsigned short c = next++;
            text.Replace(start, end, &c, 1);
            TElementMark* mark = new TElementMark(nullptr);
            mark->fPosition = start;
            text.GetMarkList()->Add(mark);
            owners[mark] = c;
        } else {
            std::u16string insert = random() % 2 ? U("ab") : U("");
            if (random() % 4 == 0) {
                TStyledText pasted("x\ny", -1, nullptr);
                text.ReplaceWithText(&pasted, start, end);
            } else
                text.Replace(start, end, Runes(insert), static_cast<long>(insert.size()));
        }
        std::map<unsigned short, long> present;
        for (long i = 0; i < text.GetLength() - 1; ++i)
            if (text.GetChar(i) >= 0x4E00)
                present[text.GetChar(i)] = i;
        std::map<TMark*, unsigned short> alive;
        TMarkList* marks = text.GetMarkList();
        // Each listed mark must be one the test created, one character long, on its owner's
        // character, and in position order.
        for (int i = 0; i < marks->Count(); ++i) {
            TMark* mark = marks->At(i);
            ASSERT_TRUE(owners.count(mark)) << step;
            alive[mark] = owners[mark];
            ASSERT_EQ(mark->fLength, 1);
            ASSERT_EQ(text.GetChar(mark->fPosition), owners[mark]) << "step " << step;
            if (i > 0)
                ASSERT_LE(marks->At(i - 1)->fPosition, mark->fPosition);
        }
        for (const auto& [mark, c] : alive)
            ASSERT_TRUE(present.count(c));
        // A mark may go only when its character went.
        for (const auto& [mark, c] : owners)
            ASSERT_TRUE(alive.count(mark) || !present.count(c)) << "a mark of a present character went, step " << step;
        owners = alive;
    }
}
