// The word-at-a-time byte classes against the plain rule, for every byte at
// every place of a word and with every neighbour that could carry into it.
#include "base/bytes/byte_words.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace tavrik {
namespace {

// Checks the byte masks and the two-word copy against expectations worked out byte by byte. wordOf
// loads eight bytes through loadWord, which puts byte i at bits 8*i and up, so the mask test can
// compare the 0x80 bit of each byte with the plain condition on that byte.
std::uint64_t wordOf(const std::array<unsigned char, 8>& bytes) {
  return loadWord(reinterpret_cast<const char*>(bytes.data()));
}

TEST(ByteWords, ControlAndEqualBytesMarkExactlyTheirBytes) {
  for (unsigned at = 0; at < 8; ++at) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      // The neighbours lie on both sides of 0x20 and of the high bit, so a carry or borrow between
      // bytes would show as a wrong mark.
      for (unsigned neighbour : {0x00u, 0x1Fu, 0x20u, 0x7Fu, 0x80u, 0xFFu}) {
        std::array<unsigned char, 8> bytes;
        bytes.fill(static_cast<unsigned char>(neighbour));
        bytes[at] = static_cast<unsigned char>(byte);
        const std::uint64_t word = wordOf(bytes);
        const std::uint64_t controls = controlBytes(word);
        const std::uint64_t equal = equalBytes(word, '\r');
        for (unsigned i = 0; i < 8; ++i) {
          const std::uint64_t high = std::uint64_t{0x80} << (8 * i);
          ASSERT_EQ((controls & high) != 0, bytes[i] < 0x20) << "byte " << byte << " at " << at;
          ASSERT_EQ((blankOrAbove(word) & high) != 0, bytes[i] >= 0x20) << "byte " << byte << " at " << at;
          ASSERT_EQ((equal & high) != 0, bytes[i] == '\r') << "byte " << byte << " at " << at;
        }
        ASSERT_EQ(controls & ~(0x80 * EveryByte), 0u);
        if (controls != 0) {
          ASSERT_LT(bytes[static_cast<unsigned>(firstMarked(controls))], 0x20);
        }
      }
    }
  }
}

TEST(ByteWords, TwoWordsCopyEverySizeTheyServe) {
  const char from[] = "0123456789abcdefghijklmnopqrstuv";
  for (std::size_t size = 8; size <= 16; ++size) {
    // The 17th byte leaves room to see a write past the end even at size 16.
    char out[17] = {};
    copyTwoWords<std::uint64_t>(out, from, size);
    EXPECT_EQ(std::string_view(out, size), std::string_view(from, size));
    EXPECT_EQ(out[size], '\0') << size;
  }
}

}  // namespace
}  // namespace tavrik
