// Extended: binary floating values with a 64-bit significand, computed exactly
// in software so that every platform gets the results of the x87 extended format.
#pragma once

#include <cstdint>

namespace tavrik {

/// A floating value with a 64-bit significand and a wide exponent; every
/// division and multiplication is rounded to nearest, ties to even.
class Extended {
 public:
  Extended() = default;
  /// The whole number n, exactly.
  static Extended fromInteger(std::int64_t n);
  /// The whole number n, exactly.
  static Extended fromUnsigned(std::uint64_t n);
  /// Ten to the power e by repeated squaring: exact up to 10^27.
  static Extended powerOfTen(std::uint32_t e);

  friend Extended operator*(Extended a, Extended b);
  /// Division; the divisor must not be zero.
  friend Extended operator/(Extended a, Extended b);
  /// Same value; zero has one form only.
  friend bool operator==(Extended a, Extended b) = default;

  bool isZero() const { return significand_ == 0; }
  /// The nearest whole number, ties to even; saturates at the limits of int64_t.
  std::int64_t roundToInteger() const;
  /// The nearest double, ties to even.
  double toDouble() const;

 private:
  /// The value (high * 2^64 + low + a fraction below 1 that is not zero when
  /// sticky) * 2^exponent, rounded to 64 bits.
  static Extended rounded(bool negative, std::uint64_t high, std::uint64_t low,
                          bool sticky, std::int64_t exponent);
  static Extended largest(bool negative);

  bool negative_ = false;
  std::uint64_t significand_ = 0;  // top bit set unless the value is zero
  std::int32_t exponent_ = 0;      // value = significand_ * 2^exponent_
};

}  // namespace tavrik
