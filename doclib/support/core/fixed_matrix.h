#pragma once
// Fixed-point transformation matrices. The exported operations are declared in
// qk_fixed.h; these are the library's own.

#include <cstdint>

#include "doclib/include/qk_fixed.h"

void FixedMatrixSet(FixedMatrix* m, Fixed a, Fixed b, Fixed c, Fixed d, Fixed h, Fixed v);
void FixedMatrixSetIdentity(FixedMatrix* m);
QKBool FixedMatrixIsIdentity(const FixedMatrix* m);
QKBool FixedMatrixEqual(const FixedMatrix* m1, const FixedMatrix* m2);
// Transforms a vector: the translation is left out.
void FixedMatrixDTransform(FixedPoint* out, const FixedMatrix* m, const FixedPoint* vector);
// Moves the origin in the matrix's own coordinates.
void FixedMatrixTranslate(FixedMatrix* m, Fixed dx, Fixed dy);
void FixedMatrixOffset(FixedMatrix* m, Fixed dx, Fixed dy);
void FixedQuadTransform(FixedQuad* out, const FixedMatrix* m, const FixedQuad* quad);
