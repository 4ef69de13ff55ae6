/*
 * Implements 16.16 fixed-point arithmetic that saturates to the two infinity values instead of
 * wrapping. It also converts to and from float, double and decimal text, and parses integers with
 * saturation. Results outside the range, division by zero included, come out as kMax or kMin.
 */
#include "doclib/support/core/fixed.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "doclib/support/core/strings.h"

namespace {

constexpr Fixed kMax = fixedPositiveInfinity;
constexpr Fixed kMin = fixedNegativeInfinity;

// The parsed fraction is summed in units of 2^-28.
constexpr uint32_t kFractionBits = 28;

// 2^28 / 10^k for the k-th fraction digit read.
constexpr uint32_t kDigitWeight[8] = {26843545, 2684354, 268435, 26843, 2684, 268, 26, 2};

// The cast keeps bytes above 0x7F from reaching QKisspace as negative values.
bool isSpace(char c) { return QKisspace(static_cast<unsigned char>(c)); }
// Numbers in documents are ASCII whatever the locale.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

Fixed saturateTo(bool negative) { return negative ? kMin : kMax; }

Fixed clampToFixed(double scaled) {
  if (!(scaled < 2147483647.0)) return kMax;  // also NaN
  if (scaled <= -2147483648.0) return kMin;
  return static_cast<Fixed>(scaled);
}

}  // namespace

Fixed FixedMul(Fixed a, Fixed b) {
  int64_t product = (static_cast<int64_t>(a) * b) >> 16;  // arithmetic: toward minus infinity
  // 1.5 (0x18000) times 2.0 (0x20000) is 0x300000000, and >> 16 gives 0x30000, which is 3.0.
  if (product > INT32_MAX) return kMax;
  if (product < INT32_MIN) return kMin;
  return static_cast<Fixed>(product);
}

Fixed FixedDiv(Fixed a, Fixed b) {
  if (b == 0) return kMax;
  bool negative = (a < 0) != (b < 0);
  uint64_t ua = a < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(a)) : static_cast<uint64_t>(a);
  uint64_t ub = b < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(b)) : static_cast<uint64_t>(b);
  // Saturates exactly when the quotient would reach 2^31, since ua / 32768 >= ub means ua * 65536
  // / ub >= 2^31.
  if (ua / 32768 >= ub) return negative ? kMin : kMax;
  int64_t quotient = static_cast<int64_t>((ua << 16) / ub);
  return static_cast<Fixed>(negative ? -quotient : quotient);
}

Fixed FixedFromRatio(int16_t n, int16_t d) {
  if (d == 0) return n < 0 ? kMin : kMax;  // saturate, as FixedDiv does, rather than trap
  int64_t ratio = static_cast<int64_t>(n) * 65536 / d;
  // Only -32768 / -1 exceeds the range here.
  return ratio > INT32_MAX ? kMax : static_cast<Fixed>(ratio);
}

Fixed FixedSaturatingAdd(Fixed a, Fixed b) {
  // The infinities are sticky, and kMax wins when both appear.
  if (a == kMax || b == kMax) return kMax;
  if (a == kMin || b == kMin) return kMin;
  Fixed sum;
  // Overflow needs equal signs, so the sign of a gives the direction.
  if (__builtin_add_overflow(a, b, &sum)) return a < 0 ? kMin : kMax;
  return sum;
}

Fixed FixedSqrt(Fixed x) {
  // A negative argument yields the root of its magnitude.
  double y = std::sqrt(std::fabs(static_cast<double>(x)) / 65536.0);
  if (y >= 32768.0) return kMax;
  return static_cast<Fixed>(y * 65536.0);
}

Fixed FixedHypot(Fixed a, Fixed b) {
  // The magnitude of the most negative value does not fit; its length saturates.
  if (a == 0) return b == kMin ? kMax : std::abs(b);
  if (b == 0) return a == kMin ? kMax : std::abs(a);
  Fixed squares = FixedSaturatingAdd(FixedMul(a, a), FixedMul(b, b));
  // Unsaturated squares take the fixed-point root. Otherwise, as for 200 and 200 whose squares
  // saturate, the length comes from doubles.
  if (squares < kMax) return FixedSqrt(squares);
  double length = std::hypot(FixedToDouble(a), FixedToDouble(b));
  if (length >= kMax / 65536.0) return kMax;
  return static_cast<Fixed>(length * 65536.0);
}

float FixedToFloat(Fixed x) { return static_cast<float>(x) / 65536.0f; }

