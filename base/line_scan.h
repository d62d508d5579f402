// Finding the bytes that end or change a line: CR, LF, NUL and Ctrl-Z.
#pragma once

#include <cstdint>
#include <cstring>

namespace tavrik {

namespace detail {
constexpr std::uint64_t EveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t HighBits = 0x8080808080808080ULL;

/// Non-zero when a byte of word equals the byte spread over pattern.
inline std::uint64_t hasByte(std::uint64_t word, std::uint64_t pattern) {
  std::uint64_t x = word ^ pattern;
  return (x - EveryByte) & ~x & HighBits;
}

inline bool isLineControl(char c) { return c == '\r' || c == '\n' || c == '\0' || c == '\x1A'; }
}  // namespace detail

/// The first CR, LF, NUL or Ctrl-Z in [start, end), or end.
inline const char* findLineControl(const char* start, const char* end) {
  using namespace detail;
  const char* p = start;
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (hasByte(word, '\r' * EveryByte) | hasByte(word, '\n' * EveryByte) |
        hasByte(word, 0) | hasByte(word, 0x1A * EveryByte)) {
      break;
    }
    p += 8;
  }
  while (p < end && !isLineControl(*p)) ++p;
  return p;
}

}  // namespace tavrik
