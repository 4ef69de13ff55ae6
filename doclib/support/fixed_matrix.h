#pragma once
// Fixed-point transformation matrices. The exported operations are declared in
// dorrick_fixed.h; these are the library's own.

#include <cstdint>

#include "doclib/include/dorrick_fixed.h"

void FixedMatrixSet(FixedMatrix* m, Fixed a, Fixed b, Fixed c, Fixed d, Fixed h, Fixed v);
void FixedMatrixSetIdentity(FixedMatrix* m);
int16_t FixedMatrixIsIdentity(const FixedMatrix* m);
int16_t FixedMatrixEqual(const FixedMatrix* m1, const FixedMatrix* m2);
// Transforms a vector: the translation is left out.
void FixedMatrixDTransform(FixedPoint* out, const FixedMatrix* m, const FixedPoint* vector);
// Moves the origin in the matrix's own coordinates.
void FixedMatrixTranslate(FixedMatrix* m, Fixed dx, Fixed dy);
void FixedMatrixOffset(FixedMatrix* m, Fixed dx, Fixed dy);
void FixedQuadTransform(FixedQuad* out, const FixedMatrix* m, const FixedQuad* quad);
