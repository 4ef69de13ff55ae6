/*
 * Hit-tests fixed-point quads, segments and points against each other for text selection. Every
 * test comes down to QKSegmentsIntersect, an exact 64-bit integer test on whole units: fixed-point
 * ends are rounded to the nearest unit first, halves upward, so detail finer than one unit is
 * lost. A quad is walked as four edges in the order quadEdges sets. Point containment casts a
 * horizontal ray through the point and counts edge crossings on each side of it. QKQuadsIntersect
 * tries edge crossings first, then the corners of each quad inside the other.
 */
#include "doclib/support/core/fixed_quad.h"

#include <algorithm>

namespace {

// Adds half a unit, then floors: 1.5 becomes 2 and −1.5 becomes −1.
int32_t roundUnits(Fixed x) { return static_cast<int32_t>((static_cast<int64_t>(x) + 0x8000) >> 16); }

// Both extents of the first segment [lo1, hi1] against the second, whose ends are given in
// the order that B = p3 - p4 implies.
bool extentsApart(int64_t a1, int64_t a2, int64_t b3, int64_t b4) {
  int64_t lo1 = std::min(a1, a2), hi1 = std::max(a1, a2);
  int64_t lo2 = std::min(b3, b4), hi2 = std::max(b3, b4);
  // A quick reject on one axis; segments that only share an extreme coordinate still pass it.
  return hi1 < lo2 || hi2 < lo1;
}

// Numerator within 0 .. f inclusive, on the side of f's sign.
bool withinDenominator(int64_t numerator, int64_t f) {
  // With f = 0 only a zero numerator passes, so parallel segments that lie on different lines are
  // rejected before the collinear case is reached.
  return f > 0 ? numerator >= 0 && numerator <= f : numerator <= 0 && numerator >= f;
}

// (numerator + f/2) / f with the half taken toward the numerator's side: rounds to nearest.
int64_t roundedQuotient(int64_t numerator, int64_t f) {
  int64_t half = f / 2;
  // Half of f is added on the numerator's side, so halves round away from zero: 7/2 gives 4 and
  // −7/2 gives −4.
  int64_t offset = (numerator < 0) == (f < 0) ? half : -half;
  return (numerator + offset) / f;
}

// The quad's edges in the order every test walks them: left side, bottom, right side, top.
struct Edge {
  const FixedPoint* from;
  const FixedPoint* to;
  // True for the left and right sides, whose collinear case is judged on v; false for bottom and
  // top, which are judged on h.
  bool side;
};

void quadEdges(const FixedQuad* q, Edge edges[4]) {
  edges[0] = {&q->bl, &q->tl, true};
  edges[1] = {&q->bl, &q->br, false};
  edges[2] = {&q->br, &q->tr, true};
  edges[3] = {&q->tl, &q->tr, false};
}

bool strictlyBetween(Fixed x, Fixed a, Fixed b) { return std::min(a, b) < x && x < std::max(a, b); }

}  // namespace

void QKFixedRectToQuad(const FixedRect* r, FixedQuad* out) {
  *out = FixedQuad{{r->left, r->top}, {r->right, r->top}, {r->left, r->bottom}, {r->right, r->bottom}};
}

int16_t QKSegmentsIntersect(const QKPoint* p1, const QKPoint* p2, const QKPoint* p3,
                            const QKPoint* p4, QKPoint* at) {
  // Worked case: (0,0)-(10,10) against (0,10)-(10,0) gives f = −200 and alpha = beta = −100. Both
  // lie within 0 .. f, and the crossing is (5, 5).
  if (extentsApart(p1->h, p2->h, p3->h, p4->h) || extentsApart(p1->v, p2->v, p3->v, p4->v))
    return kSegmentsApart;
  int64_t ax = int64_t{p2->h} - p1->h, ay = int64_t{p2->v} - p1->v;
  int64_t bx = int64_t{p3->h} - p4->h, by = int64_t{p3->v} - p4->v;
  int64_t cx = int64_t{p1->h} - p3->h, cy = int64_t{p1->v} - p3->v;
  // f is the cross product of the two directions; alpha and beta are the crossing's positions
  // along the first and second segment, scaled by f. A crossing needs both of them within 0 .. f.
  int64_t f = ay * bx - ax * by;
  int64_t alpha = by * cx - bx * cy;
  if (!withinDenominator(alpha, f)) return kSegmentsApart;
  int64_t beta = ax * cy - ay * cx;
  if (!withinDenominator(beta, f)) return kSegmentsApart;
  // Reached only when alpha and beta are also 0 and the extents overlap, so the segments lie on
  // one line.
  if (f == 0) return kSegmentsCollinear;
  if (at != nullptr) {
    // The crossing is p1 + A·alpha / f, with each coordinate rounded to the nearest unit.
    at->h = static_cast<int32_t>(p1->h + roundedQuotient(alpha * ax, f));
    at->v = static_cast<int32_t>(p1->v + roundedQuotient(alpha * ay, f));
  }
  return kSegmentsCross;
}

