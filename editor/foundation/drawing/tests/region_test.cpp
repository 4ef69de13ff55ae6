/*
 * Checks TRegion. A default-made region has no shape, is empty and contains nothing. Using it in
 * Union, == or Intersects throws kThrownMissingOrBadState until an assignment gives it a shape.
 * The other tests cover half-open rectangles, set operations, polygon fill, InsetBounds and
 * copies.
 */
#include "editor/foundation/drawing/region.h"

#include <gtest/gtest.h>

#include "editor/foundation/objects/point_list.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "testing/thrown_code.h"

namespace {

// A 10 by 4 bar on top with a 4 by 6 column under its left end: bounds (0,0,10,10), yet (8,8) lies
// outside.
TRegion LShape()
{
    TRegion r(TRect(0, 0, 10, 4));
    r.Union(TRegion(TRect(0, 4, 4, 10)));
    return r;
}

}  // namespace

TEST(Region, AShapelessRegionIsEmptyAndRefusesCombining)
{
    TRegion none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetBounds(), TRect(0, 0, 0, 0));
    EXPECT_FALSE(none.Contains(TPoint(0, 0)));
    const TRegion square(TRect(0, 0, 5, 5));
    EXPECT_EQ(ThrownCode([&] { none.Union(square); }), kThrownMissingOrBadState);
    EXPECT_EQ(ThrownCode([&] { (void)(square == none); }), kThrownMissingOrBadState);
    EXPECT_EQ(ThrownCode([&] { (void)square.Intersects(none); }), kThrownMissingOrBadState);
    // Assignment from a region with a shape makes the union below legal.
    none = square;
    none.Union(TRegion(TRect(5, 0, 6, 5)));
    EXPECT_EQ(none.GetBounds(), TRect(0, 0, 6, 5));
    // Assignment gives both a shape.
    TRegion a, b;
    a = b;
    EXPECT_TRUE(a.HasShape());
    EXPECT_TRUE(b.HasShape());
    EXPECT_TRUE(a == b);
}

TEST(Region, RectanglesLeaveOutTheirRightAndBottomEdges)
{
    const TRegion r(TRect(0, 0, 10, 10));
    EXPECT_TRUE(r.Contains(TPoint(0, 0)));
    EXPECT_TRUE(r.Contains(TPoint(9, 9)));
    EXPECT_FALSE(r.Contains(TPoint(10, 10)));
    EXPECT_TRUE(r.Intersects(TRect(9, 9, 20, 20)));
    // A rectangle starting at x 10 only touches the right edge, so the two share no pixel.
    EXPECT_FALSE(r.Intersects(TRect(10, 0, 20, 10)));
}

TEST(Region, SetOperations)
{
    TRegion r(TRect(0, 0, 10, 10));
    r.Subtract(TRegion(TRect(0, 0, 10, 10)));
    EXPECT_TRUE(r.IsEmpty());

    r = TRect(0, 0, 10, 10);
    const TRegion before(r);
    r.Subtract(TRegion(TRect(20, 20, 30, 30)));
    EXPECT_TRUE(r == before);
    r.Subtract(TRegion(TRect(5, 0, 10, 10)));
    EXPECT_EQ(r.GetBounds(), TRect(0, 0, 5, 10));

    r.Intersect(TRegion(r));
    EXPECT_EQ(r.GetBounds(), TRect(0, 0, 5, 10));
    // Clips x to 2 through 5 and y to the single row 2.
    r.Intersect(TRegion(TRect(2, 2, 20, 3)));
    EXPECT_EQ(r.GetBounds(), TRect(2, 2, 5, 3));

    r.Xor(TRegion(r));
    EXPECT_TRUE(r.IsEmpty());
    r = TRect(0, 0, 4, 4);
    // The overlap, columns 2 and 3, drops out, leaving columns 0, 1, 4 and 5 within bounds
    // (0,0,6,4).
    r.Xor(TRegion(TRect(2, 0, 6, 4)));
    EXPECT_TRUE(r.Contains(TPoint(0, 0)));
    EXPECT_FALSE(r.Contains(TPoint(2, 0)));
    EXPECT_TRUE(r.Contains(TPoint(5, 0)));

    r.Offset(TPoint(10, 20));
    // Bounds (0,0,6,4) shifted by (10,20).
    EXPECT_EQ(r.GetBounds(), TRect(10, 20, 16, 24));
}

TEST(Region, PolygonsFillByWinding)
{
    TPointList triangle;
    triangle.AddPoint(TPoint(0, 0));
    triangle.AddPoint(TPoint(20, 0));
    triangle.AddPoint(TPoint(0, 10));
    const TRegion r(triangle);
    EXPECT_EQ(r.GetBounds(), TRect(0, 0, 20, 10));
    EXPECT_TRUE(r.Contains(TPoint(2, 2)));
    // (2,2) lies under the edge from (20,0) to (0,10), and (18,8) lies above it.
    EXPECT_FALSE(r.Contains(TPoint(18, 8)));
}

TEST(Region, InsetBoundsKeepsOnlyTheBox)
{
    TRegion l = LShape();
    EXPECT_FALSE(l.Contains(TPoint(8, 8)));
    l.InsetBounds(TPoint(2, 2));
    EXPECT_EQ(l.GetBounds(), TRect(2, 2, 8, 8));
    // (7,7) was outside the L but is inside now, so only the inset box remains.
    EXPECT_TRUE(l.Contains(TPoint(7, 7)));
    // Negative amounts grow the bounds: (2,2,8,8) becomes (0,1,10,9).
    l.InsetBounds(TPoint(-2, -1));
    EXPECT_EQ(l.GetBounds(), TRect(0, 1, 10, 9));
}

TEST(Region, CopiesAreEqualAndIndependent)
{
    const TRegion none;
    // Copying a shapeless region does not throw.
    const TRegion copyOfNone(none);
    EXPECT_TRUE(copyOfNone.IsEmpty());
    TRegion l = LShape();
    TRegion copy(l);
    EXPECT_TRUE(copy == l);
    copy.Offset(TPoint(1, 0));
    // An offset copy differs from the original but still overlaps it.
    EXPECT_TRUE(copy != l);
    EXPECT_TRUE(copy.Intersects(l));
    EXPECT_TRUE(l.Intersects(TRegion(l)));
}
