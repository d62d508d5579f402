// ASCII digits read eight bytes at a time (SWAR), the first byte lowest.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bytes/byte_words.h"

namespace tavrik {

/// The high bit of each byte of word that is no ASCII digit: the low seven
/// bits of a byte plus a constant never carry into the next byte.
constexpr std::uint64_t nonDigits(std::uint64_t word) {
  const std::uint64_t low = word & 0x7F * EveryByte;
  const std::uint64_t aboveNine = low + (0x7F - '9') * EveryByte;
  const std::uint64_t belowZero = ~(low + (0x80 - '0') * EveryByte);
  return (word | aboveNine | belowZero) & 0x80 * EveryByte;
}

/// The number of the count (1 to 8) ASCII digits that open word.
constexpr std::uint64_t digitsValue(std::uint64_t word, std::size_t count) {
  // Each digit becomes its value and moves up, so that the bytes past the
  // digits drop out and zeros stand for leading digits.
  std::uint64_t value = (word ^ '0' * EveryByte) << (8 * (8 - count));
  value = (value * 10 + (value >> 8)) & 0x00FF00FF00FF00FFULL;    // pairs of digits
  value = (value * 100 + (value >> 16)) & 0x0000FFFF0000FFFFULL;  // fours of digits
  return (value * 10000 + (value >> 32)) & 0xFFFFFFFFULL;
}

}  // namespace tavrik
