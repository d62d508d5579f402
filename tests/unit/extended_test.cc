#include "base/text/extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tests/unit/x87_results.h"

namespace tavrik {
namespace {

constexpr auto Max = std::numeric_limits<std::int64_t>::max();
constexpr auto Min = std::numeric_limits<std::int64_t>::min();

Extended ext(std::int64_t n) { return Extended::fromInteger(n); }

/// Two to the power e, exactly, by steps of 2^32.
Extended powerOfTwo(int e) {
  const Extended step = Extended::fromUnsigned(std::uint64_t{1} << 32);
  Extended result = ext(1);
  for (; e >= 32; e -= 32) result = result * step;
  for (; e <= -32; e += 32) result = result / step;
  const Extended rest = Extended::fromUnsigned(std::uint64_t{1} << (e < 0 ? -e : e));
  return e < 0 ? result / rest : result * rest;
}

/// The finite double d, exactly: its significand scaled by a power of two.
Extended fromDouble(double d) {
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(d), &exponent);  // in [0.5, 1) or 0
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  const Extended magnitude = Extended::fromUnsigned(significand) * powerOfTwo(exponent - 64);
  return d < 0 ? ext(-1) * magnitude : magnitude;
}

// The efficiency in per cent of a rate at a line speed, as the scanner computes it.
std::int64_t efficiency(std::int64_t cps, std::int64_t baud) {
  return (ext(cps) / (ext(baud) / ext(10)) * ext(100)).roundToInteger();
}

struct EfficiencyCase {
  std::int64_t cps;
  std::int64_t baud;
  std::int64_t percent;
};

TEST(ExtendedTest, EfficiencyRoundsIn64Bits) {
  const std::vector<EfficiencyCase> cases = {
      {69, 1200, 58},    {1206, 2400, 502}, {1650, 14400, 115}, {230, 2400, 96}, {5, 2400, 2},
      {1, 80, 12},       {3, 80, 38},       {1650, 2400, 688},  {100, 2400, 42}, {0, 2400, 0},
      {-100, 2400, -42}, {3000, 1, 3000000}, {32767, 300, 109223},
  };
  for (const EfficiencyCase& c : cases) EXPECT_EQ(efficiency(c.cps, c.baud), c.percent) << c.cps << " / " << c.baud;
}

TEST(ExtendedTest, SixtyNineAtTwelveHundredIsExactlyAHalf) {
  const Extended product = ext(69) / (ext(1200) / ext(10)) * ext(100);
  EXPECT_EQ(product, fromDouble(57.5));
  EXPECT_EQ(product.toDouble(), 57.5);
  // In doubles the same steps come out below the half.
  EXPECT_LT(69.0 / (1200.0 / 10.0) * 100.0, 57.5);
}

TEST(ExtendedTest, HalvingForTheCentringRoundsToEven) {
  const std::vector<std::pair<std::int64_t, std::int64_t>> cases = {
      {65, 32}, {67, 34}, {53, 26}, {51, 26}, {31, 16}, {29, 14}, {1, 0}, {0, 0}, {80, 40}, {-1, 0}, {-3, -2},
  };
  for (const auto& [difference, blanks] : cases) {
    EXPECT_EQ((ext(difference) / ext(2)).roundToInteger(), blanks) << difference;
  }
}

TEST(ExtendedTest, IntegersAndDoublesEnterExactly) {
  const std::vector<std::int64_t> integers = {0, 1, -1, 10, 100, 32767, -32768, Max, Min, Max - 1, Min + 1};
  for (std::int64_t n : integers) EXPECT_EQ(ext(n).roundToInteger(), n) << n;
  EXPECT_EQ(Extended::fromUnsigned(std::numeric_limits<std::uint64_t>::max()).roundToInteger(), Max);
  const std::vector<double> doubles = {0.0, 1.0, -1.0, 0.1, -57.5, 1e300, -1e-300, 5e-324,
                                       std::numeric_limits<double>::max(), std::numeric_limits<double>::min()};
  for (double d : doubles) EXPECT_EQ(fromDouble(d).toDouble(), d) << d;
  EXPECT_EQ(fromDouble(-0.0), ext(0));
  EXPECT_EQ(fromDouble(12.0), ext(12));
  EXPECT_TRUE(Extended().isZero());
  EXPECT_FALSE(ext(-3).isZero());
}

TEST(ExtendedTest, RoundToIntegerTiesAndSaturation) {
  const std::vector<std::pair<double, std::int64_t>> cases = {
      {0.5, 0},     {1.5, 2},      {2.5, 2},        {14.5, 14},        {15.5, 16},      {-0.5, 0},
      {-1.5, -2},   {-2.5, -2},    {0.25, 0},       {0.75, 1},         {-0.75, -1},     {1e-30, 0},
      {0x1p62, std::int64_t{1} << 62}, {0x1p63, Max}, {-0x1p63, Min}, {1e30, Max}, {-1e30, Min},
      {std::numeric_limits<double>::max(), Max}, {-std::numeric_limits<double>::max(), Min},
  };
  for (const auto& [x, n] : cases) EXPECT_EQ(fromDouble(x).roundToInteger(), n) << x;
  // Just below 2^63 a 64-bit significand still holds halves.
  const Extended nearTop = Extended::fromUnsigned(std::numeric_limits<std::uint64_t>::max()) / ext(2);
  EXPECT_EQ(nearTop.roundToInteger(), Max);
  EXPECT_EQ((ext(Max) / ext(2)).roundToInteger(), std::int64_t{1} << 62);
  EXPECT_EQ((ext(Max - 2) / ext(2)).roundToInteger(), (std::int64_t{1} << 62) - 2);
}

TEST(ExtendedTest, ToDoubleRoundsTiesToEven) {
  const std::uint64_t top = std::uint64_t{1} << 63;
  const std::vector<std::pair<std::uint64_t, double>> cases = {
      {top + 0x400, 0x1p63},              // a half: stays even
      {top + 0xC00, 0x1p63 + 0x1000},     // a half: goes up to even
      {top + 0x401, 0x1p63 + 0x800},      // above the half
      {top + 0x3FF, 0x1p63},              // below the half
      {~std::uint64_t{0}, 0x1p64},        // rounds up into the next binade
  };
  for (const auto& [significand, d] : cases) EXPECT_EQ(Extended::fromUnsigned(significand).toDouble(), d);
  EXPECT_EQ((ext(-1) / ext(3)).toDouble(), -1.0 / 3.0);
}

TEST(ExtendedTest, ExtremeMagnitudesStayDefined) {
  const Extended huge = fromDouble(1e300);
  const Extended tiny = fromDouble(1e-300);
  EXPECT_EQ((huge * huge).toDouble(), std::numeric_limits<double>::infinity());
  EXPECT_EQ((ext(-1) * huge * huge).toDouble(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ((tiny * tiny).toDouble(), 0.0);
  EXPECT_EQ((huge * huge / huge).toDouble(), 1e300);
  Extended growing = ext(10);
  for (int i = 0; i < 40; ++i) growing = growing * growing;
  EXPECT_EQ(growing.roundToInteger(), Max);
  EXPECT_EQ((ext(1) / growing).roundToInteger(), 0);
  EXPECT_TRUE((ext(1) / growing / growing).isZero());
  EXPECT_EQ((ext(5) / ext(0)).roundToInteger(), Max);
  EXPECT_EQ((ext(-5) / ext(0)).toDouble(), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE((ext(0) / ext(0)).isZero());
}

// The x87 format of this machine is the reference: the same steps in long
// double must give the same bits.
#define SKIP_WITHOUT_X87_FORMAT()                                                  \
  if constexpr (std::numeric_limits<long double>::digits != 64) {                  \
    GTEST_SKIP() << "long double has no 64-bit significand here";                  \
  }

// The Extended value of a finite long double, built exactly from its significand.
Extended fromLongDouble(long double x) {
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(x), &exponent);
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  const Extended magnitude = Extended::fromUnsigned(significand) * powerOfTwo(exponent - 64);
  return x < 0 ? ext(-1) * magnitude : magnitude;
}

TEST(ExtendedTest, PowersOfTenAreExactUpToTenToThe27) {
  SKIP_WITHOUT_X87_FORMAT();
  long double exact = 1;
  for (std::uint32_t e = 0; e <= 27; ++e, exact *= 10) EXPECT_EQ(Extended::powerOfTen(e), fromLongDouble(exact)) << e;
  EXPECT_EQ(Extended::powerOfTen(18).roundToInteger(), 1'000'000'000'000'000'000);
  EXPECT_DOUBLE_EQ(Extended::powerOfTen(300).toDouble(), 1e300);
}

TEST(ExtendedTest, EfficiencyMatchesLongDouble) {
  SKIP_WITHOUT_X87_FORMAT();
  const std::vector<std::int64_t> bauds = {300,   1200,  2400, 9600, 14400, 28800, 33600, 57600, 115200,
                                           80,    110,   7,    19200, 31200, 2401, 12345, 32767, 1};
  for (std::int64_t baud : bauds) {
    for (std::int64_t cps = 0; cps <= 5000; ++cps) {
      const long double reference = static_cast<long double>(cps) / (static_cast<long double>(baud) / 10.0L) * 100.0L;
      ASSERT_EQ(efficiency(cps, baud), std::llrint(reference)) << cps << " / " << baud;
      ASSERT_EQ(ext(cps) / (ext(baud) / ext(10)) * ext(100), fromLongDouble(reference)) << cps << " / " << baud;
    }
  }
}

TEST(ExtendedTest, DivisionAndMultiplicationMatchLongDouble) {
  SKIP_WITHOUT_X87_FORMAT();
  std::mt19937_64 random(14400);
  for (int i = 0; i < 200000; ++i) {
    // Magnitudes of every size, so that short and full significands both occur.
    const auto a = static_cast<std::int64_t>(random() >> (random() % 64));
    const auto b = static_cast<std::int64_t>(random() >> (random() % 64)) | 1;
    const std::int64_t signedA = i % 3 == 0 ? -a : a;
    const long double quotient = static_cast<long double>(signedA) / static_cast<long double>(b);
    const long double product = static_cast<long double>(signedA) * static_cast<long double>(b);
    const Extended q = ext(signedA) / ext(b);
    const Extended p = ext(signedA) * ext(b);
    ASSERT_EQ(q, fromLongDouble(quotient)) << signedA << " / " << b;
    ASSERT_EQ(p, fromLongDouble(product)) << signedA << " * " << b;
    ASSERT_EQ(q.toDouble(), static_cast<double>(quotient)) << signedA << " / " << b;
    ASSERT_EQ(q.roundToInteger(), std::llrint(quotient)) << signedA << " / " << b;
    // A second step rounds again, as the x87 does.
    const long double chained = quotient * static_cast<long double>(b >> 3 | 1) / 7.0L;
    ASSERT_EQ(q * ext(b >> 3 | 1) / ext(7), fromLongDouble(chained)) << signedA << " / " << b;
  }
}

// The sweeps once more, written for both kinds of number, each giving a digest
// of every exact result: on a processor without the x87 format the digests of
// Extended are checked against those the x87 gave on x86-64.

// A finite value as magnitude = significand * 2^exponent, the top bit of the
// significand set unless the value is zero.
struct Parts {
  bool negative = false;
  std::uint64_t significand = 0;
  std::int64_t exponent = 0;
};

Parts partsOf(long double x) {
  if (x == 0) return {};
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(x), &exponent);
  return {std::signbit(x), static_cast<std::uint64_t>(std::ldexp(fraction, 64)), exponent - 64};
}

// Read through the public operations: scaled by a power of two into [2^63, 2^64)
// the magnitude is a whole number c, and its half rounds to within one of c / 2.
Parts partsOf(Extended x) {
  if (x.isZero()) return {};
  const double nearest = x.toDouble();
  const Extended magnitude = std::signbit(nearest) ? ext(-1) * x : x;
  int exponent = 0;
  std::frexp(nearest, &exponent);  // one too high when the double rounded up to a power of two
  for (int shift : {64 - exponent, 65 - exponent}) {
    const Extended scaled = magnitude * powerOfTwo(shift);
    const auto half = static_cast<std::uint64_t>((scaled / ext(2)).roundToInteger());
    for (std::uint64_t whole : {2 * half - 1, 2 * half, 2 * half + 1}) {
      if (whole >> 63 != 0 && Extended::fromUnsigned(whole) == scaled) {
        return {std::signbit(nearest), whole, -shift};
      }
    }
  }
  ADD_FAILURE() << "no 64-bit significand found for " << nearest;
  return {};
}

template <typename Number>
Number number(std::int64_t n) {
  if constexpr (std::is_same_v<Number, Extended>) {
    return ext(n);
  } else {
    return static_cast<Number>(n);
  }
}

std::int64_t nearestInteger(Extended x) { return x.roundToInteger(); }
std::int64_t nearestInteger(long double x) {
  if (x >= 0x1p63L) return Max;
  if (x < -0x1p63L) return Min;
  return std::llrint(x);
}
double nearestDouble(Extended x) { return x.toDouble(); }
double nearestDouble(long double x) { return static_cast<double>(x); }

template <typename Number>
void addResult(testing::Digest& digest, Number x) {
  const Parts parts = partsOf(x);
  digest.add(std::uint64_t{parts.negative});
  digest.add(parts.significand);
  digest.add(static_cast<std::uint64_t>(parts.exponent));
  digest.add(static_cast<std::uint64_t>(nearestInteger(x)));
  digest.add(nearestDouble(x) + 0.0);  // Extended has one zero: -0.0 counts as 0.0
}

const std::vector<std::int64_t> SweptBauds = {300,  1200, 2400,  9600,  14400, 28800, 33600, 57600, 115200,
                                              80,   110,  7,     19200, 31200, 2401,  12345, 32767, 1};

template <typename Number>
std::string efficiencySweep(std::int64_t baud) {
  testing::Digest digest;
  for (std::int64_t cps = 0; cps <= 5000; ++cps) {
    addResult(digest, number<Number>(cps) / (number<Number>(baud) / number<Number>(10)) * number<Number>(100));
  }
  return digest.hex();
}

template <typename Number>
std::string divisionAndMultiplicationSweep() {
  testing::Digest digest;
  std::mt19937_64 random(33600);
  for (int i = 0; i < 100000; ++i) {
    const auto a = static_cast<std::int64_t>(random() >> (random() % 64));
    const auto b = static_cast<std::int64_t>(random() >> (random() % 64)) | 1;
    const Number signedA = number<Number>(i % 3 == 0 ? -a : a);
    const Number quotient = signedA / number<Number>(b);
    addResult(digest, quotient);
    addResult(digest, signedA * number<Number>(b));
    addResult(digest, quotient * number<Number>(b >> 3 | 1) / number<Number>(7));
  }
  return digest.hex();
}

template <typename Number>
std::string powersOfTenSweep() {
  testing::Digest digest;
  Number power = number<Number>(1);
  for (std::uint32_t e = 0; e <= 27; ++e, power = power * number<Number>(10)) {
    if constexpr (std::is_same_v<Number, Extended>) {
      addResult(digest, Extended::powerOfTen(e));
    } else {
      addResult(digest, power);
    }
  }
  return digest.hex();
}

/// Every sweep's name and digest, from Number's arithmetic.
template <typename Number>
std::vector<std::pair<std::string, std::string>> sweeps() {
  std::vector<std::pair<std::string, std::string>> results;
  for (std::int64_t baud : SweptBauds) {
    results.emplace_back("efficiency-at-" + std::to_string(baud), efficiencySweep<Number>(baud));
  }
  results.emplace_back("division-and-multiplication", divisionAndMultiplicationSweep<Number>());
  results.emplace_back("powers-of-ten", powersOfTenSweep<Number>());
  return results;
}

TEST(ExtendedTest, SweepsGiveTheRecordedX87Results) {
  for (const auto& [sweep, digest] : sweeps<Extended>()) {
    EXPECT_EQ(digest, testing::recordedX87Digest(sweep)) << sweep;
  }
}

// The recording itself is checked wherever the x87 is: a failure prints the line to record.
TEST(ExtendedTest, RecordedResultsAreTheX87Results) {
  SKIP_WITHOUT_X87_FORMAT();
  for (const auto& [sweep, digest] : sweeps<long double>()) {
    EXPECT_EQ(testing::recordedX87Digest(sweep), digest) << "record: " << sweep << " " << digest;
  }
}

}  // namespace
}  // namespace tavrik
