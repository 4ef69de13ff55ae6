/*
 * Checks the 16.16 fixed-point geometry helpers: rectangle tests and unions, conversion to and
 * from whole-unit QKRect, affine matrix composition, inversion and point or rectangle transforms,
 * and the segment, point and quad intersection tests. F and quadOf build the fixed inputs, so each
 * expected value can be read in ordinary units. Rectangles are braced as left, top, right, bottom,
 * with top above bottom, which is the order quadOf passes them. Matrices map (x, y) to (a x + c y
 * + h, b x + d y + v), as the rotation and the inverse reference checks below bear out.
 */
#include <gtest/gtest.h>

#include <array>

#include "doclib/support/core/fixed_matrix.h"
#include "doclib/support/core/fixed_quad.h"
#include "doclib/support/core/fixed_rect.h"

namespace {

// Scales by 65536 and truncates toward zero, so F(10.5) is 688128 and F(0.4) is 26214.
constexpr Fixed F(double x) { return static_cast<Fixed>(x * 65536); }

// Goes through a FixedRect, so each quad here starts as an axis-aligned box; the arguments come
// bottom before top, but the rect is braced with top second.
FixedQuad quadOf(double left, double bottom, double right, double top) {
  FixedRect r{F(left), F(top), F(right), F(bottom)};
  FixedQuad q;
  QKFixedRectToQuad(&r, &q);
  return q;
}

TEST(FixedRect, TestsAndCombines) {
  // a and touching share only the corner (10, 10), which still counts as intersecting; apart
  // begins half a unit to the right of a.
  FixedRect a{F(0), F(10), F(10), F(0)}, touching{F(10), F(20), F(20), F(10)};
  FixedRect apart{F(10.5), F(20), F(20), F(10)};
  EXPECT_FALSE(FixedRectIsEmpty(&a));
  // Zero height, with top equal to bottom, makes a rect empty.
  FixedRect flat{F(0), F(5), F(10), F(5)};
  EXPECT_TRUE(FixedRectIsEmpty(&flat));
  EXPECT_TRUE(FixedRectIntersects(&a, &touching));
  EXPECT_FALSE(FixedRectIntersects(&a, &apart));

  FixedRect u;
  FixedRectUnion(&u, &a, &apart);
  FixedRect expected{F(0), F(20), F(20), F(0)};
  EXPECT_TRUE(FixedRectEqual(&u, &expected));

  FixedPoint p{F(-3), F(12)};
  // The output is u, but the point is added to a, not to the union just computed: left drops to -3
  // and top rises to 12.
  FixedRectAddPoint(&u, &p, &a);
  FixedRect widened{F(-3), F(12), F(10), F(0)};
  EXPECT_TRUE(FixedRectEqual(&u, &widened));

  // Left lies right of right and bottom above top; normalizing swaps both pairs, so the result
  // equals a.
  FixedRect flipped{F(10), F(0), F(0), F(10)};
  FixedRectNormalize(&flipped);
  EXPECT_TRUE(FixedRectEqual(&flipped, &a));
  // Moves each side inward, left and right by 1 and top and bottom by 2, giving 1, 8, 9, 2.
  FixedRectInset(&flipped, F(1), F(2));
  FixedRect inset{F(1), F(8), F(9), F(2)};
  EXPECT_TRUE(FixedRectEqual(&flipped, &inset));
}

TEST(FixedRect, ConvertsToWholeUnits) {
  FixedRect r{F(1.5), F(2.5), F(3.5), F(0.5)};
  QKRect q;
  // Conversion rounds outward: low edges take the floor and high edges the ceiling, so x 1.5..3.5
  // becomes 1..4 and y 0.5..2.5 becomes 0..3.
  QKFixedRectToRect(&r, &q);
  EXPECT_EQ((std::array<int, 4>{q.x0, q.y0, q.x1, q.y1}), (std::array<int, 4>{1, 0, 4, 3}));
  // Rounded conversion takes the nearest whole value, with halves going up: 1.5 to 2, 0.5 to 1,
  // 3.5 to 4, 2.5 to 3.
  QKFixedRectToRectRounded(&r, &q);
  EXPECT_EQ((std::array<int, 4>{q.x0, q.y0, q.x1, q.y1}), (std::array<int, 4>{2, 1, 4, 3}));
  FixedRect negative{F(-1.25), F(-0.5), F(-0.75), F(-2.5)};
  // Outward rounding on negatives: floor(-1.25) is -2, floor(-2.5) is -3, and the ceilings of
  // -0.75 and -0.5 are 0.
  QKFixedRectToRect(&negative, &q);
  EXPECT_EQ((std::array<int, 4>{q.x0, q.y0, q.x1, q.y1}), (std::array<int, 4>{-2, -3, 0, 0}));
  FixedRect huge{fixedNegativeInfinity, fixedPositiveInfinity, fixedPositiveInfinity, fixedNegativeInfinity};
  // Infinite edges clamp to the 16-bit range instead of wrapping.
  QKFixedRectToRect(&huge, &q);
  EXPECT_EQ((std::array<int, 4>{q.x0, q.y0, q.x1, q.y1}), (std::array<int, 4>{-32768, -32768, 32767, 32767}));

  // QKRect is braced as x0, y0, x1, y1 with the minima first; the overlap of r1 and r2 is x 5..10
  // and y 0..8.
  QKRect r1{0, 0, 10, 10}, r2{5, -5, 20, 8}, out;
  EXPECT_TRUE(QKRectIntersect(&r1, &r2, &out));
  QKRect meet{5, 0, 10, 8};
  EXPECT_TRUE(QKRectEqual(&out, &meet));
  QKRect far{11, 0, 20, 10};
  // far starts at x 11, one unit beyond r1's right edge at 10, so the two share nothing.
  EXPECT_FALSE(QKRectIntersect(&r1, &far, &out));
  QKRectUnion(&r1, &r2, &out);
  QKRect all{0, -5, 20, 10};
  EXPECT_TRUE(QKRectEqual(&out, &all));
  FixedRect back;
  // Back in fixed form, y1 becomes top and y0 becomes bottom.
  QKRectToFixedRect(&all, &back);
  FixedRect backExpected{F(0), F(10), F(20), F(-5)};
  EXPECT_TRUE(FixedRectEqual(&back, &backExpected));
}

TEST(FixedMatrix, ConcatTransformAndInvert) {
  FixedMatrix scale, move, both;
  FixedMatrixSet(&scale, F(2), 0, 0, F(3), 0, 0);
  FixedMatrixSet(&move, F(1), 0, 0, F(1), F(10), F(20));
  FixedMatrixConcat(&both, &move, &scale);  // scale first, then move
  FixedPoint p{F(1), F(1)};
  // Transforms in place, with output and input the same point: (1, 1) scales to (2, 3), then moves
  // to (12, 23).
  FixedMatrixTransform(&p, &both, &p);
  EXPECT_EQ(p.h, F(12));
  EXPECT_EQ(p.v, F(23));

  FixedMatrix rotate;  // a quarter turn with a translation
  FixedMatrixSet(&rotate, 0, F(1), F(-1), 0, F(5), F(-7));
  FixedMatrix inverse, product;
  FixedMatrixInvert(&inverse, &rotate);
  // IsIdentity is an exact test, so the inverse of this whole-entry matrix must cancel it without
  // rounding error.
  FixedMatrixConcat(&product, &inverse, &rotate);
  EXPECT_TRUE(FixedMatrixIsIdentity(&product));

  FixedMatrix general, generalInverse;
  FixedMatrixSet(&general, F(1.5), F(0.25), F(-0.5), F(2), F(3), F(4));
  FixedMatrixInvert(&generalInverse, &general);
  FixedPoint q{F(7.25), F(-2.5)}, there, back;
  FixedMatrixTransform(&there, &general, &q);
  FixedMatrixTransform(&back, &generalInverse, &there);
  EXPECT_NEAR(back.h, q.h, 32);  // single-precision inverse, truncated entries
  EXPECT_NEAR(back.v, q.v, 32);
  // Entry by entry against the inverse in double precision.
  double det = 0.25 * -0.5 - 1.5 * 2;
  // Uses det = bc - ad, so each entry carries the opposite sign: ia = -2 / -3.125 = 0.64, which
  // equals d / (ad - bc).
  double ia = -2 / det, ib = 0.25 / det, ic = -0.5 / det, id = -1.5 / det;
  // The inverse's translation must carry the forward offset (3, 4) back to the origin.
  double reference[6] = {ia, ib, ic, id, -(3 * ia + 4 * ic), -(3 * ib + 4 * id)};
  const Fixed* entries = &generalInverse.a;
  // Reads the six entries in order starting at a; each must lie within 2 units of 1/65536 of the
  // double value.
  for (int n = 0; n < 6; ++n) EXPECT_NEAR(entries[n], reference[n] * 65536, 2) << n;

  FixedMatrix singular{0, 0, 0, 0, F(3), F(3)};
  // Zero determinant: inverting, even in place, leaves the identity.
  FixedMatrixInvert(&singular, &singular);
  EXPECT_TRUE(FixedMatrixIsIdentity(&singular));

  FixedMatrix m;
  FixedMatrixSetIdentity(&m);
  FixedMatrixOffset(&m, F(1), F(2));  // moves in the outer coordinates, unscaled
  EXPECT_EQ(m.h, F(1));
  EXPECT_EQ(m.v, F(2));
  EXPECT_EQ(m.a, F(1));
  FixedMatrixSet(&m, F(2), 0, 0, F(2), F(1), F(1));
  FixedMatrixTranslate(&m, F(3), F(4));  // moves the origin in scaled units
  // Translate scales its offsets by the linear part: h = 1 + 2 × 3 = 7 and v = 1 + 2 × 4 = 9.
  EXPECT_EQ(m.h, F(7));
  EXPECT_EQ(m.v, F(9));
  FixedPoint vec{F(1), F(1)};
  // DTransform leaves out h and v, so (1, 1) becomes (2, 2), not (9, 11).
  FixedMatrixDTransform(&vec, &m, &vec);
  EXPECT_EQ(vec.h, F(2));
}

TEST(FixedMatrix, TransformRectBoundsTheCorners) {
  FixedMatrix rotate;
  FixedMatrixSet(&rotate, 0, F(1), F(-1), 0, 0, 0);
  FixedRect r{F(1), F(4), F(3), F(2)}, out;
  // The corners (1, 2), (3, 2), (1, 4) and (3, 4) map to (-2, 1), (-2, 3), (-4, 1) and (-4, 3);
  // the result is their bounding box.
  FixedMatrixTransformRect(&out, &rotate, &r);
  FixedRect expected{F(-4), F(3), F(-2), F(1)};
  EXPECT_TRUE(FixedRectEqual(&out, &expected));

  FixedQuad quad = quadOf(1, 2, 3, 4), moved;
  FixedMatrix shift;
  FixedMatrixSet(&shift, F(1), 0, 0, F(1), F(10), 0);
  FixedQuadTransform(&moved, &shift, &quad);
  // br is the right-bottom corner (3, 2), moved 10 along x.
  EXPECT_EQ(moved.br.h, F(13));
  EXPECT_EQ(moved.br.v, F(2));
}

TEST(FixedQuad, SegmentIntersection) {
  QKPoint a{0, 0}, b{10, 10}, c{0, 10}, d{10, 0}, at{};
  // The diagonals of the 10-unit square cross at (5, 5).
  EXPECT_EQ(QKSegmentsIntersect(&a, &b, &c, &d, &at), kSegmentsCross);
  EXPECT_EQ(at.h, 5);
  EXPECT_EQ(at.v, 5);
  QKPoint e{3, 0}, f{13, 0};  // along a, d: collinear
  // Overlapping segments on one line report collinear; a null out-point is accepted.
  EXPECT_EQ(QKSegmentsIntersect(&a, &d, &e, &f, nullptr), kSegmentsCollinear);
  QKPoint g{11, 11}, h{20, 30};
  // The lines meet at (11, 11), which lies past b, so the segments stay apart.
  EXPECT_EQ(QKSegmentsIntersect(&a, &b, &g, &h, nullptr), kSegmentsApart);
  QKPoint i{0, 1}, j{7, 1}, k{3, -5}, l{4, 9};  // crossing rounds to the nearest unit
  // k-l reaches y 1 at x = 3 + 6/14, about 3.43, which is reported as 3.
  EXPECT_EQ(QKSegmentsIntersect(&i, &j, &k, &l, &at), kSegmentsCross);
  EXPECT_EQ(at.h, 3);
  EXPECT_EQ(at.v, 1);

  FixedPoint p1{F(0.4), F(0.4)}, p2{F(9.6), F(9.6)}, p3{F(0), F(10)}, p4{F(10), F(0)};
  FixedPoint fat;
  // p1-p2 lies on y = x and p3-p4 on x + y = 10, so they meet at exactly F(5) even though F
  // truncates the endpoints.
  EXPECT_EQ(QKSegmentsIntersectFixed(&p1, &p2, &p3, &p4, &fat), kSegmentsCross);
  EXPECT_EQ(fat.h, F(5));
}

TEST(FixedQuad, PointsAndQuads) {
  FixedQuad box = quadOf(10, 10, 20, 20);
  struct Case {
    double h, v;
    bool inside;
  } points[] = {{15, 15, true}, {5, 15, false}, {25, 15, false}, {15, 25, false}, {15, 10, true}};
  // The last case, (15, 10), lies on the bottom edge and counts as inside.
  for (const Case& c : points) {
    FixedPoint p{F(c.h), F(c.v)};
    EXPECT_EQ(QKPointInQuad(&p, &box) != 0, c.inside) << c.h << "," << c.v;
  }
  FixedPoint from{F(0), F(15)}, to{F(12), F(15)}, short_{F(5), F(15)};
  // from starts outside and ends at x 12, inside the box; short_ stops at x 5, before the left
  // edge at 10.
  EXPECT_TRUE(QKSegmentCrossesQuad(&from, &to, &box));
  EXPECT_FALSE(QKSegmentCrossesQuad(&from, &short_, &box));

  FixedQuad overlapping = quadOf(15, 15, 30, 30), inner = quadOf(12, 12, 18, 18), far = quadOf(40, 40, 50, 50);
  EXPECT_TRUE(QKQuadsIntersect(&box, &overlapping));
  EXPECT_TRUE(QKQuadsIntersect(&box, &inner));  // no edges meet: a corner lies inside
  EXPECT_TRUE(QKQuadsIntersect(&inner, &box));
  EXPECT_FALSE(QKQuadsIntersect(&box, &far));
}

}  // namespace