int16_t QKSegmentsIntersectFixed(const FixedPoint* p1, const FixedPoint* p2, const FixedPoint* p3,
                                 const FixedPoint* p4, FixedPoint* at) {
  QKPoint q1{roundUnits(p1->h), roundUnits(p1->v)}, q2{roundUnits(p2->h), roundUnits(p2->v)};
  QKPoint q3{roundUnits(p3->h), roundUnits(p3->v)}, q4{roundUnits(p4->h), roundUnits(p4->v)};
  // Starts at (0, 0), so *at comes back as the origin when the segments are apart or collinear.
  QKPoint crossing{0, 0};
  int16_t result = QKSegmentsIntersect(&q1, &q2, &q3, &q4, &crossing);
  if (at != nullptr) {
    // The shift is done unsigned because left-shifting a negative signed value is undefined before
    // C++20; −3 units comes back as −3 × 65536.
    at->h = static_cast<Fixed>(static_cast<uint32_t>(crossing.h) << 16);
    at->v = static_cast<Fixed>(static_cast<uint32_t>(crossing.v) << 16);
  }
  return result;
}

QKBool QKSegmentCrossesQuad(const FixedPoint* start, const FixedPoint* end, const FixedQuad* quad) {
  Edge edges[4];
  quadEdges(quad, edges);
  for (const Edge& edge : edges)
    if (QKSegmentsIntersectFixed(start, end, edge.from, edge.to, nullptr) != kSegmentsApart)
      return 1;
  return 0;
}

QKBool QKPointInQuad(const FixedPoint* point, const FixedQuad* quad) {
  Fixed right = std::max({quad->tl.h, quad->tr.h, quad->bl.h, quad->br.h});
  FixedPoint lineStart{0, point->v};
  // The ray runs from h = 0 to ten units past the quad's rightmost corner, clamped to INT32_MAX so
  // that the end cannot wrap.
  FixedPoint lineEnd{static_cast<Fixed>(std::min<int64_t>(int64_t{right} + 10 * fixedOne, INT32_MAX)),
                     point->v};
  Edge edges[4];
  quadEdges(quad, edges);
  int32_t leftCount = 0, rightCount = 0;
  for (const Edge& edge : edges) {
    FixedPoint crossing;
    int16_t result = QKSegmentsIntersectFixed(&lineStart, &lineEnd, edge.from, edge.to, &crossing);
    if (result == kSegmentsCross) {
      if (crossing.h < point->h) ++leftCount;
      else ++rightCount;
    } else if (result == kSegmentsCollinear) {
      // A ray along an edge whose span strictly contains the point means the point lies on the
      // boundary, which counts as inside.
      bool inside = edge.side ? strictlyBetween(point->v, edge.from->v, edge.to->v)
                              : strictlyBetween(point->h, edge.from->h, edge.to->h);
      if (inside) return 1;
    }
  }
  // Inside needs an odd count on a side and crossings on both sides. Example: a point inside a
  // rectangle sees the left side cross to its left and the right side to its right, a count of 1
  // on each side.
  return (leftCount % 2 == 1 || rightCount % 2 == 1) && leftCount != 0 && rightCount != 0;
}

QKBool QKQuadsIntersect(const FixedQuad* q1, const FixedQuad* q2) {
  const FixedPoint* edges[4][2] = {{&q1->tl, &q1->tr}, {&q1->bl, &q1->br}, {&q1->tl, &q1->bl},
                                   {&q1->tr, &q1->br}};
  // Edges of q1 are tested against q2 first; the corner tests then catch one quad lying wholly
  // inside the other, where no edges cross.
  for (const auto& edge : edges)
    if (QKSegmentCrossesQuad(edge[0], edge[1], q2)) return 1;
  const FixedPoint* corners1[4] = {&q1->tl, &q1->tr, &q1->br, &q1->bl};
  for (const FixedPoint* corner : corners1)
    if (QKPointInQuad(corner, q2)) return 1;
  const FixedPoint* corners2[4] = {&q2->tl, &q2->tr, &q2->br, &q2->bl};
  for (const FixedPoint* corner : corners2)
    if (QKPointInQuad(corner, q1)) return 1;
  return 0;
}
