/*
 * Checks how TExtent combines width, height and ascent, where descent is height minus ascent. kA
 * (10, 20, 15) and kB (5, 30, 10) are used throughout. Side by side: width 10+5+2 = 17, with the
 * larger ascent 15 and larger descent 20, giving height 35. Stacked: the wider width, height
 * 20+30+2 = 52, and the baseline at the bottom.
 */
#include "editor/model/text/extent.h"

#include <gtest/gtest.h>

namespace {

TExtent Of(int32_t width, int32_t height, int32_t ascent)
{
    TExtent e;
    e.Set(width, height, ascent);
    return e;
}

const TExtent kA = Of(10, 20, 15);  // descent 5
const TExtent kB = Of(5, 30, 10);   // descent 20
const TPoint kGap(2, 2);

}  // namespace

TEST(Extent, BesideSharesTheBaseline)
{
    TExtent r;
    TExtent::Beside(r, kA, kB, kGap);
    EXPECT_EQ(r, Of(17, 35, 15));
    // The side-by-side kind 0 ignores the gap's y, here 99; stacking likewise ignores its x.
    TExtent::Join(r, 0, kA, kB, TPoint(2, 99));
    EXPECT_EQ(r, Of(17, 35, 15));
    TExtent joined = kA;
    joined.Join(7, kB, kGap);
    EXPECT_EQ(joined, Of(17, 35, 15));
}

TEST(Extent, StackedPutsTheBaselineAtTheBottom)
{
    TExtent r;
    TExtent::Stacked(r, kA, kB, kGap);
    EXPECT_EQ(r, Of(10, 52, 52));
    TExtent::Join(r, TExtent::kStacked, kA, kB, TPoint(99, 2));
    EXPECT_EQ(r, Of(10, 52, 52));
    TExtent joined = kA;
    joined.Join(TExtent::kStacked, kB, kGap);
    EXPECT_EQ(joined, Of(10, 52, 52));
}

TEST(Extent, MinMaxAndUnionTakeAscentAndDescentApart)
{
    TExtent r;
    // Min takes ascent min(15,10) = 10 and descent min(5,20) = 5 separately, so height 15 is below
    // both operands'.
    TExtent::Min(r, kA, kB);
    EXPECT_EQ(r, Of(5, 15, 10));
    TExtent::Max(r, kA, kB);
    EXPECT_EQ(r, Of(10, 35, 15));
    TExtent u = kB;
    u.Union(kA);
    EXPECT_EQ(u, Of(10, 35, 15));
    // An operand may be the result.
    r = kA;
    TExtent::Min(r, r, kB);
    EXPECT_EQ(r, Of(5, 15, 10));
}

TEST(Extent, Margins)
{
    TExtent e = kA;
    // Margins add twice on each axis and once to the ascent: 10+8 = 18, 20+6 = 26, 15+3 = 18.
    EXPECT_EQ(e.AddMargins(TPoint(4, 3)), Of(18, 26, 18));
    EXPECT_EQ(e, Of(18, 26, 18));
    EXPECT_EQ(e.RemoveMargins(TPoint(4, 3)), kA);
    EXPECT_EQ(TExtent::ScaleMargins(3, TPoint(4, -2)), TPoint(12, -6));
}

TEST(Extent, Setters)
{
    TExtent e;
    e.Set(4, 9);
    EXPECT_EQ(e, Of(4, 9, 9));
    e.SetAll(6);
    EXPECT_EQ(e, Of(6, 6, 6));
    e.SetFromSize(TPoint(3, 8), 5);
    EXPECT_EQ(e, Of(3, 8, 5));
    e.SetBaselineAtBottom(kB);
    EXPECT_EQ(e, Of(5, 30, 30));
}
