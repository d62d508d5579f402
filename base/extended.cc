// Extended arithmetic: exact products and quotients, then one rounding to 64 bits.
#include "base/extended.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace tavrik {
namespace {

__extension__ typedef unsigned __int128 Wide;

// Exponents are kept inside this range: beyond it a value saturates at the
// largest magnitude or becomes zero, so no sum of two exponents can overflow.
constexpr std::int64_t MaxExponent = std::int64_t{1} << 30;
constexpr std::int64_t MinExponent = -MaxExponent;

constexpr Wide wideOf(std::uint64_t high, std::uint64_t low) { return (Wide{high} << 64) | low; }

// Whether the bits of magnitude below the lowest dropped bits push it up, for
// a cut of drop bits (1 to 127), ties to even; sticky stands for further bits.
bool roundsUp(Wide magnitude, int drop, bool sticky) {
  const Wide half = Wide{1} << (drop - 1);
  const Wide rest = magnitude & ((half << 1) - 1);
  if (rest != half) return rest > half;
  return sticky || ((magnitude >> drop) & 1) != 0;
}

}  // namespace

Extended Extended::largest(bool negative) {
  Extended e;
  e.negative_ = negative;
  e.significand_ = std::numeric_limits<std::uint64_t>::max();
  e.exponent_ = static_cast<std::int32_t>(MaxExponent);
  return e;
}

Extended Extended::rounded(bool negative, std::uint64_t high, std::uint64_t low,
                           bool sticky, std::int64_t exponent) {
  Wide magnitude = wideOf(high, low);
  if (magnitude == 0) return {};
  const int width = high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(low);
  std::uint64_t significand;
  if (width <= 64) {
    significand = static_cast<std::uint64_t>(magnitude) << (64 - width);
    exponent -= 64 - width;
  } else {
    const int drop = width - 64;
    significand = static_cast<std::uint64_t>(magnitude >> drop);
    exponent += drop;
    if (roundsUp(magnitude, drop, sticky) && ++significand == 0) {
      significand = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  if (exponent > MaxExponent) return largest(negative);
  if (exponent < MinExponent) return {};
  Extended e;
  e.negative_ = negative;
  e.significand_ = significand;
  e.exponent_ = static_cast<std::int32_t>(exponent);
  return e;
}

Extended Extended::fromUnsigned(std::uint64_t n) { return rounded(false, 0, n, false, 0); }

Extended Extended::fromInteger(std::int64_t n) {
  const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  return rounded(n < 0, 0, magnitude, false, 0);
}

Extended Extended::fromDouble(double d) {
  if (std::isnan(d)) return {};
  if (std::isinf(d)) return largest(d < 0);
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(d), &exponent);  // in [0.5, 1) or 0
  // The 53 bits of the fraction moved up to a whole number below 2^64.
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  return rounded(d < 0, 0, significand, false, std::int64_t{exponent} - 64);
}

Extended Extended::powerOfTen(std::uint32_t e) {
  Extended result = fromInteger(1);
  for (Extended square = fromInteger(10); e != 0; e >>= 1, square = square * square) {
    if ((e & 1) != 0) result = result * square;
  }
  return result;
}

Extended operator*(Extended a, Extended b) {
  const bool negative = a.negative_ != b.negative_;
  if (a.isZero() || b.isZero()) return {};
  const Wide product = Wide{a.significand_} * b.significand_;
  return Extended::rounded(negative, static_cast<std::uint64_t>(product >> 64),
                           static_cast<std::uint64_t>(product), false,
                           std::int64_t{a.exponent_} + b.exponent_);
}

// A zero divisor gives the largest magnitude, or zero for zero divided by zero.
Extended operator/(Extended a, Extended b) {
  const bool negative = a.negative_ != b.negative_;
  if (a.isZero()) return {};
  if (b.isZero()) return Extended::largest(negative);
  // Both significands have their top bit set, so the quotient has 64 or 65 bits.
  const Wide dividend = Wide{a.significand_} << 64;
  Wide quotient = dividend / b.significand_;
  Wide remainder = dividend % b.significand_;
  std::int64_t exponent = std::int64_t{a.exponent_} - b.exponent_ - 64;
  if ((quotient >> 64) == 0) {
    // One more quotient bit, so that the rounding sees the bit after the 64th.
    remainder <<= 1;
    quotient <<= 1;
    --exponent;
    if (remainder >= b.significand_) {
      quotient |= 1;
      remainder -= b.significand_;
    }
  }
  return Extended::rounded(negative, static_cast<std::uint64_t>(quotient >> 64),
                           static_cast<std::uint64_t>(quotient), remainder != 0, exponent);
}

std::int64_t Extended::roundToInteger() const {
  constexpr auto Max = std::numeric_limits<std::int64_t>::max();
  constexpr auto Min = std::numeric_limits<std::int64_t>::min();
  if (isZero() || exponent_ < -64) return 0;  // below one half
  if (exponent_ >= 0) return negative_ ? Min : Max;  // at least 2^63
  const int drop = -exponent_;
  const Wide magnitude = Wide{significand_};
  const Wide whole = (magnitude >> drop) + (roundsUp(magnitude, drop, false) ? 1 : 0);
  if (negative_) return whole > static_cast<Wide>(Max) ? Min : -static_cast<std::int64_t>(whole);
  return whole > static_cast<Wide>(Max) ? Max : static_cast<std::int64_t>(whole);
}

double Extended::toDouble() const {
  constexpr int DoubleDigits = std::numeric_limits<double>::digits;  // 53
  constexpr int LowestQuantum = std::numeric_limits<double>::min_exponent - DoubleDigits;  // 2^-1074
  if (isZero()) return 0.0;
  const double sign = negative_ ? -1.0 : 1.0;
  const std::int64_t top = std::int64_t{exponent_} + 63;  // the value lies in [2^top, 2^(top+1))
  if (top >= std::numeric_limits<double>::max_exponent) return sign * std::numeric_limits<double>::infinity();
  // The place value of the last bit that the double keeps; subnormals keep fewer bits.
  const std::int64_t quantum = std::max<std::int64_t>(top - (DoubleDigits - 1), LowestQuantum);
  const std::int64_t drop = quantum - exponent_;  // 11 or more
  if (drop > 65) return sign * 0.0;  // below half the smallest subnormal
  const Wide magnitude = Wide{significand_};
  const Wide kept = (magnitude >> drop) + (roundsUp(magnitude, static_cast<int>(drop), false) ? 1 : 0);
  return sign * std::ldexp(static_cast<double>(static_cast<std::uint64_t>(kept)), static_cast<int>(quantum));
}

}  // namespace tavrik
