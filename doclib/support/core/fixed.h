#pragma once
// 16.16 fixed-point arithmetic and its decimal text forms.

#include <cstdint>

#include "doclib/include/qk_fixed.h"

// Sums of products wrap, as 32-bit additions do; they never saturate.
inline Fixed FixedWrapAdd(Fixed a, Fixed b) {
  return static_cast<Fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline Fixed FixedWrapSub(Fixed a, Fixed b) {
  return static_cast<Fixed>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// (n * 65536) / d truncated toward zero; a zero divisor or -32768 / -1 saturates.
Fixed FixedFromRatio(int16_t n, int16_t d);
// Saturates at the infinities; an infinite operand wins, the positive one first.
Fixed FixedSaturatingAdd(Fixed a, Fixed b);
Fixed FixedSqrt(Fixed x);
Fixed FixedHypot(Fixed a, Fixed b);

float FixedToFloat(Fixed x);
// Truncates toward zero; values outside the fixed range saturate.
Fixed FloatToFixed(float f);
double FixedToDouble(Fixed x);
Fixed DoubleToFixed(double d);

// Reads an optionally signed decimal integer after white space; runs that pass the 32-bit
// range saturate and are skipped whole. Returns the address after the digits.
const char* QKParseLong(const char* text, int32_t* value);
