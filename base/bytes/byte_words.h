// Bytes looked at and moved a word at a time (SWAR): the words are loaded
// with their first byte lowest whatever the byte order, and no carry crosses
// from one byte into the next.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavrik {

/// A one in each byte of a word.
inline constexpr std::uint64_t EveryByte = 0x0101010101010101ULL;

/// The first byte in the lowest bits of a word as a host of byte order Order
/// copies it from memory.
template <std::endian Order, class Word>
constexpr Word firstByteLowest(Word word) {
  if constexpr (Order == std::endian::big) {
    Word reversed = 0;
    for (std::size_t i = 0; i < sizeof word; ++i, word >>= 8) reversed = reversed << 8 | (word & 0xFF);
    word = reversed;
  }
  return word;
}

/// The bytes at p that fill a Word, the first in the lowest bits whatever
/// the byte order.
template <class Word>
inline Word load(const char* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  return firstByteLowest<std::endian::native>(word);
}

inline std::uint64_t loadWord(const char* p) { return load<std::uint64_t>(p); }

/// Offset of the first byte whose high bit marks holds.
inline int firstMarked(std::uint64_t marks) { return std::countr_zero(marks) / 8; }

/// The high bit of each byte of word that is 0x20 or above is set, and
/// clear in each below; the other bits are any.
constexpr std::uint64_t blankOrAbove(std::uint64_t word) {
  return ((word & 0x7F * EveryByte) + 0x60 * EveryByte) | word;
}

/// The high bit of each byte of word that is below 0x20, and of no other.
constexpr std::uint64_t controlBytes(std::uint64_t word) { return ~blankOrAbove(word) & 0x80 * EveryByte; }

/// The high bit of each byte of word that equals c, and of no other.
inline std::uint64_t equalBytes(std::uint64_t word, char c) {
  const std::uint64_t x = word ^ (static_cast<unsigned char>(c) * EveryByte);
  return ~(((x & 0x7F * EveryByte) + 0x7F * EveryByte) | x) & 0x80 * EveryByte;
}

/// Copies size bytes, from sizeof(Word) to twice as many, as two loads of a
/// Word that may overlap.
template <class Word>
inline void copyTwoWords(char* out, const char* from, std::size_t size) {
  constexpr std::size_t width = sizeof(Word);
  Word head;
  Word tail;
  std::memcpy(&head, from, width);
  std::memcpy(&tail, from + size - width, width);
  std::memcpy(out, &head, width);
  std::memcpy(out + size - width, &tail, width);
}

}  // namespace tavrik
