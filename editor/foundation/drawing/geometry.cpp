/*
 * Defines the shared constants and the out-of-line operations of the geometry value types. The
 * operations move, shrink, join and clip rectangles, pin and map points, grow a text line's height
 * and step a zoom scale. Most of them change their object, or the point passed in, in place. The
 * zoom steps stop only when the scale equals kMin or kMax exactly.
 */
#include "editor/foundation/drawing/geometry.h"

#include <algorithm>

const TPoint TPoint::kZero(0, 0);

const TRect TRect::kEmpty(0, 0, 0, 0);
const TRect TRect::kMax(-2147483647, -2147483647, 2147483647, 2147483647);

// ZoomIn and ZoomOut compare the whole scale, numerator and denominator, against kMax and kMin, so
// the limits are reached only by stepping from kOne.
const TZoomScale TZoomScale::kMin(TPoint(1, 1), TPoint(8, 8));
const TZoomScale TZoomScale::kOne(TPoint(1, 1), TPoint(1, 1));
const TZoomScale TZoomScale::kMax(TPoint(8, 8), TPoint(1, 1));

void TRect::Offset(const TPoint& delta)
{
    left += delta.x;
    right += delta.x;
    top += delta.y;
    bottom += delta.y;
}

// Positive deltas shrink from both sides, negative ones grow: (0,0,10,10) inset by (2,3) becomes
// (2,3,8,7).
void TRect::Inset(const TPoint& delta)
{
    left += delta.x;
    top += delta.y;
    right -= delta.x;
    bottom -= delta.y;
}

// No emptiness test: the point becomes an edge value, not an exclusive bound.
void TRect::UnionPoint(const TPoint& point)
{
    left = std::min(left, point.x);
    top = std::min(top, point.y);
    right = std::max(right, point.x);
    bottom = std::max(bottom, point.y);
}

// An empty side is skipped so that its corner cannot stretch the result: empty (0,0,0,0) united
// with (5,5,10,10) gives (5,5,10,10), not (0,0,10,10).
void TRect::Union(const TRect& other)
{
    if (IsEmpty()) {
        *this = other;
        return;
    }
    if (other.IsEmpty())
        return;
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

// The result may be inverted, which every emptiness test counts as empty.
void TRect::Intersect(const TRect& other)
{
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::min(right, other.right);
    bottom = std::min(bottom, other.bottom);
}

// The edges are exclusive, so (0,0,10,10) and (10,0,20,10), which only touch, do not intersect.
bool TRect::Intersects(const TRect& other) const
{
    return !IsEmpty() && !other.IsEmpty() && left < other.right && other.left < right &&
           top < other.bottom && other.top < bottom;
}

// High is inclusive here, so PinPoint can leave a point on a rectangle's exclusive right or bottom
// edge. An inverted range gives its midpoint: low 10 and high 4 give 7.
static int32_t PinCoordinate(int32_t value, int32_t low, int32_t high)
{
    if (high < low)
        return (low + high) / 2;
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

void TRect::PinPoint(TPoint& point) const
{
    point.x = PinCoordinate(point.x, left, right);
    point.y = PinCoordinate(point.y, top, bottom);
}

void TRect::MapPoint(TPoint& point, const TRect& toRect) const
{
    const double xRatio = double(toRect.GetWidth()) / double(GetWidth());
    const double yRatio = double(toRect.GetHeight()) / double(GetHeight());
    // Offsets are scaled and then truncated toward zero: mapping x 33 from width 100 to width 50
    // gives toRect.left + 16.
    point.x = toRect.left + int32_t(xRatio * double(point.x - left));
    point.y = toRect.top + int32_t(yRatio * double(point.y - top));
}

void TRect::Normalize()
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}

// Ascent 10 with height 14 (descent 4), united with ascent 12 and height 15 (descent 3), gives
// ascent 12 and height 12 + 4 = 16.
void TLineHeight::Union(int32_t otherAscent, int32_t otherHeight)
{
    const int32_t newAscent = std::max(ascent, otherAscent);
    height = newAscent + std::max(height - ascent, otherHeight - otherAscent);
    // This assignment must come last because the height above is computed from the old ascent.
    ascent = newAscent;
}

int TZoomScale::ZoomIn()
{
    if (*this == kMax)
        return 0;
    // Below 1/1 the denominator halves, otherwise the numerator doubles: 1/4 becomes 1/2 and then
    // 1/1, while 2/1 becomes 4/1. The result is 0 only at kMax.
    if (denominator.x < 2) {
        numerator.x *= 2;
        numerator.y *= 2;
    } else {
        denominator.x /= 2;
        denominator.y /= 2;
    }
    return 1;
}

int TZoomScale::ZoomOut()
{
    if (*this == kMin)
        return 0;
    // This mirrors ZoomIn: above 1/1 the numerator halves, otherwise the denominator doubles.
    if (numerator.x < 2) {
        denominator.x *= 2;
        denominator.y *= 2;
    } else {
        numerator.x /= 2;
        numerator.y /= 2;
    }
    return 1;
}
