/*
 * Checks the 16.16 Fixed arithmetic and text routines, both against table cases and against long
 * double or exact decimal references over random inputs. saturated models the clamp to the 32-bit
 * limits that FixedMul and FixedDiv apply. text formats through a 32-byte buffer, and
 * referenceText produces the exact rounding that the formatted text must match. Fixed seeds keep
 * each random run repeatable.
 */
#include "doclib/support/core/fixed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

// Any exact value at or past a 32-bit limit maps to the matching infinity; in-range values are
// already whole after floor or trunc, so the cast loses nothing.
Fixed saturated(long double exact) {
  if (exact >= 2147483647.0L) return fixedPositiveInfinity;
  if (exact <= -2147483648.0L) return fixedNegativeInfinity;
  return static_cast<Fixed>(exact);
}

// size may be smaller than the buffer to test cutting, but it must not exceed 32.
std::string text(Fixed value, int32_t digits, int32_t size = 32) {
  char buffer[32];
  FixedToCString(value, buffer, size, digits);
  return buffer;
}

// Exact decimal rounding of value / 65536 to the digits, halves away from zero, trailing
// zeros dropped: the reference the text form must match.
std::string referenceText(Fixed value, int32_t digits) {
  int64_t scale = 1;
  for (int32_t i = 0; i < digits; ++i) scale *= 10;
  int64_t magnitude = std::llabs(static_cast<int64_t>(value));
  // Adding 65536 before dividing by 131072 adds one half, which rounds magnitudes up at halves;
  // the sign is applied afterwards. For 0x18000 at 5 digits: (98304 × 100000 × 2 + 65536) / 131072
  // = 150000, so whole is 1 and fraction is 50000.
  int64_t scaled = (magnitude * scale * 2 + 65536) / (65536 * 2);
  int64_t whole = scaled / scale, fraction = scaled % scale;
  // A value that rounds to zero gets no minus sign; -1 at 4 digits gives "0".
  std::string s = (value < 0 && scaled != 0 ? "-" : "") + std::to_string(whole);
  if (fraction != 0) {
    std::string f = std::to_string(fraction);
    // Pads the fraction on the left to the digit count: value 1 at 5 digits rounds to 2, written
    // as 00002.
    f.insert(0, static_cast<size_t>(digits) - f.size(), '0');
    while (f.back() == '0') f.pop_back();
    s += "." + f;
  }
  return s;
}

TEST(FixedArithmetic, MulAndDivEdges) {
  struct Case {
    Fixed a, b, product, quotient;
  } cases[] = {
      {0x7FFFFFFF, 0x20000, 0x7FFFFFFF, 0x3FFFFFFF},
      {-0x10000, 0x10000, -0x10000, -0x10000},
      {1, 1, 0, 0x10000},
      {-1, 1, -1, -0x10000},
      {0x10000, 0, 0, 0x7FFFFFFF},
      {-0x10000, 0, 0, 0x7FFFFFFF},
      {0x40000000, 0x8000, 0x20000000, 0x7FFFFFFF},
      {-0x30000, 0x20000, -0x60000, -0x18000},
      {-0x40000000, 0x8000, -0x20000000, fixedNegativeInfinity},
      {fixedNegativeInfinity, -0x10000, 0x7FFFFFFF, 0x7FFFFFFF},
      {fixedNegativeInfinity, 0x20000, fixedNegativeInfinity, -0x40000000},
  };
  // Products round toward negative infinity, so 1 × 1 gives 0 but -1 × 1 gives -1, while quotients
  // truncate; results past the range saturate, and the table expects 0x7FFFFFFF for a zero divisor
  // whatever the sign of the dividend.
  for (const Case& c : cases) {
    EXPECT_EQ(FixedMul(c.a, c.b), c.product) << c.a << " * " << c.b;
    EXPECT_EQ(FixedDiv(c.a, c.b), c.quotient) << c.a << " / " << c.b;
  }
}

TEST(FixedArithmetic, MulAndDivAgreeWithReferenceOverWideRange) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int32_t> shift(0, 31);
  for (int i = 0; i < 20000; ++i) {
    // Mix magnitudes so that products and quotients land on both sides of the range.
    Fixed a = any(random) >> shift(random), b = any(random) >> shift(random);
    // Products take the floor and quotients truncate toward zero, matching the rounding in the
    // table.
    long double product = std::floor(static_cast<long double>(a) * b / 65536.0L);
    ASSERT_EQ(FixedMul(a, b), saturated(product)) << a << " * " << b;
    // Zero divisors have no reference here; the table covers them.
    if (b == 0) continue;
    long double quotient = std::trunc(static_cast<long double>(a) * 65536.0L / b);
    ASSERT_EQ(FixedDiv(a, b), saturated(quotient)) << a << " / " << b;
  }
}

