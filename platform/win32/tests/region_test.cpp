/*
 * Tests CRgn and the region functions behind it. It covers the five combine modes and their region
 * kinds, point and rectangle hit tests, offsets, copies and equality, polygon regions, and calls
 * on a deleted handle. It also checks that coordinates at the limits of the 32-bit range are
 * accepted while a move past them is refused.
 */
#include <gtest/gtest.h>

#include "platform/win32/region.h"

namespace {

// Ignores GetRgnBox's result; tests that need it call GetRgnBox directly.
RECT Box(const CRgn& region) {
    RECT box;
    region.GetRgnBox(&box);
    return box;
}

// Lets EXPECT_TRUE compare two boxes field by field.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// For each mode: the region kind CombineRgn must return, the bounding box, one point that must be
// inside and one that must be outside.
struct CombineCase {
    int mode;
    int kind;
    RECT box;
    POINT inside;
    POINT outside;
};

// Two squares overlapping in (5, 5, 10, 10).
TEST(Regions, CombineModes) {
    // OR gives a complex region with box (0,0,15,15), and (12,2) lies in that box but in neither
    // square. XOR removes the overlap, so (7,7) is outside. DIFF keeps an L shape with an
    // unchanged box. COPY takes only the first square, where (10,10) is outside because right and
    // bottom edges are excluded.
    const CombineCase cases[] = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {7, 7}, {2, 2}},
        {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {12, 2}},
        {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {2, 2}, {7, 7}},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {2, 7}, {7, 7}},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {9, 9}, {10, 10}},
    };
    for (const CombineCase& c : cases) {
        CRgn a, b, result;
        a.CreateRectRgn(0, 0, 10, 10);
        b.CreateRectRgn(5, 5, 15, 15);
        // CombineRgn writes into a region that already exists, so the result is created first as
        // an empty rectangle.
        result.CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(result.CombineRgn(&a, &b, c.mode), c.kind) << c.mode;
        EXPECT_TRUE(Box(result) == c.box) << c.mode;
        EXPECT_TRUE(result.PtInRegion(c.inside)) << c.mode;
        EXPECT_FALSE(result.PtInRegion(c.outside)) << c.mode;
    }
}

TEST(Regions, TestsBoxesAndOffsets) {
    CRgn square;
    square.CreateRectRgn(0, 0, 10, 10);
    EXPECT_TRUE(square.PtInRegion(0, 0));
    EXPECT_TRUE(square.PtInRegion(9, 9));
    EXPECT_FALSE(square.PtInRegion(10, 10));
    // "touching" shares only the edge x = 10, which the square excludes. "empty" has zero width,
    // so it is not in the region even though it sits inside the square.
    RECT touching{10, 0, 20, 10}, overlapping{9, 9, 20, 20}, empty{5, 5, 5, 8};
    EXPECT_FALSE(square.RectInRegion(&touching));
    EXPECT_TRUE(square.RectInRegion(&overlapping));
    EXPECT_FALSE(square.RectInRegion(&empty));
    EXPECT_EQ(square.OffsetRgn(3, -2), SIMPLEREGION);
    EXPECT_TRUE(Box(square) == (RECT{3, -2, 13, 8}));

    CRgn copy, same;
    copy.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(copy.CopyRgn(&square), SIMPLEREGION);
    same.CreateRectRgn(3, -2, 13, 8);
    EXPECT_TRUE(copy.EqualRgn(&same));
    // Removing an equal region leaves nothing, giving NULLREGION and an all-zero box.
    EXPECT_EQ(copy.CombineRgn(&copy, &same, RGN_DIFF), NULLREGION);
    EXPECT_TRUE(Box(copy) == (RECT{0, 0, 0, 0}));
    EXPECT_FALSE(copy.EqualRgn(&same));
}

TEST(Regions, PolygonsAndDeadHandles) {
    // The hypotenuse runs from (20,0) to (0,10), so inside means x/20 + y/10 < 1. (2,2) gives 0.3
    // and is inside; (15,8) gives 1.55 and is outside, though it lies in the box.
    POINT triangle[3] = {{0, 0}, {20, 0}, {0, 10}};
    CRgn polygon;
    ASSERT_TRUE(polygon.CreatePolygonRgn(triangle, 3, WINDING));
    EXPECT_TRUE(Box(polygon) == (RECT{0, 0, 20, 10}));
    EXPECT_TRUE(polygon.PtInRegion(2, 2));
    EXPECT_FALSE(polygon.PtInRegion(15, 8));

    // The raw handle is kept past DeleteObject so the test can check that each later call on it
    // reports failure.
    HRGN handle = polygon;
    ASSERT_TRUE(polygon.DeleteObject());
    RECT box;
    EXPECT_EQ(GetRgnBox(handle, &box), ERROR);
    EXPECT_FALSE(PtInRegion(handle, 2, 2));
    CRgn result;
    result.CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(CombineRgn(result, handle, result, RGN_OR), ERROR);
}

}  // namespace

namespace {

// Coordinates beyond the coordinate space are held at its edge; moves beyond it are refused.
TEST(Regions, CoordinatesStayInsideTheCoordinateSpace) {
    CRgn huge;
    ASSERT_TRUE(huge.CreateRectRgn(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
    EXPECT_TRUE(huge.PtInRegion(0, 0));
    // Moving by INT32_MAX would leave the coordinate space, so it returns ERROR and leaves the
    // region where it was.
    EXPECT_EQ(huge.OffsetRgn(INT32_MAX, 0), ERROR);
    EXPECT_TRUE(huge.PtInRegion(0, 0));
    POINT wide[3] = {{0, 0}, {INT32_MAX, 0}, {0, 1000}};
    CRgn polygon;
    ASSERT_TRUE(polygon.CreatePolygonRgn(wide, 3, ALTERNATE));
    EXPECT_TRUE(polygon.PtInRegion(10, 10));
}

}  // namespace
