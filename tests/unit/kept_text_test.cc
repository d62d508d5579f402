/*
 * Checks a holder of text that must give back what it was assigned even after the source is
 * overwritten or a copy of it is reassigned. One object takes texts of many lengths in turn,
 * across the limit ShortRoom, so that leftovers of an earlier text would show. With a decoder
 * attached, a text that fills most of its line shares the line's buffer; comparing data addresses
 * tells sharing from copying.
 */
#include "scan/kept_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/piece_source.h"

namespace tavrik {
namespace {

/// Distinct bytes, so that a byte copied to the wrong place shows.
std::string countingText(std::size_t size) {
  std::string text;
  // The letters repeat after 26 (i = 25 gives Z, i = 26 gives A), so a shift by fewer places
  // shows.
  for (std::size_t i = 0; i < size; ++i) text += static_cast<char>('A' + i % 26);
  return text;
}

TEST(KeptText, KeepsEveryLengthAcrossTheShortAndTheLongRoom) {
  KeptText kept;
  for (std::size_t size = 0; size <= 80; ++size) {
    const std::string text = countingText(size);
    kept.assign(text);
    EXPECT_EQ(kept.view(), text) << size << " bytes";
  }
  // The test before the decrement lets the unsigned size run from 79 down to 0 without wrapping.
  for (std::size_t size = 80; size-- > 0;) {
    const std::string text = std::string(size, 'z');
    kept.assign(text);
    EXPECT_EQ(kept.view(), text) << size << " bytes after longer ones";
  }
}

// The echo copies a text unlooked only when it is known to hold no CR or LF.
TEST(KeptText, KnowsWhetherAShortTextHoldsALineBreak) {
  KeptText kept;
  for (std::size_t size = 1; size <= 40; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (char byte : {'\r', '\n', '\t', '\0'}) {
        std::string text = countingText(size);
        text[at] = byte;
        kept.assign(text);
        const bool lineBreak = byte == '\r' || byte == '\n';
        // Above ShortRoom the answer is true whatever the text holds: true only means that the
        // text must be searched, while false is a promise.
        EXPECT_EQ(kept.mayHoldLineBreak(), lineBreak || size > KeptText::ShortRoom)
            << size << " bytes, byte " << int(byte) << " at " << at;
      }
    }
    kept.assign(countingText(size));
    EXPECT_EQ(kept.mayHoldLineBreak(), size > KeptText::ShortRoom) << size << " bytes after one with a CR";
  }
  kept.assign("a\rb");
  // The caller's word replaces the answer left by the text with a CR.
  kept.assignWithoutLineBreak("ab");
  EXPECT_FALSE(kept.mayHoldLineBreak()) << "a text said to hold none";
}

TEST(KeptText, OutlivesTheTextItWasGiven) {
  std::string line = "Upload [Zmodem] a.zip and a protocol name that is long";
  KeptText shortOne(std::string_view(line).substr(8, 6));
  KeptText longOne(std::string_view(line).substr(8));
  const std::string longText = line.substr(8);
  // The size is unchanged, so the bytes are overwritten in place and a holder that had kept only a
  // view would now show '#'.
  line.assign(line.size(), '#');
  EXPECT_EQ(shortOne.view(), "Zmodem");
  EXPECT_EQ(longOne.view(), longText);
}

TEST(KeptText, CopiesHoldTheirOwnText) {
  KeptText first(std::string_view("JOHN DOE"));
  const KeptText copy = first;
  first.assign("SOMEONE ELSE");
  EXPECT_EQ(copy.view(), "JOHN DOE");
  EXPECT_EQ(first.view(), "SOMEONE ELSE");
}

// Reads of a few bytes make the decoder gather each line in a buffer of its own.
TEST(KeptText, ALongTextThatMakesUpMostOfItsLineSharesTheLinesBuffer) {
  const std::string name = countingText(100);
  // The name is 100 of the first line's 112 bytes and is shared; the 40 bytes taken from the
  // second line's 101 are under half and are copied.
  testing::PieceSource source("12:00:00 AB " + name + "\r\n" + "x" + name.substr(0, 40) +
                                  std::string(60, 'y') + "\r\n",
                              7);
  LineDecoder decoder(source);
  DecodedLine decoded;
  ASSERT_TRUE(decoder.next(decoded));
  std::string_view line = decoded.text;
  KeptText kept;
  kept.shareLinesOf(&decoder);
  kept.assign(line.substr(12));
  EXPECT_EQ(kept.view().data(), line.data() + 12) << "no copy of the line";
  const KeptText copy = kept;
  EXPECT_EQ(copy.view().data(), kept.view().data()) << "no copy of the text";
  ASSERT_TRUE(decoder.next(decoded));
  line = decoded.text;
  EXPECT_EQ(kept.view(), name) << "the next line is gathered elsewhere";
  KeptText lessThanHalf;
  lessThanHalf.shareLinesOf(&decoder);
  lessThanHalf.assign(line.substr(1, 40));
  EXPECT_NE(lessThanHalf.view().data(), line.data() + 1) << "a copy of the text alone";
  EXPECT_EQ(lessThanHalf.view(), name.substr(0, 40));
}

}  // namespace
}  // namespace tavrik
