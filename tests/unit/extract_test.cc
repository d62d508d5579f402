#include "scan/extract.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tavrik {
namespace {

struct ExtractCase {
  std::string_view text;
  std::string_view startMarker;
  std::size_t skip;
  std::string_view endMarker;
  std::string_view expected;
};

class ExtractBetweenTest : public ::testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractBetweenTest, GivesTheField) {
  const ExtractCase& c = GetParam();
  EXPECT_EQ(extractBetween(c.text, c.startMarker, c.skip, c.endMarker), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractBetweenTest,
    ::testing::Values(
        ExtractCase{"name: ABC at 300 baud", "name:", 1, " at ", "ABC"},
        ExtractCase{"name: ABC at 300 baud", " at ", 0, " baud", "300"},
        ExtractCase{"x[]y", "[", 0, "]", ""},
        ExtractCase{"no marker here", "[", 0, "]", ""},
        ExtractCase{"no marker] here", "[", 0, "]", ""},
        // The byte after the start marker is dropped whatever it is.
        ExtractCase{"User:XABC at 1", "User:", 1, " at ", "ABC"},
        ExtractCase{"User:  ABC at 1", "User:", 1, " at ", " ABC"},
        // Case matters.
        ExtractCase{"user: ABC at 300", "User:", 1, " at ", ""},
        ExtractCase{"User: ABC AT 300", "User:", 1, " at ", ""},
        // End marker absent.
        ExtractCase{"Download [Zmodem", "[", 0, "]", ""},
        // The first end marker lies before the start marker.
        ExtractCase{"a] b [c] d", "[", 0, "]", ""},
        // The first end marker lies inside the skipped byte.
        ExtractCase{"User:at 1", "User:", 1, "at", ""},
        // Start marker at the very end, with a skip past the text.
        ExtractCase{"x User:", "User:", 1, " at ", ""},
        // Only the first start marker counts.
        ExtractCase{"[a] [b]", "[", 0, "]", "a"},
        ExtractCase{"(x [y] z)", "(", 0, ")", "x [y] z"},
        ExtractCase{"", "[", 0, "]", ""}));

TEST(ExtractBetween, ViewsTheGivenText) {
  const std::string_view text = "Upload [Xm] a.zip";
  const std::string_view field = extractBetween(text, "[", 0, "]");
  EXPECT_EQ(field.data(), text.data() + 8);
  EXPECT_EQ(field.size(), 2u);
}

TEST(FindMarker, FindsWhatFindFinds) {
  const std::string_view texts[] = {"", "a", "  at  at", "x at y baud", "   ", " kilo kilobytes",
                                    "ab ab abc", "Upload [Xm]", "aaa"};
  const std::string_view markers[] = {"", " ", "  ", " at ", " baud", "at", " kilo", "abc",
                                      "[", "]", "aa", "aaaa", "   ", " x"};
  for (std::string_view text : texts) {
    for (std::string_view marker : markers) {
      EXPECT_EQ(findMarker(text, marker), text.find(marker)) << text << " / " << marker;
    }
  }
}

}  // namespace
}  // namespace tavrik
