// Finding bytes in a run of text eight at a time: the control bytes that end
// or change a line (CR, LF, NUL, Ctrl-Z), the line breaks of the console (CR,
// LF) and the bytes that the log scanner's markers are found by.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavrik {

namespace detail {
constexpr std::uint64_t EveryByte = 0x0101010101010101ULL;

/// The bytes at p that fill a Word, the first in the lowest bits whatever
/// the byte order.
template <class Word>
inline Word load(const char* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    Word reversed = 0;
    for (std::size_t i = 0; i < sizeof word; ++i, word >>= 8) reversed = reversed << 8 | (word & 0xFF);
    word = reversed;
  }
  return word;
}

inline std::uint64_t loadWord(const char* p) { return load<std::uint64_t>(p); }

/// Offset of the first byte whose high bit marks holds.
inline int firstMarked(std::uint64_t marks) { return std::countr_zero(marks) / 8; }

/// The high bit of each byte of word that is below 0x20, and of no other;
/// no carry crosses from one byte into the next.
inline std::uint64_t controlBytes(std::uint64_t word) {
  const std::uint64_t atLeastBlank = ((word & 0x7F * EveryByte) + 0x60 * EveryByte) | word;
  return ~atLeastBlank & 0x80 * EveryByte;
}

/// The high bit of each byte of word that equals c, and of no other.
inline std::uint64_t equalBytes(std::uint64_t word, char c) {
  const std::uint64_t x = word ^ (static_cast<unsigned char>(c) * EveryByte);
  return ~(((x & 0x7F * EveryByte) + 0x7F * EveryByte) | x) & 0x80 * EveryByte;
}

/// The first byte below 0x20 in a run of four to eight bytes: its first four
/// and its last four, which may overlap them, looked at as one word.
inline const char* skipToControlInShortRun(const char* p, const char* end) {
  const std::uint64_t halves = load<std::uint32_t>(p) | std::uint64_t{load<std::uint32_t>(end - 4)} << 32;
  const std::uint64_t marks = controlBytes(halves);
  if (marks == 0) return end;
  const int at = firstMarked(marks);
  return at < 4 ? p + at : end - 8 + at;
}

/// The first byte below 0x20 in [p, end), or end; eight bytes at a time, the
/// last eight of a run of at least eight overlapping those before them.
inline const char* skipToControl(const char* p, const char* end) {
  if (end - p < 4) {
    while (p < end && static_cast<unsigned char>(*p) >= 0x20) ++p;
    return p;
  }
  if (end - p < 8) return skipToControlInShortRun(p, end);
  for (; end - p > 8; p += 8) {
    if (const std::uint64_t marks = controlBytes(loadWord(p))) return p + firstMarked(marks);
  }
  const std::uint64_t marks = controlBytes(loadWord(end - 8));
  return marks != 0 ? end - 8 + firstMarked(marks) : end;
}

/// The first byte in [p, end) below 0x20 for which wanted holds, or end.
template <class Wanted>
const char* findControl(const char* p, const char* end, Wanted wanted) {
  for (p = skipToControl(p, end); p != end && !wanted(*p); p = skipToControl(p + 1, end)) {
  }
  return p;
}
}  // namespace detail

/// Calls visit(offset) for each byte of text that equals a or b, in order.
template <class Visit>
void forEachByteOf(std::string_view text, char a, char b, Visit visit) {
  const auto visitWord = [&](std::uint64_t word, std::size_t at) {
    for (std::uint64_t marks = detail::equalBytes(word, a) | detail::equalBytes(word, b); marks != 0;
         marks &= marks - 1) {
      visit(at + static_cast<std::size_t>(detail::firstMarked(marks)));
    }
  };
  if (text.size() < 8) {
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (text[at] == a || text[at] == b) visit(at);
    }
    return;
  }
  std::size_t at = 0;
  for (; text.size() - at >= 8; at += 8) visitWord(detail::loadWord(text.data() + at), at);
  // The last word ends with the text; the bytes already seen are shifted out.
  if (at < text.size()) {
    const std::size_t seen = at + 8 - text.size();
    visitWord(detail::loadWord(text.data() + text.size() - 8) >> (8 * seen), at);
  }
}

/// The first CR, LF, NUL or Ctrl-Z in [start, end), or end.
inline const char* findLineControl(const char* start, const char* end) {
  return detail::findControl(start, end, [](char c) {
    return c == '\r' || c == '\n' || c == '\0' || c == '\x1A';
  });
}

/// The first CR or LF in [start, end), or end.
inline const char* findLineBreak(const char* start, const char* end) {
  return detail::findControl(start, end, [](char c) { return c == '\r' || c == '\n'; });
}

}  // namespace tavrik
