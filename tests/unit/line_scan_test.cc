#include "base/bytes/line_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrik {
namespace {

const char* naiveFind(const std::string& text, std::string_view wanted) {
  const std::size_t at = text.find_first_of(wanted);
  return text.data() + (at == std::string::npos ? text.size() : at);
}

/// Texts of every length up to 50 with one special byte at every place, on a
/// background of blanks, bytes above 127 and controls that end nothing.
std::vector<std::string> textsWith(const std::string& specials) {
  const std::string background = " A\xB3\t\x1b\xFF\x7Fz";
  std::vector<std::string> texts;
  for (std::size_t length = 0; length <= 50; ++length) {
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

TEST(LineScanTest, FindLineControlFindsTheFirstCrLfNulOrCtrlZBeforeTheEndingNul) {
  const std::string controls("\r\n\0\x1A", 4);
  for (const std::string& text : textsWith(controls)) {
    // Line ends in the bytes after the ending NUL, which the search may read, are never found.
    const std::string bytes = text + '\0' + std::string(NulStopRoom - 1, '\r');
    EXPECT_EQ(findLineControlBeforeNul(bytes.data()), bytes.data() + (naiveFind(text, controls) - text.data()))
        << text.size();
  }
}

TEST(LineScanTest, FindLineBreakFindsTheFirstCrOrLf) {
  const std::string specials("\r\n\0\x1A", 4);
  for (const std::string& text : textsWith(specials)) {
    const char* end = text.data() + text.size();
    EXPECT_EQ(findLineBreak(text.data(), end), naiveFind(text, "\r\n")) << text.size();
  }
}

TEST(LineScanTest, ForEachPairVisitsEveryPlaceWhereAPairBeginsInOrder) {
  const auto secondOf = [&](char first) { return first == 'l' ? 'o' : ':'; };
  std::vector<std::string> texts = textsWith("rs:lo");
  for (const std::string& text : textsWith("rsl")) {
    // A whole pair at every place, across the words the search reads too.
    const std::size_t at = text.find_first_of("rsl");
    if (at != std::string::npos && at + 1 < text.size()) {
      texts.push_back(text.substr(0, at + 1) + secondOf(text[at]) + text.substr(at + 2));
    }
  }
  for (std::string text : texts) {
    // Places near the end: a pair just before them, and a pair, a lone first
    // or a lone second byte as the last bytes.
    if (text.size() > 4) text.replace(text.size() - 4, 2, "s:");
    for (const char* ending : {"lo", "ll", "ol", "r:", ":r", "rs"}) {
      if (text.size() > 5) text.replace(text.size() - 2, 2, ending);
      std::vector<std::size_t> expected;
      for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        const bool first = text[at] == 'r' || text[at] == 's' || text[at] == 'l';
        if (first && text[at + 1] == secondOf(text[at])) expected.push_back(at);
      }
      std::vector<std::size_t> visited;
      forEachPair<BytePair{'r', ':'}, BytePair{'s', ':'}, BytePair{'l', 'o'}>(text, [&](std::size_t at) { visited.push_back(at); });
      EXPECT_EQ(visited, expected) << text;
    }
  }
}

TEST(LineScanTest, SameBytesFindsADifferenceAtEveryPlace) {
  for (std::size_t size = 0; size <= 20; ++size) {
    const std::string text = std::string("kilobytes, 1650 cps!").substr(0, size);
    EXPECT_TRUE(sameBytes(text.data(), std::string(text).data(), size)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      std::string other = text;
      other[at] ^= 0x20;
      EXPECT_FALSE(sameBytes(text.data(), other.data(), size)) << size << " " << at;
    }
  }
}

}  // namespace
}  // namespace tavrik
