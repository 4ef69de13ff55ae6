/*
 * Set operations and conversions on two kinds of rectangle: fixed-point FixedRect, whose bottom
 * lies below its top, and whole-unit QKRect, with x0 < x1 and y0 < y1. Results are built in a
 * local before the write, so an output may alias an input. Conversion to whole units either floors
 * the low sides and ceils the high ones to cover the rectangle, or rounds every side, and then
 * clamps into the 16-bit range.
 */
#include "doclib/support/core/fixed_rect.h"

#include "doclib/support/core/fixed.h"

#include <algorithm>
#include <cstring>

namespace {

// Unit counts beyond 16 bits land on INT16_MIN or INT16_MAX instead of wrapping.
QKBool clampToInt16(int64_t units) {
  return static_cast<int16_t>(std::clamp<int64_t>(units, INT16_MIN, INT16_MAX));
}

// The arithmetic shift floors, so −0.5 becomes −1.
QKBool floorUnits(Fixed x) { return clampToInt16(static_cast<int64_t>(x) >> 16); }
// Adding one step short of a unit rounds up: 1.0 stays 1, while 1 + 1/65536 becomes 2.
QKBool ceilUnits(Fixed x) { return clampToInt16((static_cast<int64_t>(x) + 0xFFFF) >> 16); }
QKBool roundToInt16Units(Fixed x) { return clampToInt16((static_cast<int64_t>(x) + 0x8000) >> 16); }

}  // namespace

QKBool FixedRectIsEmpty(const FixedRect* r) {
  // A rectangle of zero width or height, or an inverted one, is empty.
  return !(r->left < r->right && r->bottom < r->top);
}

QKBool FixedRectIntersects(const FixedRect* r1, const FixedRect* r2) {
  // The comparisons are strict, so rectangles that only share an edge count as intersecting.
  return !(r2->right < r1->left || r1->right < r2->left || r2->top < r1->bottom ||
           r1->top < r2->bottom);
}

void FixedRectUnion(FixedRect* out, const FixedRect* r1, const FixedRect* r2) {
  FixedRect u;
  u.left = std::min(r1->left, r2->left);
  u.bottom = std::min(r1->bottom, r2->bottom);
  u.right = std::max(r1->right, r2->right);
  u.top = std::max(r1->top, r2->top);
  *out = u;
}

void FixedRectAddPoint(FixedRect* out, const FixedPoint* point, const FixedRect* r) {
  FixedRect u;
  u.left = std::min(point->h, r->left);
  u.right = std::max(point->h, r->right);
  u.bottom = std::min(point->v, r->bottom);
  u.top = std::max(point->v, r->top);
  *out = u;
}

void FixedRectNormalize(FixedRect* r) {
  // Afterward left ≤ right and bottom ≤ top; a rectangle already in order is unchanged.
  if (r->right < r->left) std::swap(r->left, r->right);
  if (r->top < r->bottom) std::swap(r->top, r->bottom);
}

void FixedRectInset(FixedRect* r, Fixed dh, Fixed dv) {
  // A positive inset shrinks the rectangle from both sides and a negative one grows it; the sums
  // wrap.
  r->left = FixedWrapAdd(r->left, dh);
  r->right = FixedWrapSub(r->right, dh);
  r->bottom = FixedWrapAdd(r->bottom, dv);
  r->top = FixedWrapSub(r->top, dv);
}

QKBool FixedRectEqual(const FixedRect* r1, const FixedRect* r2) {
  return std::memcmp(r1, r2, sizeof(FixedRect)) == 0;
}

QKBool QKRectIsEmpty(const QKRect* r) { return !(r->x0 < r->x1 && r->y0 < r->y1); }

QKBool QKRectIntersect(const QKRect* r1, const QKRect* r2, QKRect* out) {
  QKRect i;
  i.x0 = std::max(r1->x0, r2->x0);
  i.y0 = std::max(r1->y0, r2->y0);
  i.x1 = std::min(r1->x1, r2->x1);
  i.y1 = std::min(r1->y1, r2->y1);
  *out = i;
  // The clipped rectangle is written even when it is empty; the result tells whether it has any
  // area.
  return !QKRectIsEmpty(&i);
}

void QKRectUnion(const QKRect* r1, const QKRect* r2, QKRect* out) {
  QKRect u;
  u.x0 = std::min(r1->x0, r2->x0);
  u.y0 = std::min(r1->y0, r2->y0);
  u.x1 = std::max(r1->x1, r2->x1);
  u.y1 = std::max(r1->y1, r2->y1);
  *out = u;
}

QKBool QKRectEqual(const QKRect* r1, const QKRect* r2) {
  return r1->x0 == r2->x0 && r1->y0 == r2->y0 && r1->x1 == r2->x1 && r1->y1 == r2->y1;
}

void QKRectToFixedRect(const QKRect* r, FixedRect* out) {
  out->left = r->x0 * fixedOne;
  out->bottom = r->y0 * fixedOne;
  out->right = r->x1 * fixedOne;
  out->top = r->y1 * fixedOne;
}

void QKFixedRectToRect(const FixedRect* r, QKRect* out) {
  // Flooring the low sides and ceiling the high ones gives a covering: left 1.5 and right 2.25
  // become 1 and 3.
  QKRect q{floorUnits(r->left), floorUnits(r->bottom), ceilUnits(r->right), ceilUnits(r->top)};
  *out = q;
}

void QKFixedRectToRectRounded(const FixedRect* r, QKRect* out) {
  // −0.5 rounds to 0 and 0.5 rounds to 1.
  QKRect q{roundToInt16Units(r->left), roundToInt16Units(r->bottom), roundToInt16Units(r->right), roundToInt16Units(r->top)};
  *out = q;
}
