#pragma once
// Fixed-point and whole-unit rectangles. Booleans are 16-bit, as everywhere in the library.

#include <cstdint>

#include "doclib/include/dorrick_fixed.h"

int16_t FixedRectIsEmpty(const FixedRect* r);
// Touching rectangles intersect.
int16_t FixedRectIntersects(const FixedRect* r1, const FixedRect* r2);
void FixedRectUnion(FixedRect* out, const FixedRect* r1, const FixedRect* r2);
void FixedRectAddPoint(FixedRect* out, const FixedPoint* point, const FixedRect* r);
void FixedRectNormalize(FixedRect* r);
void FixedRectInset(FixedRect* r, Fixed dh, Fixed dv);
int16_t FixedRectEqual(const FixedRect* r1, const FixedRect* r2);

int16_t QKRectIsEmpty(const QKRect* r);
int16_t QKRectIntersect(const QKRect* r1, const QKRect* r2, QKRect* out);
void QKRectUnion(const QKRect* r1, const QKRect* r2, QKRect* out);
int16_t QKRectEqual(const QKRect* r1, const QKRect* r2);
void QKRectToFixedRect(const QKRect* r, FixedRect* out);
// The whole-unit rectangle that covers r (coordinates beyond 16 bits clamp).
void QKFixedRectToRect(const FixedRect* r, QKRect* out);
// Each side to the nearest unit, halves upward.
void QKFixedRectToRectRounded(const FixedRect* r, QKRect* out);
