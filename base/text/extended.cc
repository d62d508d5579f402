// Extended arithmetic: exact products and quotients, then one rounding to 64 bits.
#include "base/text/extended.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace tavrik {
namespace {

// An unsigned whole number of 128 bits in two halves: a 32-bit target has no
// wider integer type, and the halves give the same bits on every target.
struct Wide {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
};

constexpr std::uint64_t LowHalf = 0xFFFFFFFF;

// The full product of a and b, from four products of 32-bit halves.
Wide product(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t low = (a & LowHalf) * (b & LowHalf);
  const std::uint64_t middleA = (a >> 32) * (b & LowHalf);
  const std::uint64_t middleB = (a & LowHalf) * (b >> 32);
  const std::uint64_t cross = (low >> 32) + (middleA & LowHalf) + middleB;  // at most 2^64 - 1
  return {(a >> 32) * (b >> 32) + (middleA >> 32) + (cross >> 32), cross << 32 | (low & LowHalf)};
}

// (high * 2^64 + low) / divisor and its remainder, for high < divisor and a
// divisor with its top bit set: two long-division steps of 32 bits each.
std::uint64_t divide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor, std::uint64_t& remainder) {
  const std::uint64_t divisorHigh = divisor >> 32;
  const std::uint64_t divisorLow = divisor & LowHalf;
  // One 32-bit digit of the quotient of rest * 2^32 + next; rest < divisor.
  const auto digit = [&](std::uint64_t rest, std::uint64_t next) {
    std::uint64_t q = rest / divisorHigh;
    std::uint64_t r = rest % divisorHigh;
    // The estimate is at most two too large.
    while ((q >> 32) != 0 || q * divisorLow > (r << 32 | next)) {
      --q;
      r += divisorHigh;
      if ((r >> 32) != 0) break;
    }
    return q;
  };
  const std::uint64_t top = digit(high, low >> 32);
  const std::uint64_t middle = (high << 32 | low >> 32) - top * divisor;  // below divisor
  const std::uint64_t bottom = digit(middle, low & LowHalf);
  remainder = (middle << 32 | (low & LowHalf)) - bottom * divisor;
  return top << 32 | bottom;
}

// The bit at place n (0 to 127) of w.
bool bitAt(Wide w, int n) { return ((n >= 64 ? w.high >> (n - 64) : w.low >> n) & 1) != 0; }

// Whether a bit below place n (0 to 127) of w is set.
bool anyBelow(Wide w, int n) {
  if (n >= 64) return w.low != 0 || (w.high & ((std::uint64_t{1} << (n - 64)) - 1)) != 0;
  return (w.low & ((std::uint64_t{1} << n) - 1)) != 0;
}

// The bits of w from place n (0 to 127) on.
Wide shiftedRight(Wide w, int n) {
  if (n == 0) return w;
  if (n >= 64) return {0, w.high >> (n - 64)};
  return {w.high >> n, w.high << (64 - n) | w.low >> n};
}

// Exponents are kept inside this range: beyond it a value saturates at the
// largest magnitude or becomes zero, so no sum of two exponents can overflow.
constexpr std::int64_t MaxExponent = std::int64_t{1} << 30;
constexpr std::int64_t MinExponent = -MaxExponent;

// Whether the bits of magnitude below the lowest dropped bits push it up, for
// a cut of drop bits (1 to 127), ties to even; sticky stands for further bits.
bool roundsUp(Wide magnitude, int drop, bool sticky) {
  if (!bitAt(magnitude, drop - 1)) return false;  // below one half
  return sticky || anyBelow(magnitude, drop - 1) || bitAt(magnitude, drop);
}

// The whole part of significand / 2^drop (1 to 65), rounded to nearest, ties to even.
std::uint64_t roundedDown(std::uint64_t significand, int drop) {
  const Wide magnitude{0, significand};
  return shiftedRight(magnitude, drop).low + (roundsUp(magnitude, drop, false) ? 1 : 0);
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
  const Wide magnitude{high, low};
  if (high == 0 && low == 0) return {};
  const int width = high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(low);
  std::uint64_t significand;
  if (width <= 64) {
    significand = low << (64 - width);
    exponent -= 64 - width;
  } else {
    const int drop = width - 64;
    significand = shiftedRight(magnitude, drop).low;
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
  const Wide full = product(a.significand_, b.significand_);
  return Extended::rounded(negative, full.high, full.low, false, std::int64_t{a.exponent_} + b.exponent_);
}

// A zero divisor gives the largest magnitude, or zero for zero divided by zero.
Extended operator/(Extended a, Extended b) {
  const bool negative = a.negative_ != b.negative_;
  if (a.isZero()) return {};
  if (b.isZero()) return Extended::largest(negative);
  // Both significands have their top bit set, so the quotient has 64 or 65 bits.
  const std::uint64_t divisor = b.significand_;
  const bool wide = a.significand_ >= divisor;  // the 65th bit
  std::uint64_t remainder = 0;
  std::uint64_t quotient = divide(wide ? a.significand_ - divisor : a.significand_, 0, divisor, remainder);
  std::int64_t exponent = std::int64_t{a.exponent_} - b.exponent_ - 64;
  if (wide) return Extended::rounded(negative, 1, quotient, remainder != 0, exponent);
  // One more quotient bit, so that the rounding sees the bit after the 64th.
  const bool carry = (remainder >> 63) != 0;
  const std::uint64_t high = quotient >> 63;
  quotient <<= 1;
  remainder <<= 1;
  --exponent;
  if (carry || remainder >= divisor) {
    quotient |= 1;
    remainder -= divisor;
  }
  return Extended::rounded(negative, high, quotient, remainder != 0, exponent);
}

std::int64_t Extended::roundToInteger() const {
  constexpr auto Max = std::numeric_limits<std::int64_t>::max();
  constexpr auto Min = std::numeric_limits<std::int64_t>::min();
  if (isZero() || exponent_ < -64) return 0;  // below one half
  if (exponent_ >= 0) return negative_ ? Min : Max;  // at least 2^63
  const std::uint64_t whole = roundedDown(significand_, -exponent_);
  const auto limit = static_cast<std::uint64_t>(Max);
  if (negative_) return whole > limit ? Min : -static_cast<std::int64_t>(whole);
  return whole > limit ? Max : static_cast<std::int64_t>(whole);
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
  const std::uint64_t kept = roundedDown(significand_, static_cast<int>(drop));
  return sign * std::ldexp(static_cast<double>(kept), static_cast<int>(quantum));
}

}  // namespace tavrik
