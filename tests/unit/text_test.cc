/*
 * Pins down the text helpers at their edges, mostly with tables of inputs and expected results run
 * in a loop. Positions count from 1, which leaves 0 free to mean "not found", and lengths beyond
 * the text are cut short instead of failing. Texts are treated as bytes, so NUL and values above
 * 0x7F must survive joining, searching and case conversion. The last tests cover number formatting
 * and rounding, including ties, infinities and NaN.
 */
#include "base/text/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tavrik {
namespace {

struct FindCase {
  std::string text;
  std::string pattern;
  std::size_t position;
};

TEST(TextTest, FindTextGivesTheFirstPositionOrZero) {
  // An empty pattern is found at 1 in "abc" but gives 0 in an empty text, where there is no
  // position 1. The last row needs explicit lengths, since a plain literal would end at its NUL;
  // the match starts at the second byte, hence 2.
  const std::vector<FindCase> cases = {
      {"", "", 0},         {"", "a", 0},         {"abc", "", 1},       {"ab", "abc", 0},
      {"a=b=c", "=", 2},   {"User: x", "user:", 0}, {"abcabc", "bc", 2}, {"abc", "abc", 1},
      {"aab", "ab", 2},    {"abc", "c", 3},      {"abc", "d", 0},      {std::string("a\0b", 3), std::string("\0b", 2), 2},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(findText(c.text, c.pattern), c.position) << '"' << c.text << "\" / \"" << c.pattern << '"';
  }
}

TEST(TextTest, EqualityCountsEveryByteAndCase) {
  EXPECT_TRUE(textEquals("YES", "YES"));
  EXPECT_TRUE(textEquals("", ""));
  EXPECT_FALSE(textEquals("YES", "yes"));
  EXPECT_FALSE(textEquals("YES", "YES "));
  EXPECT_FALSE(textEquals("YES", "YE"));
  EXPECT_FALSE(textEquals(std::string("A\0B", 3), "A"));
}

TEST(TextTest, ConcatAndLengthKeepEveryByte) {
  // The literal is split after \xFF because a hex escape takes as many hex digits as follow, and
  // 'b' is one. The length 2 keeps the NUL that a plain conversion would drop.
  const Text joined = concat(std::string("a\0", 2), "\xFF" "b");
  EXPECT_EQ(joined, std::string("a\0\xFF" "b", 4));
  EXPECT_EQ(joined.size(), 4u);
  EXPECT_EQ(concat("", ""), "");
}

// Both members are views and own nothing, so the rows are built from string literals, whose
// storage lasts for the whole run.
struct PartCase {
  std::string_view result;
  std::string_view expected;
};

TEST(TextTest, PartsStopAtTheEndsOfTheText) {
  // The start in middlePart counts from 1: in "PATH=X" position 6 is the 'X', and the requested 10
  // bytes shrink to the one left. A start past the end, such as 4 in "abc", gives an empty part.
  const std::vector<PartCase> cases = {
      {leftPart("abc", 0), ""},          {leftPart("abc", 2), "ab"},       {leftPart("abc", 5), "abc"},
      {leftPart("", 3), ""},             {middlePart("abc", 4, 1), ""},
      {middlePart("abc", 9, 1), ""},     {middlePart("abc", 2, 0), ""},    {middlePart("abc", 2, 99), "bc"},
      {middlePart("abc", 1, 1), "a"},    {middlePart("abc", 3, 1), "c"},   {middlePart("PATH=X", 6, 10), "X"},
      {middlePart("abcdef", 2, 3), "bcd"}, {middlePart("", 1, 1), ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;
}

TEST(TextTest, BlanksMakesARunOfSpaces) {
  EXPECT_EQ(blanks(0), "");
  EXPECT_EQ(blanks(3), "   ");
  EXPECT_EQ(blanks(40000).find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(blanks(40000).size(), 40000u);
}

TEST(TextTest, UpperCaseChangesOnlyTheSmallLetters) {
  EXPECT_EQ(upperCase("LogPath=c:\\bbs"), "LOGPATH=C:\\BBS");
  // The bytes next to the letter ranges, '`', '{', '@' and '[', catch a range check that is off by
  // one; the high bytes must not be mapped by any code page or locale.
  EXPECT_EQ(upperCase("az{`@[\x81\x82\xE1"), "AZ{`@[\x81\x82\xE1");
  Text all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const Text upper = upperCase(all);
  ASSERT_EQ(upper.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    const int expected = b >= 'a' && b <= 'z' ? b - 0x20 : b;
    // Where char is signed, bytes from 0x80 up would compare as negative numbers, so the cast
    // brings them back to 128 to 255.
    EXPECT_EQ(static_cast<unsigned char>(upper[static_cast<std::size_t>(b)]), expected) << b;
  }
}

TEST(TextTest, TrimTrailingBlanksRemovesOnlyTheFinalSpaces) {
  // Only the space counts as a blank: a tab or carriage return at the end stops the trimming, so
  // "a \t " loses one byte and keeps the space before the tab.
  const std::vector<PartCase> cases = {
      {trimTrailingBlanks("  c:\\log  "), "  c:\\log"}, {trimTrailingBlanks("a  \t"), "a  \t"},
      {trimTrailingBlanks("a \t "), "a \t"},           {trimTrailingBlanks("   "), ""},
      {trimTrailingBlanks(""), ""},                    {trimTrailingBlanks("a b"), "a b"},
      {trimTrailingBlanks("x\r "), "x\r"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;
}

TEST(TextTest, IntegerToTextHasASignPlace) {
  // The smallest value is listed because its magnitude, 9223372036854775808, does not fit in
  // int64, so negating it before printing would overflow.
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, " 0"},         {5, " 5"},           {85, " 85"},          {100, " 100"},
      {32767, " 32767"}, {-1, "-1"},          {-7, "-7"},           {-32768, "-32768"},
      {std::numeric_limits<std::int64_t>::max(), " 9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(integerToText(n), text);
}

TEST(TextTest, RoundToIntegerTakesTheEvenNeighbourOfAHalf) {
  // Ties go to the even side, so 2.5 gives 2 and 1.5 gives 2. The value 0.49999999999999994 rules
  // out adding 0.5 and taking the floor: that sum already rounds to 1.0 in double.
  const std::vector<std::pair<double, std::int64_t>> cases = {
      {0.5, 0},   {1.5, 2},     {2.5, 2},    {14.5, 14},  {15.5, 16},  {-0.5, 0},    {-1.5, -2},
      {-2.5, -2}, {0.0, 0},     {-0.0, 0},   {0.49999999999999994, 0}, {0.5000000000000001, 1},
      {2.4, 2},   {2.6, 3},     {-2.6, -3},  {32.5, 32}, {33.5, 34},  {-32768.5, -32768},
      {32767.5, 32768},         {4503599627370495.5, 4503599627370496},
      {9007199254740993.0, 9007199254740992},  // the double nearest to it is even already
      {1e-300, 0},              {5e-324, 0},
  };
  for (const auto& [x, n] : cases) EXPECT_EQ(roundToInteger(x), n) << x;
}

TEST(TextTest, RoundToIntegerSaturates) {
  constexpr auto Max = std::numeric_limits<std::int64_t>::max();
  constexpr auto Min = std::numeric_limits<std::int64_t>::min();
  // This is 2^63, one more than Max, so converting it directly would be undefined behaviour; -2^63
  // below is exactly Min.
  EXPECT_EQ(roundToInteger(9223372036854775808.0), Max);
  EXPECT_EQ(roundToInteger(1e300), Max);
  EXPECT_EQ(roundToInteger(std::numeric_limits<double>::infinity()), Max);
  EXPECT_EQ(roundToInteger(-9223372036854775808.0), Min);
  EXPECT_EQ(roundToInteger(-1e300), Min);
  EXPECT_EQ(roundToInteger(-std::numeric_limits<double>::infinity()), Min);
  EXPECT_EQ(roundToInteger(std::nan("")), 0);
  // The largest double below 2^63, which is 2^63 - 1024, must come through unchanged, so
  // saturation may not begin early.
  EXPECT_EQ(roundToInteger(9223372036854774784.0), 9223372036854774784);
  EXPECT_EQ(roundToInteger(-9223372036854774784.0), -9223372036854774784);
}

}  // namespace
}  // namespace tavrik
