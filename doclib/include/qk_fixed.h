#pragma once
/* 16.16 fixed-point numbers and the geometry built on them. */

#include <stdint.h>

#include "qk_types.h"

/* value = word / 65536; 0x7FFFFFFF and 0x80000000 double as the saturation values. */
typedef int32_t Fixed;

#define fixedOne ((Fixed)0x00010000)
#define fixedPositiveInfinity ((Fixed)0x7FFFFFFF)
#define fixedNegativeInfinity ((Fixed)INT32_MIN)

typedef struct FixedPoint {
  Fixed h;
  Fixed v;
} FixedPoint;

/* Document orientation: a normal rectangle has left < right and bottom < top. */
typedef struct FixedRect {
  Fixed left;
  Fixed top;
  Fixed right;
  Fixed bottom;
} FixedRect;

/* (x, y) maps to (a*x + c*y + h, b*x + d*y + v). */
typedef struct FixedMatrix {
  Fixed a;
  Fixed b;
  Fixed c;
  Fixed d;
  Fixed h;
  Fixed v;
} FixedMatrix;

typedef struct FixedQuad {
  FixedPoint tl;
  FixedPoint tr;
  FixedPoint bl;
  FixedPoint br;
} FixedQuad;

/* Whole-unit rectangle of the display side; non-empty when x0 < x1 and y0 < y1. */
typedef struct QKRect {
  int16_t x0;
  int16_t y0;
  int16_t x1;
  int16_t y1;
} QKRect;

DORRICK_API Fixed FixedMul(Fixed a, Fixed b);
DORRICK_API Fixed FixedDiv(Fixed a, Fixed b);
DORRICK_API void FixedMatrixConcat(FixedMatrix* result, const FixedMatrix* m1, const FixedMatrix* m2);
DORRICK_API void FixedMatrixInvert(FixedMatrix* out, const FixedMatrix* m);
DORRICK_API void FixedMatrixTransform(FixedPoint* out, const FixedMatrix* m, const FixedPoint* p);
DORRICK_API void FixedMatrixTransformRect(FixedRect* out, const FixedMatrix* m, const FixedRect* r);
DORRICK_API void FixedToCString(Fixed value, char* buffer, int32_t bufferSize, int32_t fractionDigits);
DORRICK_API Fixed CStringToFixed(const char* text);
