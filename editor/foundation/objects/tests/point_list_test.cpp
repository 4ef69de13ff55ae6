/*
 * Checks that TPointList copies hold their own points, that reading at or past the count throws
 * code 2, and that scaling multiplies each coordinate and then truncates.
 */
#include "editor/foundation/objects/point_list.h"

#include <gtest/gtest.h>

#include "testing/thrown_code.h"

TEST(TPointListTest, CopiesOwnTheirPoints)
{
    TPointList list;
    for (int i = 0; i < 7; ++i)  // past two growth steps
        list.AddPoint(TPoint(i, -i));
    ASSERT_EQ(list.GetCount(), 7u);

    // Offsetting the original after the copy leaves the copy's point 6 at (6, -6), so the copy
    // holds its own storage.
    TPointList copy(list);
    list.Offset(TPoint(100, 200));
    EXPECT_EQ(list.GetPoint(6), TPoint(106, 194));
    EXPECT_EQ(copy.GetPoint(6), TPoint(6, -6));

    copy = list;
    EXPECT_EQ(copy.GetCount(), 7u);
    EXPECT_EQ(copy.GetPoint(0), TPoint(100, 200));
    copy = copy;
    EXPECT_EQ(copy.GetPoint(3), TPoint(103, 197));
}

TEST(TPointListTest, IndexAtCountThrowsTwo)
{
    TPointList list;
    list.AddPoint(TPoint(1, 1));
    EXPECT_EQ(ThrownCode([&] { list.GetPoint(1); }), 2);
    // ThrownCode answers -1 when the call throws nothing.
    EXPECT_EQ(ThrownCode([&] { list.GetPoint(0); }), -1);
}

TEST(TPointListTest, ScaleMultipliesThenTruncates)
{
    TPointList list;
    list.AddPoint(TPoint(7, 15));
    list.AddPoint(TPoint(-9, 3));
    list.Scale(TZoomScale::kMin);
    EXPECT_EQ(list.GetPoint(0), TPoint(0, 1));
    EXPECT_EQ(list.GetPoint(1), TPoint(-1, 0));

    TPointList grown;
    grown.AddPoint(TPoint(3, -4));
    grown.Scale(TZoomScale(TPoint(3, 3), TPoint(2, 2)));
    // The scale is built from (3, 3) over (2, 2): 3 × 3 / 2 = 4.5 truncates to 4, and -4 × 3 / 2 =
    // -6 exactly.
    EXPECT_EQ(grown.GetPoint(0), TPoint(4, -6));
}