TEST(FixedArithmetic, SaturatingAddSqrtHypotAndConversions) {
  // Operands at a limit act as infinities: the positive limit plus the negative one stays
  // positive, and the negative limit plus 5 stays where it is; ordinary sums clamp only on
  // overflow.
  EXPECT_EQ(FixedSaturatingAdd(0x7FFFFFFF, fixedNegativeInfinity), 0x7FFFFFFF);
  EXPECT_EQ(FixedSaturatingAdd(fixedNegativeInfinity, 5), fixedNegativeInfinity);
  EXPECT_EQ(FixedSaturatingAdd(0x70000000, 0x10000000), 0x7FFFFFFF);
  EXPECT_EQ(FixedSaturatingAdd(-0x70000000, -0x10000001), fixedNegativeInfinity);
  EXPECT_EQ(FixedSaturatingAdd(0x18000, -0x8000), 0x10000);

  EXPECT_EQ(FixedSqrt(0x40000), 0x20000);
  // A negative input uses its magnitude, so the root of -9 is 3.
  EXPECT_EQ(FixedSqrt(-0x90000), 0x30000);
  EXPECT_EQ(FixedSqrt(0x20000), static_cast<Fixed>(std::sqrt(2.0) * 65536));

  EXPECT_EQ(FixedHypot(0, -0x30000), 0x30000);
  EXPECT_EQ(FixedHypot(-0x40000, 0), 0x40000);
  EXPECT_EQ(FixedHypot(0x30000, -0x40000), 0x50000);
  // The squares overflow: the length comes from double precision.
  EXPECT_EQ(FixedHypot(20000 * 65536, -20000 * 65536), static_cast<Fixed>(std::hypot(20000.0, 20000.0) * 65536));
  // 30000 × √2, about 42426, is past 32767, so the length saturates.
  EXPECT_EQ(FixedHypot(30000 * 65536, 30000 * 65536), fixedPositiveInfinity);

  // 65536 / 3 = 21845.33 truncates to 0x5555; negative ratios also truncate toward zero.
  EXPECT_EQ(FixedFromRatio(1, 3), 0x5555);
  EXPECT_EQ(FixedFromRatio(-1, 3), -0x5555);
  // 32768 does not fit; a zero divisor gives the infinity that matches the numerator's sign.
  EXPECT_EQ(FixedFromRatio(-32768, -1), fixedPositiveInfinity);
  EXPECT_EQ(FixedFromRatio(-5, 0), fixedNegativeInfinity);
  EXPECT_EQ(FixedFromRatio(5, 0), fixedPositiveInfinity);
  EXPECT_EQ(FloatToFixed(-1.5f), -0x18000);
  EXPECT_EQ(FloatToFixed(1e9f), fixedPositiveInfinity);
  // -2.00001 × 65536 is about -131072.66; the fraction beyond -2 is dropped.
  EXPECT_EQ(DoubleToFixed(-2.00001), -0x20000);
  EXPECT_EQ(DoubleToFixed(3.75), 0x3C000);
  EXPECT_DOUBLE_EQ(FixedToDouble(-0x18000), -1.5);
  EXPECT_FLOAT_EQ(FixedToFloat(0x4000), 0.25f);
}

TEST(FixedText, FormatsExamplesAndEdges) {
  struct Case {
    Fixed value;
    int32_t digits;
    const char* text;
  } cases[] = {
      {0x18000, 5, "1.5"},        {0x5555, 5, "0.33333"},       {0x7FFFFFFF, 5, "32767.99998"},
      {fixedNegativeInfinity, 5, "-32768"}, {0x10000, 5, "1"},  {1, 5, "0.00002"},
      {0x8000, 0, "1"},           {-0x8000, 0, "-1"},           {-1, 4, "0"},
      {0x7FFF7FFF, 0, "32767"},   {0x7FFF8000, 0, "32767."},    {-0x7FFF8000, 0, "-32768"},
      {0x4000, 1, "0.3"},         {-0x18000, 12, "-1.5"},       {0x5555, -3, "0"},
      {0, 5, "0"},               {0x7FFFFFFF, 2, "32767.99"},  {1, 9, "0.000015259"},
  };
  // Rounding is half away from zero (0.5 at 0 digits gives 1, 0.25 at 1 digit gives 0.3), trailing
  // zeros and negative zero drop out, a negative digit count acts as 0, and 1/65536 =
  // 0.0000152587… rounds at 9 digits to 0.000015259.
  for (const Case& c : cases) EXPECT_EQ(text(c.value, c.digits), c.text) << c.value << "/" << c.digits;
}

