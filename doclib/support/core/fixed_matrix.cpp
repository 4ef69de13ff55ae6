/*
 * Builds, compares, composes and applies 2x3 affine matrices in 16.16 fixed point, with points
 * taken as row vectors: x' = a·x + c·y + h and y' = b·x + d·y + v. Products go through FixedMul
 * and sums through FixedWrapAdd, so overflow wraps instead of saturating; only the inverse goes
 * through single-precision floats. Each operation with a separate output builds its result in a
 * local before writing it, so the output may alias an input. Rectangles and quads are transformed
 * corner by corner through FixedMatrixTransform.
 */
#include "doclib/support/core/fixed_matrix.h"

#include <algorithm>
#include <cstring>

#include "doclib/support/core/fixed.h"

namespace {

// x1·y1 + x2·y2, with the two fixed-point products summed by a wrapping 32-bit add.
Fixed sumOfProducts(Fixed x1, Fixed y1, Fixed x2, Fixed y2) {
  return FixedWrapAdd(FixedMul(x1, y1), FixedMul(x2, y2));
}

}  // namespace

void FixedMatrixSet(FixedMatrix* m, Fixed a, Fixed b, Fixed c, Fixed d, Fixed h, Fixed v) {
  *m = FixedMatrix{a, b, c, d, h, v};
}

void FixedMatrixSetIdentity(FixedMatrix* m) { *m = FixedMatrix{fixedOne, 0, 0, fixedOne, 0, 0}; }

// The byte comparison is exact, so a matrix whose a is one fixed-point step off the unit is not
// the identity.
QKBool FixedMatrixIsIdentity(const FixedMatrix* m) {
  FixedMatrix identity{fixedOne, 0, 0, fixedOne, 0, 0};
  return FixedMatrixEqual(m, &identity);
}

QKBool FixedMatrixEqual(const FixedMatrix* m1, const FixedMatrix* m2) {
  return std::memcmp(m1, m2, sizeof(FixedMatrix)) == 0;
}

// m2 first, then m1. Zero factors and unit diagonals give exact products through FixedMul
// as well, so no shortcut is needed for the axis-aligned case.
void FixedMatrixConcat(FixedMatrix* result, const FixedMatrix* m1, const FixedMatrix* m2) {
  FixedMatrix r;
  r.a = sumOfProducts(m2->a, m1->a, m2->b, m1->c);
  r.b = sumOfProducts(m2->a, m1->b, m2->b, m1->d);
  r.c = sumOfProducts(m2->c, m1->a, m2->d, m1->c);
  r.d = sumOfProducts(m2->c, m1->b, m2->d, m1->d);
  // The translation is m2's offset carried through m1's linear part, plus m1's own offset.
  // Example: m2 translating by (1, 0) and m1 scaling by 2 give h = 1·2 + 0 = 2.
  r.h = FixedWrapAdd(sumOfProducts(m2->h, m1->a, m2->v, m1->c), m1->h);
  r.v = FixedWrapAdd(sumOfProducts(m2->h, m1->b, m2->v, m1->d), m1->v);
  *result = r;
}

void FixedMatrixTransform(FixedPoint* out, const FixedMatrix* m, const FixedPoint* p) {
  FixedPoint q;
  FixedMatrixDTransform(&q, m, p);
  // The full transform is the vector transform plus the matrix's offset.
  q.h = FixedWrapAdd(q.h, m->h);
  q.v = FixedWrapAdd(q.v, m->v);
  *out = q;
}

void FixedMatrixDTransform(FixedPoint* out, const FixedMatrix* m, const FixedPoint* vector) {
  FixedPoint q{sumOfProducts(m->a, vector->h, m->c, vector->v),
               sumOfProducts(m->b, vector->h, m->d, vector->v)};
  *out = q;
}

void FixedMatrixTranslate(FixedMatrix* m, Fixed dx, Fixed dy) {
  // The offsets pass through the linear part first: with a = 2 and dx = 1, h grows by 2, where
  // FixedMatrixOffset would add just 1.
  m->h = FixedWrapAdd(m->h, sumOfProducts(m->a, dx, m->c, dy));
  m->v = FixedWrapAdd(m->v, sumOfProducts(m->b, dx, m->d, dy));
}

void FixedMatrixOffset(FixedMatrix* m, Fixed dx, Fixed dy) {
  m->h = FixedWrapAdd(m->h, dx);
  m->v = FixedWrapAdd(m->v, dy);
}

void FixedMatrixTransformRect(FixedRect* out, const FixedMatrix* m, const FixedRect* r) {
  FixedPoint corners[4] = {{r->left, r->top}, {r->right, r->top}, {r->left, r->bottom},
                           {r->right, r->bottom}};
  // All four corners are transformed in place, since rotation or shear can make any of them an
  // extreme.
  for (FixedPoint& corner : corners) FixedMatrixTransform(&corner, m, &corner);
  // The bounds start at the first corner; bottom then takes the least v and top the greatest,
  // matching the bottom < top convention of FixedRectIsEmpty.
  FixedRect bounds{corners[0].h, corners[0].v, corners[0].h, corners[0].v};
  for (const FixedPoint& corner : corners) {
    bounds.left = std::min(bounds.left, corner.h);
    bounds.right = std::max(bounds.right, corner.h);
    bounds.bottom = std::min(bounds.bottom, corner.v);
    bounds.top = std::max(bounds.top, corner.v);
  }
  *out = bounds;
}

// In single precision, as the library has always inverted; a singular matrix inverts to the
// identity.
void FixedMatrixInvert(FixedMatrix* out, const FixedMatrix* m) {
  float a = FixedToFloat(m->a), b = FixedToFloat(m->b), c = FixedToFloat(m->c);
  float d = FixedToFloat(m->d), h = FixedToFloat(m->h), v = FixedToFloat(m->v);
  // det is the negative of a·d − b·c, and the cofactors below carry matching signs, so ia comes
  // out as d / (a·d − b·c).
  float det = b * c - a * d;
  if (det == 0.0f) {
    FixedMatrixSetIdentity(out);
    return;
  }
  float ia = -d / det, ib = b / det, ic = c / det, id = -a / det;
  // The inverse offset is the negated original offset run through the inverse's linear part.
  // Example: scale 2 with h = 4 gives det = −4, ia = 0.5 and ih = −(4 · 0.5) = −2.
  float ih = -(h * ia + v * ic), iv = -(h * ib + v * id);
  *out = FixedMatrix{FloatToFixed(ia), FloatToFixed(ib), FloatToFixed(ic),
                     FloatToFixed(id), FloatToFixed(ih), FloatToFixed(iv)};
}

void FixedQuadTransform(FixedQuad* out, const FixedMatrix* m, const FixedQuad* quad) {
  FixedQuad q;
  FixedMatrixTransform(&q.tl, m, &quad->tl);
  FixedMatrixTransform(&q.tr, m, &quad->tr);
  FixedMatrixTransform(&q.bl, m, &quad->bl);
  FixedMatrixTransform(&q.br, m, &quad->br);
  *out = q;
}
