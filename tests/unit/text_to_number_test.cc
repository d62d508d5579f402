/*
 * Checks the conversion of text to double, first against tables of decimal, hexadecimal and octal
 * forms, then against a reference computed in long double. Reading takes the longest usable start
 * of the text and gives 0 when there is none. The random sweeps use fixed seeds, so each run sees
 * the same texts. Where long double has a 64-bit significand the results are compared one by one;
 * a recorded digest of the same sweep carries that check to other hosts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/text/text.h"
#include "tests/unit/x87_results.h"

namespace tavrik {
namespace {

struct NumberCase {
  std::string text;
  double value;
};

TEST(TextToNumberTest, ReadsTheNumberAtTheStart) {
  // Blanks, tabs and line ends are skipped even inside a number, so "1E 2 1" reads as 1E21. An
  // exponent without digits is ignored ("12E+" is 12), and a second point or exponent ends the
  // number: "1.5E1.5" stops after 1.5E1, which is 15.
  const std::vector<NumberCase> cases = {
      {"", 0},           {"1650", 1650},      {"  1650", 1650},     {" 1 650 ", 1650},
      {"1 6 5 0", 1650}, {"16 50", 1650},     {"\t1\n6\r5 0", 1650}, {"12.5", 12.5},
      {"1.2.3", 1.2},    {"1E3", 1000},       {"1e3", 1000},        {"1D3", 1000},
      {"1d3", 1000},     {"12E", 12},         {"12E+", 12},         {"12E-", 12},
      {"1E-2", 0.01},    {"1E+2", 100},       {"1 E 2", 100},       {"1E 2 1", 1e21},
      {"96x", 96},       {"1650cps", 1650},   {"12/34", 12},        {"1,5", 1},
      {"7-8", 7},        {"-", 0},            {".", 0},             {"abc", 0},
      {"-12", -12},      {"+12", 12},         {"- 12", -12},        {"--1", 0},
      {"+-1", 0},        {".5", 0.5},         {"5.", 5},            {"-.5", -0.5},
      {"0.5", 0.5},      {"00012", 12},       {"0.005", 0.005},     {"100.4", 100.4},
      {"1650.5", 1650.5}, {"14400", 14400},   {"E3", 0},            {"x12", 0},
      {"1E3E4", 1000},   {"1.5E1.5", 15},     {"0", 0},             {"0E999999", 0},
      {"999999999999999", 999999999999999.0}, {"123456789012345", 123456789012345.0},
      {"-32768", -32768}, {"32767.5", 32767.5},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(textToNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextToNumberTest, ReadsHexadecimalAndOctal) {
  // The value's size decides its sign: up to &HFFFF it is read as 16-bit signed (65535 - 65536 =
  // -1), up to &HFFFFFFFF as 32-bit signed, and beyond that as unsigned, held at the 64-bit
  // maximum. Without a letter the digits are octal, so &17 is 8 + 7 = 15. Unlike in decimals, a
  // blank ends the digits: "&H1 0" is 1.
  const std::vector<NumberCase> cases = {
      {"&HFFFF", -1},          {"&H7FFF", 32767},        {"&H8000", -32768},   {"&H10", 16},
      {"&hff", 255},           {"&HfF", 255},            {"  &H10", 16},        {"&H10000", 65536},
      {"&HFFFFFFFF", -1},      {"&H80000000", -2147483648.0}, {"&H100000000", 4294967296.0},
      {"&HFFFFFFFFFFFFFFFF", 18446744073709551615.0}, {"&H1FFFFFFFFFFFFFFFFFFFF", 18446744073709551615.0},
      {"&H", 0},               {"&HG", 0},               {"&H1 0", 1},          {"&H 10", 0},
      {"&O17", 15},            {"&o17", 15},             {"&17", 15},           {"&177777", -1},
      {"&18", 1},              {"&8", 0},                {"&", 0},              {"&O", 0},
      {"& 17", 0},             {"&X1", 0},               {"-&H10", 0},          {"&H10.5", 16},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(textToNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextToNumberTest, LongDigitRunsOnlyMoveThePoint) {
  // Digits after the 19th are dropped, not rounded.
  EXPECT_EQ(textToNumber("12345678901234567899999"), textToNumber("1234567890123456789E4"));
  // Dropped digits after the point leave the exponent alone, whereas each one dropped before it
  // adds 1, as the four in the check above do.
  EXPECT_EQ(textToNumber("1234567890123456789.99"), textToNumber("1234567890123456789"));
  // Leading zeros do not use up the 19 digits; if they did, 1234 would be lost and the result
  // would be 0.
  EXPECT_EQ(textToNumber("0.0000000000000000000000000001234"), textToNumber("1234E-31"));
  EXPECT_DOUBLE_EQ(textToNumber("0.0000000000000000000000000001234"), 1.234e-28);
  EXPECT_EQ(textToNumber(std::string(5000, '9')), std::numeric_limits<double>::infinity());
  EXPECT_DOUBLE_EQ(textToNumber("1" + std::string(300, '0')), 1e300);
  EXPECT_EQ(textToNumber("0." + std::string(5000, '0') + "1"), 0.0);
  // The digit count and the written exponent have to be combined before any limit applies: 5000 -
  // 5000 = 0 gives 1, while either alone would overflow or vanish.
  EXPECT_EQ(textToNumber("1" + std::string(5000, '0') + "E-5000"), 1.0);
}

TEST(TextToNumberTest, HugeExponentsSaturate) {
  const double infinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ(textToNumber("1E400"), infinity);
  EXPECT_EQ(textToNumber("-1E400"), -infinity);
  EXPECT_EQ(textToNumber("1E-400"), 0.0);
  EXPECT_EQ(textToNumber("1E308"), 1e308);
  EXPECT_EQ(textToNumber("1.7976931348623157E308"), std::numeric_limits<double>::max());
  EXPECT_EQ(textToNumber("4.9406564584124654E-324"), std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(textToNumber("2.2250738585072014E-308"), std::numeric_limits<double>::min());
  // A million exponent digits fit no integer type, so the exponent has to stop growing while it is
  // read instead of wrapping round.
  EXPECT_EQ(textToNumber("1E" + std::string(1'000'000, '9')), infinity);
  EXPECT_EQ(textToNumber("1E-" + std::string(1'000'000, '9')), 0.0);
  // A zero significand wins over the huge exponent; multiplying 0 by infinity would give NaN.
  EXPECT_EQ(textToNumber("0E" + std::string(1'000'000, '9')), 0.0);
}

TEST(TextToNumberTest, WholeNumbersOfFifteenDigitsAreExact) {
  std::mt19937_64 random(1650);
  for (int i = 0; i < 20000; ++i) {
    // The cast comes before the sign factor so that the product is signed; even i give positive
    // numbers and odd i negative ones, below 10^15 in magnitude and therefore exact in a double.
    const std::int64_t n = static_cast<std::int64_t>(random() % 1'000'000'000'000'000) * (i % 2 == 0 ? 1 : -1);
    EXPECT_EQ(textToNumber(std::to_string(n)), static_cast<double>(n)) << n;
  }
}

// A 64-bit significand marks the x87 extended format; a long double that equals double, or one of
// 113 bits, fails this test.
constexpr bool HaveX87Format = std::numeric_limits<long double>::digits == 64;

std::string decimalText(std::uint64_t whole, int power) {
  return std::to_string(whole) + "E" + std::to_string(power);
}

// The whole number scaled by an exact power of ten in long double, then rounded
// to double: the reference for texts with up to 19 digits and small exponents.
double x87Decimal(std::uint64_t whole, int power) {
  // The scale stays exact up to 10^27, because 5^27 is about 7.45 * 10^18 and fits in 64 bits;
  // 5^28 does not. This is why the sweep stops at 27.
  long double scale = 1;
  for (int k = 0; k < std::abs(power); ++k) scale *= 10;
  // Negative powers divide by the exact scale, since 10^-k has no exact binary form. The result is
  // rounded twice, to 64 bits and then to double, and the conversion under test has to agree with
  // both steps.
  return static_cast<double>(power < 0 ? whole / scale : whole * scale);
}

/// Calls check(whole, power) for texts of up to 19 digits with exponents from -27 to 27.
template <typename Check>
void sweepDecimals(Check check) {
  std::mt19937_64 random(2400);
  for (int i = 0; i < 20000; ++i) {
    // The bound 10^19 still fits in uint64 and keeps the number to 19 digits. Taking a remainder,
    // not a library distribution, gives the same sequence on every standard library, which the
    // recorded digest depends on.
    const std::uint64_t whole = random() % 10'000'000'000'000'000'000u;
    check(whole, static_cast<int>(random() % 55) - 27);
  }
}

TEST(TextToNumberTest, DecimalsMatchTheExtendedFormat) {
  if constexpr (!HaveX87Format) GTEST_SKIP() << "long double has no 64-bit significand here";
  sweepDecimals([](std::uint64_t whole, int power) {
    EXPECT_EQ(textToNumber(decimalText(whole, power)), x87Decimal(whole, power)) << decimalText(whole, power);
  });
}

// Where there is no x87 the same sweep is checked against the digest it gave on x86-64.
TEST(TextToNumberTest, DecimalsGiveTheRecordedX87Results) {
  // The digest covers the whole sweep, so a change to the seed, the count or the order of the
  // calls makes the recorded value stale.
  testing::Digest digest;
  sweepDecimals([&](std::uint64_t whole, int power) { digest.add(textToNumber(decimalText(whole, power))); });
  EXPECT_EQ(digest.hex(), testing::recordedX87Digest("decimals"));
}

// Tests the record itself: the digest is rebuilt from the reference arithmetic, without
// textToNumber, and a mismatch prints the value to record.
TEST(TextToNumberTest, RecordedDecimalsAreTheX87Results) {
  if constexpr (!HaveX87Format) GTEST_SKIP() << "long double has no 64-bit significand here";
  testing::Digest digest;
  sweepDecimals([&](std::uint64_t whole, int power) { digest.add(x87Decimal(whole, power)); });
  EXPECT_EQ(testing::recordedX87Digest("decimals"), digest.hex()) << "record: decimals " << digest.hex();
}

}  // namespace
}  // namespace tavrik
