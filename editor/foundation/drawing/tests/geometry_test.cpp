/*
 * Tests the value types of drawing geometry: TRect, TPoint, TLineHeight and TZoomScale. A TRect is
 * left, top, right, bottom, and it is empty when right does not exceed left or bottom does not
 * exceed top, so inverted rectangles count as empty. Union and Intersects skip empty operands,
 * while Intersect and the edge operations work on the raw coordinates. Centring, pinning and
 * mapping use integer division that truncates toward zero. TZoomScale steps through a fixed ladder
 * of scales by doubling and halving, and it stops with a 0 answer at either end.
 */
#include "editor/foundation/drawing/geometry.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TRectTest, UnionTakesOtherWhenEmptyAndIgnoresEmptyOther)
{
    TRect r = TRect::kEmpty;
    r.Union(TRect(5, 5, 10, 10));
    EXPECT_EQ(r, TRect(5, 5, 10, 10));

    r.Union(TRect::kEmpty);
    EXPECT_EQ(r, TRect(5, 5, 10, 10));
    // Right 15 is less than left 20, so the rectangle is empty and adds nothing.
    r.Union(TRect(20, 20, 15, 30));  // inverted
    EXPECT_EQ(r, TRect(5, 5, 10, 10));

    r.Union(TRect(0, 7, 8, 12));
    // Left is min(5, 0) = 0, top stays 5, right stays 10, and bottom is max(10, 12) = 12.
    EXPECT_EQ(r, TRect(0, 5, 10, 12));

    TRect inverted(3, 3, 1, 1);
    // An empty receiver takes the other rectangle as it is, even when that one is empty too.
    inverted.Union(TRect(4, 4, 4, 4));  // empty into empty still copies
    EXPECT_EQ(inverted, TRect(4, 4, 4, 4));
}

TEST(TRectTest, IntersectsNeedsOverlapNotSharedEdge)
{
    // Edges are half-open: sharing x = 10 is not overlap.
    EXPECT_FALSE(TRect(0, 0, 10, 10).Intersects(TRect(10, 0, 20, 10)));
    EXPECT_FALSE(TRect(0, 0, 10, 10).Intersects(TRect(0, 10, 10, 20)));
    EXPECT_TRUE(TRect(0, 0, 10, 10).Intersects(TRect(9, 9, 20, 20)));
    EXPECT_FALSE(TRect(0, 0, 10, 10).Intersects(TRect(2, 2, 2, 8)));  // empty other
    EXPECT_TRUE(TRect::kMax.Intersects(TRect(-5, -5, 5, 5)));

    TRect disjoint(0, 0, 10, 10);
    disjoint.Intersect(TRect(20, 20, 30, 30));
    // Intersect takes the larger left and top and the smaller right and bottom, giving (20, 20,
    // 10, 10) without normalising it.
    EXPECT_EQ(disjoint, TRect(20, 20, 10, 10));
    EXPECT_TRUE(disjoint.IsEmpty());
    EXPECT_FALSE(disjoint.Intersects(TRect(0, 0, 100, 100)));
    EXPECT_FALSE(TRect(0, 0, 100, 100).Intersects(disjoint));

    TRect overlap(0, 0, 10, 10);
    overlap.Intersect(TRect(5, -5, 20, 7));
    // max(0, 5) = 5, max(0, -5) = 0, min(10, 20) = 10 and min(10, 7) = 7.
    EXPECT_EQ(overlap, TRect(5, 0, 10, 7));
}

TEST(TRectTest, CenterTruncatesTowardZeroAndCenterAtMoves)
{
    // (-3 + 0) / 2 = -1.5, which truncates to -1. Likewise 5 / 2 and 9 / 2 give 2 and 4.
    EXPECT_EQ(TRect(-3, -3, 0, 0).GetCenter(), TPoint(-1, -1));
    EXPECT_EQ(TRect(0, 0, 5, 9).GetCenter(), TPoint(2, 4));

    TRect r(0, 0, 10, 20);
    r.CenterAt(TPoint(100, 100));
    // Keeps the 10 x 20 size: 100 - 5 = 95 to 105 across and 100 - 10 = 90 to 110 down.
    EXPECT_EQ(r, TRect(95, 90, 105, 110));
}

TEST(TRectTest, EdgeOperations)
{
    TRect r(1, 2, 3, 4);
    r.Offset(TPoint(10, 20));
    EXPECT_EQ(r, TRect(11, 22, 13, 24));
    r.Inset(TPoint(-1, -2));
    // A negative inset grows each side, taking 11 - 1 = 10 and 13 + 1 = 14 across, and 22 - 2 = 20
    // and 24 + 2 = 26 down.
    EXPECT_EQ(r, TRect(10, 20, 14, 26));
    r.SetSize(TPoint(5, 6));
    // The top-left stays put, and the size sets right to 10 + 5 = 15 and bottom to 20 + 6 = 26.
    EXPECT_EQ(r, TRect(10, 20, 15, 26));
    r.SetBottomRight(TPoint(40, 50));
    EXPECT_EQ(r, TRect(10, 20, 40, 50));
    r.UnionPoint(TPoint(60, 5));
    EXPECT_EQ(r, TRect(10, 5, 60, 50));  // the point becomes the edge itself

    TRect inverted(10, 20, 0, 5);
    inverted.Normalize();
    EXPECT_EQ(inverted, TRect(0, 5, 10, 20));
    inverted.MakeEmpty();
    EXPECT_EQ(inverted, TRect::kEmpty);
    EXPECT_EQ(TRect(TPoint(1, 2), TPoint(3, 4)), TRect(1, 2, 3, 4));
    // kMax uses plus and minus 2147483647, not the most negative int.
    EXPECT_EQ(TRect::kMax, TRect(-2147483647, -2147483647, 2147483647, 2147483647));
}