Fixed FloatToFixed(float f) { return clampToFixed(static_cast<double>(f) * 65536.0); }

double FixedToDouble(Fixed x) { return static_cast<double>(x) / 65536.0; }

Fixed DoubleToFixed(double d) {
  double whole = std::trunc(d);
  if (!(std::fabs(whole) < 32768.0)) return clampToFixed(d * 65536.0);
  // The fraction is truncated toward zero separately from the whole part: -1.5 gives -65536 -
  // 32768 = -98304.
  return clampToFixed(whole * 65536.0 + std::trunc((d - whole) * 65536.0));
}

// Rounds exactly, halves away from zero. (Carving the fraction in 2^-28 units, as the
// text form once did, misrounds from 7 digits on and prints noise at 9.)
void FixedToCString(Fixed value, char* buffer, int32_t bufferSize, int32_t fractionDigits) {
  if (buffer == nullptr || bufferSize <= 0) return;
  int32_t digits = fractionDigits < 0 ? 0 : fractionDigits > 9 ? 9 : fractionDigits;
  bool negative = value < 0;
  uint64_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  uint64_t scale = 1;
  for (int32_t i = 0; i < digits; ++i) scale *= 10;
  // Rounds magnitude * 10^digits / 65536 half up: 1.5 (98304) at 2 digits gives (19660800 + 65536)
  // / 131072 = 150.
  uint64_t scaled = (magnitude * scale * 2 + 65536) / (2 * 65536);
  uint64_t integer = scaled / scale, fraction = scaled % scale;

  char text[24];
  int32_t length = 0;
  // A negative value that rounds to zero prints without a sign.
  if (negative && scaled != 0) text[length++] = '-';
  if (integer > 32767) {
    // Past the range the text saturates: the largest text of the digits below 32768 (its
    // point written even with no digit), or -32768.
    const char* limit = negative ? "32768" : "32767.";
    for (const char* c = limit; *c != '\0'; ++c) text[length++] = *c;
    if (!negative)
      for (int32_t i = 0; i < digits; ++i) text[length++] = '9';
  } else {
    length += std::snprintf(text + length, sizeof text - length, "%u", static_cast<unsigned>(integer));
    if (fraction != 0) {
      text[length++] = '.';
      // The loop stops when the remainder is zero, so 150 prints "1.5", not "1.50".
      for (uint64_t place = scale / 10; fraction != 0; place /= 10) {
        text[length++] = static_cast<char>('0' + fraction / place);
        fraction %= place;
      }
    }
  }

  // A short buffer keeps only the leading bytes.
  if (length > bufferSize - 1) length = bufferSize - 1;
  for (int32_t i = 0; i < length; ++i) buffer[i] = text[i];
  buffer[length] = '\0';
}

Fixed CStringToFixed(const char* text) {
  while (isSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';

  int32_t integer = 0;
  for (; isDigit(*text); ++text) {
    integer = integer * 10 + (*text - '0');
    // "40000" saturates before any fraction is read.
    if (integer > 32767) return saturateTo(negative);
  }
  uint32_t fraction = 0;
  if (*text == '.') {
    ++text;
    for (int32_t k = 0; k < 8 && isDigit(*text); ++k, ++text)
      fraction += static_cast<uint32_t>(*text - '0') * kDigitWeight[k];
  }
  fraction += 2048;  // half of 2^-16 in 2^-28 units: round to the nearest
  // Rounding may carry into the integer part: eight 9s after the point add 1.
  integer += static_cast<int32_t>(fraction >> kFractionBits);
  if (integer > 32767) return saturateTo(negative);
  // Bits 12 to 27 of the sum are the 16 fraction bits; "1.5" gives 32768 here.
  Fixed result = integer * 65536 + static_cast<Fixed>((fraction >> 12) & 0xFFFF);
  return negative ? -result : result;
}

const char* QKParseLong(const char* text, int32_t* value) {
  while (isSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';

  int64_t magnitude = 0;
  bool saturated = false;
  for (; isDigit(*text); ++text) {
    // Later digits are still consumed, so the returned pointer passes all of them.
    if (saturated) continue;
    magnitude = magnitude * 10 + (*text - '0');
    saturated = magnitude > INT32_MAX;
  }
  // "-2147483648" saturates yet lands exactly on INT32_MIN.
  if (saturated) *value = negative ? INT32_MIN : INT32_MAX;
  else *value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return text;
}
