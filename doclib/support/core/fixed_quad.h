#pragma once
// Quadrilateral tests of text selection. Booleans are 16-bit, as everywhere in the library.

#include <cstdint>

#include "doclib/include/qk_fixed.h"

// A point in whole units, as the segment test works on.
struct QKPoint {
  int32_t h;
  int32_t v;
};

// Results of the segment tests.
enum : int16_t { kSegmentsApart = 0, kSegmentsCross = 1, kSegmentsCollinear = 2 };

void QKFixedRectToQuad(const FixedRect* r, FixedQuad* out);

// Segment p1-p2 against segment p3-p4; on a crossing, *at (when given) is the crossing point
// rounded to the nearest unit.
int16_t QKSegmentsIntersect(const QKPoint* p1, const QKPoint* p2, const QKPoint* p3,
                            const QKPoint* p4, QKPoint* at);
// The same on fixed-point ends, rounded to whole units first; *at comes back in fixed point.
int16_t QKSegmentsIntersectFixed(const FixedPoint* p1, const FixedPoint* p2, const FixedPoint* p3,
                                 const FixedPoint* p4, FixedPoint* at);
QKBool QKSegmentCrossesQuad(const FixedPoint* start, const FixedPoint* end, const FixedQuad* quad);
QKBool QKPointInQuad(const FixedPoint* point, const FixedQuad* quad);
// True when an edge of one crosses or lies along an edge of the other, or a corner of one
// lies inside the other.
QKBool QKQuadsIntersect(const FixedQuad* q1, const FixedQuad* q2);