TEST(TRectTest, PinPoint)
{
    // Pinning clamps into the closed range of each axis. On an inverted axis the point goes to the
    // midpoint, (10 + 0) / 2 = 5 and (-3 + -9) / 2 = -6.
    struct Case { TRect rect; TPoint in; TPoint out; };
    const std::vector<Case> cases = {
        {TRect(0, 0, 10, 10), TPoint(15, -4), TPoint(10, 0)},
        {TRect(0, 0, 10, 10), TPoint(3, 7), TPoint(3, 7)},
        {TRect(0, 0, 10, 10), TPoint(-1, 11), TPoint(0, 10)},
        {TRect(10, 0, 0, 10), TPoint(50, 50), TPoint(5, 10)},  // inverted horizontally
        {TRect(0, -3, 10, -9), TPoint(4, 0), TPoint(4, -6)},   // inverted vertically
    };
    for (const Case& c : cases) {
        TPoint p = c.in;
        c.rect.PinPoint(p);
        EXPECT_EQ(p, c.out) << c.in.x << "," << c.in.y;
    }
}

TEST(TRectTest, MapPointIsProportionalAndTruncates)
{
    TPoint p(5, 5);
    TRect(0, 0, 10, 10).MapPoint(p, TRect(100, 200, 120, 230));
    // x maps as 100 + 5 * 20 / 10 = 110, and y as 200 + 5 * 30 / 10 = 215.
    EXPECT_EQ(p, TPoint(110, 215));

    TPoint q(-3, 7);
    TRect(0, 0, 2, 3).MapPoint(q, TRect(0, 0, 1, 1));
    EXPECT_EQ(q, TPoint(-1, 2));  // -1.5 and 2.33 truncate toward zero
}

TEST(TLineHeightTest, UnionTakesLargerAscentAndDescent)
{
    // The second value is the height, so this line has a descent of 10.
    TLineHeight line(10, 20);
    // Ascent becomes max(10, 12) = 12, descent max(10, 15 - 12 = 3) = 10, and height 12 + 10 = 22.
    line.Union(12, 15);
    EXPECT_EQ(line.ascent, 12);
    EXPECT_EQ(line.height, 22);

    // The descent becomes 30 - 5 = 25, so the height is 12 + 25 = 37.
    line.Union(5, 30);
    EXPECT_EQ(line.ascent, 12);
    EXPECT_EQ(line.height, 37);
}

TEST(TZoomScaleTest, StepsThroughTheScalesAndStopsAtTheLimits)
{
    TZoomScale zoom = TZoomScale::kMin;
    EXPECT_FALSE(zoom.CanZoomOut());
    // Zooming out at the smallest scale answers 0 and leaves the scale unchanged.
    EXPECT_EQ(zoom.ZoomOut(), 0);
    EXPECT_EQ(zoom, TZoomScale::kMin);

    const std::vector<int> percents = {12, 25, 50, 100, 200, 400, 800};
    for (size_t i = 0; i < percents.size(); ++i) {
        EXPECT_EQ(zoom.GetPercent(), percents[i]);
        // Each step answers 1, except the step from 800 percent, which answers 0.
        EXPECT_EQ(zoom.ZoomIn(), i + 1 < percents.size() ? 1 : 0);
    }
    EXPECT_EQ(zoom, TZoomScale::kMax);
    EXPECT_FALSE(zoom.CanZoomIn());
    EXPECT_TRUE(zoom.CanZoomOut());

    for (size_t i = percents.size(); i-- > 0;) {
        EXPECT_EQ(zoom.GetPercent(), percents[i]);
        EXPECT_EQ(zoom.ZoomOut(), i > 0 ? 1 : 0);
    }
    EXPECT_EQ(zoom, TZoomScale::kMin);

    TZoomScale one = TZoomScale::kOne;
    one.ZoomIn();
    // From one to one, a step in doubles the numerator to 2 over 1.
    EXPECT_EQ(one.GetNumerator(), TPoint(2, 2));
    EXPECT_EQ(one.GetDenominator(), TPoint(1, 1));

    TZoomScale half(TPoint(1, 1), TPoint(2, 2));
    half.ZoomIn();
    // A step in from one half gives 1 over 1, which compares equal to kOne.
    EXPECT_EQ(half, TZoomScale::kOne);
}

TEST(TPointTest, Arithmetic)
{
    EXPECT_EQ(TPoint(5, 3) - TPoint(7, -2), TPoint(-2, 5));
    EXPECT_EQ(-TPoint(4, -9), TPoint(-4, 9));
    EXPECT_EQ(TPoint::kZero, TPoint(0, 0));
    TPoint p;
    p.Set(8, 9);
    EXPECT_EQ(p, TPoint(8, 9));
}