TEST(FixedText, FormatAgreesWithExactRounding) {
  std::mt19937 random(11);
  // The range stops at 32766 whole units, so no rounding carries past 32767; the table cases pin
  // the texts at the very top.
  std::uniform_int_distribution<int32_t> any(-0x7FFE0000, 0x7FFE0000);
  for (int i = 0; i < 20000; ++i) {
    Fixed value = any(random);
    for (int32_t digits = 0; digits <= 9; ++digits) ASSERT_EQ(text(value, digits), referenceText(value, digits)) << value;
  }
}

TEST(FixedText, CutsToTheBuffer) {
  // The size counts the terminator: 3 bytes hold "1." and 2 bytes hold "1".
  EXPECT_EQ(text(0x18000, 5, 3), "1.");
  EXPECT_EQ(text(0x18000, 5, 2), "1");
  EXPECT_EQ(text(0x18000, 5, 1), "");
  char untouched[2] = {'x', 'y'};
  // A zero size writes nothing, and a null buffer is accepted.
  FixedToCString(0x18000, untouched, 0, 5);
  FixedToCString(0x18000, nullptr, 10, 5);
  EXPECT_EQ(untouched[0], 'x');
}

TEST(FixedText, ParsesExamplesAndEdges) {
  struct Case {
    const char* text;
    Fixed value;
  } cases[] = {
      {"  -1.5", -0x18000},      {"32767.99999", 0x7FFFFFFF}, {"-32768", fixedNegativeInfinity},
      {"32768", 0x7FFFFFFF},     {"0.000007", 0},             {"0.0000077", 1},
      {"+2.25xyz", 0x24000},     {".5", 0x8000},              {"-0.0", 0},
      {"1.123456789999", 0x11F9B}, {"", 0},                   {"abc", 0},
      {"100000000000", 0x7FFFFFFF},
  };
  // Leading spaces and a plus sign are skipped, and trailing text is ignored. Results round to the
  // nearest 1/65536: 0.000007 × 65536 ≈ 0.46 gives 0, and 0.0000077 gives 0.50, which rounds to 1.
  // Digits past five still count: 0.123456789999 × 65536 ≈ 8090.9 rounds to 8091, giving 0x11F9B.
  // Out-of-range text saturates, and empty or non-numeric text reads as 0.
  for (const Case& c : cases) EXPECT_EQ(CStringToFixed(c.text), c.value) << '"' << c.text << '"';
}

TEST(FixedText, FiveDigitTextsReadBackExactly) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int32_t> any(INT32_MIN + 1, INT32_MAX - 0x10000);
  for (int i = 0; i < 20000; ++i) {
    Fixed value = any(random);
    // Five decimals are off by at most 0.000005, which is under half of 1/65536 (about 0.0000076),
    // so the nearest Fixed is the original value.
    std::string s = text(value, 5);
    ASSERT_EQ(CStringToFixed(s.c_str()), value) << s;
    // and agrees with the nearest fixed value of the decimal read in double precision
    ASSERT_EQ(CStringToFixed(s.c_str()), static_cast<Fixed>(std::lround(std::strtod(s.c_str(), nullptr) * 65536))) << s;
  }
}

TEST(FixedText, ParseLongSaturatesAndSkipsLongRuns) {
  int32_t value = 7;
  const char* eleven = "99999999999 rest";
  // Returns the end of the digit run even past overflow, with the value clamped.
  EXPECT_EQ(QKParseLong(eleven, &value), eleven + 11);
  EXPECT_EQ(value, INT32_MAX);
  const char* negative = "\t-2147483647";
  // The tab, the sign and ten digits make 12 characters consumed.
  EXPECT_EQ(QKParseLong(negative, &value), negative + 12);
  EXPECT_EQ(value, -2147483647);
  QKParseLong("-2147483648", &value);
  EXPECT_EQ(value, INT32_MIN);
  QKParseLong("-99999999999999999999999", &value);
  EXPECT_EQ(value, INT32_MIN);
  const char* none = "  +x";
  // The spaces and the sign are consumed although no digit follows, and the value becomes 0.
  EXPECT_EQ(QKParseLong(none, &value), none + 3);
  EXPECT_EQ(value, 0);
}

}  // namespace
