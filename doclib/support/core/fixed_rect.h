#pragma once
// Fixed-point and whole-unit rectangles.

#include <cstdint>

#include "doclib/include/qk_fixed.h"

QKBool FixedRectIsEmpty(const FixedRect* r);
// Touching rectangles intersect.
QKBool FixedRectIntersects(const FixedRect* r1, const FixedRect* r2);
void FixedRectUnion(FixedRect* out, const FixedRect* r1, const FixedRect* r2);
void FixedRectAddPoint(FixedRect* out, const FixedPoint* point, const FixedRect* r);
void FixedRectNormalize(FixedRect* r);
void FixedRectInset(FixedRect* r, Fixed dh, Fixed dv);
QKBool FixedRectEqual(const FixedRect* r1, const FixedRect* r2);

QKBool QKRectIsEmpty(const QKRect* r);
QKBool QKRectIntersect(const QKRect* r1, const QKRect* r2, QKRect* out);
void QKRectUnion(const QKRect* r1, const QKRect* r2, QKRect* out);
QKBool QKRectEqual(const QKRect* r1, const QKRect* r2);
void QKRectToFixedRect(const QKRect* r, FixedRect* out);
// The whole-unit rectangle that covers r (coordinates beyond 16 bits clamp).
void QKFixedRectToRect(const FixedRect* r, QKRect* out);
// Each side to the nearest unit, halves upward.
void QKFixedRectToRectRounded(const FixedRect* r, QKRect* out);
