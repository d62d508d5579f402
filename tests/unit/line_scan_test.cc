#include "base/line_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrik {
namespace {

const char* naiveFind(const std::string& text, std::string_view wanted) {
  const std::size_t at = text.find_first_of(wanted);
  return text.data() + (at == std::string::npos ? text.size() : at);
}

/// Texts of every length up to 40 with one special byte at every place, on a
/// background of blanks, bytes above 127 and controls that end nothing.
std::vector<std::string> textsWith(const std::string& specials) {
  const std::string background = " A\xB3\t\x1b\xFF\x7Fz";
  std::vector<std::string> texts;
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += background[i % background.size()];
    texts.push_back(text);
    for (std::size_t at = 0; at < length; ++at) {
      for (char special : specials) {
        std::string marked = text;
        marked[at] = special;
        texts.push_back(marked);
      }
    }
  }
  return texts;
}

TEST(LineScanTest, FindLineControlFindsTheFirstCrLfNulOrCtrlZ) {
  const std::string controls("\r\n\0\x1A", 4);
  for (const std::string& text : textsWith(controls)) {
    const char* end = text.data() + text.size();
    EXPECT_EQ(findLineControl(text.data(), end), naiveFind(text, controls)) << text.size();
  }
}

TEST(LineScanTest, FindLineBreakFindsTheFirstCrOrLf) {
  const std::string specials("\r\n\0\x1A", 4);
  for (const std::string& text : textsWith(specials)) {
    const char* end = text.data() + text.size();
    EXPECT_EQ(findLineBreak(text.data(), end), naiveFind(text, "\r\n")) << text.size();
  }
}

TEST(LineScanTest, ForEachByteOfVisitsEveryPlaceInOrder) {
  for (std::string text : textsWith(":l")) {
    if (text.size() > 3) text[text.size() - 2] = ':';  // a second place near the end
    std::vector<std::size_t> expected;
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (text[at] == ':' || text[at] == 'l') expected.push_back(at);
    }
    std::vector<std::size_t> visited;
    forEachByteOf(text, ':', 'l', [&](std::size_t at) { visited.push_back(at); });
    EXPECT_EQ(visited, expected) << text;
  }
}

}  // namespace
}  // namespace tavrik
