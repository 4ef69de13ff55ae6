/*
 * Unit tests for the selection specifier types. They check equality: ranges ignore the lean, while
 * insertion points and selections compare it too. They also check the no-selection constant,
 * Contains, Extend, shifting by +=, and SetSpan.
 */
#include <gtest/gtest.h>

#include "editor/editing/selection/no_selection.h"

TEST(Selection, RangesCompareByTheirEndsAndPointsByTheirLeanToo) {
    EXPECT_TRUE(TRangeSpecifier(3, 5, 0) == TRangeSpecifier(3, 5, 1));
    EXPECT_FALSE(TRangeSpecifier(3, 5, 0) != TRangeSpecifier(3, 5, 1));
    EXPECT_FALSE(TInsertionSpecifier(3, 0) == TInsertionSpecifier(3, 1));
    EXPECT_TRUE(TInsertionSpecifier(3, 0) != TInsertionSpecifier(3, 1));
    EXPECT_TRUE(TSelectionSpecifier(2, 4, 0) != TSelectionSpecifier(2, 4, 1));
    // The drawing mode takes part in selection equality: 0..0 hidden matches gNoSelection, but
    // 0..0 shown does not.
    EXPECT_TRUE(gNoSelection == TSelectionSpecifier(0, 0, kSelectionHidden));
    EXPECT_FALSE(gNoSelection == TSelectionSpecifier(0, 0, kSelectionShown));
}

TEST(Selection, ContainsHoldsOnlyStrictlyInsideForACaret) {
    struct Case {
        TRangeSpecifier range, other;
        bool contains;
    };
    // A caret inside 2..8 counts only strictly inside, so 3..3 holds but 2..2 and 8..8 do not. An
    // empty range contains nothing, not even itself. A non-empty range contains itself, and
    // negative offsets behave like any others.
    const Case cases[] = {
        {{5, 5}, {5, 5}, false},  {{5, 5}, {4, 6}, false}, {{2, 8}, {2, 2}, false},
        {{2, 8}, {8, 8}, false},  {{2, 8}, {3, 3}, true},  {{2, 8}, {2, 8}, true},
        {{2, 8}, {1, 4}, false},  {{2, 8}, {4, 9}, false}, {{-4, -1}, {-3, -2}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.range.Contains(c.other), c.contains) << c.range.start << ".." << c.range.end << " "
                                                          << c.other.start << ".." << c.other.end;
}

TEST(Selection, ExtendAndMoveKeepTheLean) {
    TRangeSpecifier range(5, 7, 1);
    // Extend takes the union of the ends, so 5..7 with 2..6 gives 2..7. It keeps the receiver's
    // lean of 1, not the argument's 0.
    range.Extend(TRangeSpecifier(2, 6, 0));
    EXPECT_EQ(range.start, 2);
    EXPECT_EQ(range.end, 7);
    EXPECT_EQ(range.lean, 1);
    range += 3;
    EXPECT_EQ(range.start, 5);
    EXPECT_EQ(range.end, 10);
    EXPECT_EQ(range.lean, 1);
    TInsertionSpecifier point(4, 1);
    point += -2;
    EXPECT_EQ(point.offset, 2);
}

TEST(Selection, SetSpanRunsFromTheAnchorToThePoint) {
    const TRangeSpecifier anchor(10, 12, 1);
    struct Case {
        TInsertionSpecifier point;
        int32_t start, end, lean;
    };
    // With anchor 10..12, a point at 4 spans 4..12 with lean 0, and a point at 15 spans 10..15
    // with lean 1. A point at the anchor's start gives back the anchor range with lean 0.
    for (const Case& c : {Case{{4, 0}, 4, 12, 0}, Case{{15, 0}, 10, 15, 1}, Case{{10, 0}, 10, 12, 0}}) {
        TRangeSpecifier span;
        span.SetSpan(anchor, c.point);
        EXPECT_EQ(span.start, c.start) << c.point.offset;
        EXPECT_EQ(span.end, c.end) << c.point.offset;
        EXPECT_EQ(span.lean, c.lean) << c.point.offset;
    }
    TRangeSpecifier self(1, 3, 0);
    // Spanning from the range itself to 9 leaves 1..3 rather than giving 1..9.
    self.SetSpan(self, TInsertionSpecifier(9, 1));
    EXPECT_EQ(self.start, 1);
    EXPECT_EQ(self.end, 3);
}
