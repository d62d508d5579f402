// The word loads of the word-at-a-time paths put the first byte lowest on a
// host of either byte order: the form for each order, fed what that order's
// memory copy gives, makes the same word of the same bytes.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>

#include "base/bytes/byte_words.h"

namespace tavrik {
namespace {

/// What a memory copy of bytes gives on a host of the other byte order.
template <class Word>
Word reversedBytes(Word word) {
  Word reversed = 0;
  for (std::size_t i = 0; i < sizeof word; ++i, word >>= 8) reversed = reversed << 8 | (word & 0xFF);
  return reversed;
}

/// The word of bytes with bytes[0] lowest, built a byte at a time.
template <class Word>
Word firstLowest(const unsigned char* bytes) {
  Word word = 0;
  for (std::size_t i = sizeof word; i-- > 0;) word = word << 8 | bytes[i];
  return word;
}

template <class Word>
void expectBothOrdersAgree() {
  constexpr std::endian Other = std::endian::native == std::endian::little ? std::endian::big : std::endian::little;
  std::mt19937 random(1987);
  for (int round = 0; round < 1000; ++round) {
    unsigned char bytes[sizeof(Word)];
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
    Word copied;
    std::memcpy(&copied, bytes, sizeof copied);
    const Word wanted = firstLowest<Word>(bytes);
    EXPECT_EQ(firstByteLowest<std::endian::native>(copied), wanted);
    EXPECT_EQ(firstByteLowest<Other>(reversedBytes(copied)), wanted);
    EXPECT_EQ(load<Word>(reinterpret_cast<const char*>(bytes)), wanted);
  }
}

TEST(ByteOrderTest, BothFormsOfAWordLoadGiveTheFirstByteLowest) {
  expectBothOrdersAgree<std::uint64_t>();
  expectBothOrdersAgree<std::uint32_t>();
}

TEST(ByteOrderTest, TheFirstMarkedByteIsTheFirstInMemoryOnEitherOrder) {
  // A CR at each place of eight blanks: the marks of the loaded word name its place.
  for (int at = 0; at < 8; ++at) {
    char bytes[8];
    std::memset(bytes, ' ', sizeof bytes);
    bytes[at] = '\r';
    EXPECT_EQ(firstMarked(controlBytes(loadWord(bytes))), at);
    EXPECT_EQ(firstMarked(equalBytes(loadWord(bytes), '\r')), at);
  }
}

}  // namespace
}  // namespace tavrik
