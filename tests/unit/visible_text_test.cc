#include "base/console/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrik {
namespace {

TEST(VisibleText, EscapesEveryByteATerminalActsOn) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"C:\\BBS\\HOST.LOG", "C:\\BBS\\HOST.LOG"},  // a backslash stays as it is
      {"/tmp/\x1b]0;owned\x07x", "/tmp/\\e]0;owned\\x07x"},
      {"\x1b[2J\x1b[H", "\\e[2J\\e[H"},
      {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {std::string("\x00\x01\x1f\x7f", 4), "\\x00\\x01\\x1F\\x7F"},
      {"\x9b" "31m", "\\x9B31m"},          // a C1 CSI alone
      {"\xc2\x9b" "31m", "\\xC2\\x9B31m"},  // and as UTF-8
      {"J\xc3\xb6rg \xe2\x96\xa0 \xf0\x9f\x93\x9e", "J\xc3\xb6rg \xe2\x96\xa0 \xf0\x9f\x93\x9e"},
      {"\xc2\xa0", "\xc2\xa0"},            // the first printable character past C1
      {"\xfe \x8e", "\\xFE \\x8E"},        // code page 437 bytes that are no UTF-8
      {"\xc3", "\\xC3"},                    // a character cut short
      {"\xc0\xaf", "\\xC0\\xAF"},           // an overlong form
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(visibleText(c.text), c.shown) << c.shown;
}

TEST(VisibleText, LeavesNoByteBelowBlankOrAnyC1Control) {
  for (int first = 0; first < 256; ++first) {
    for (int second : {0x1b, 0x80, 0x9b, 0xa0, 0xbf}) {
      std::string pair{static_cast<char>(first), static_cast<char>(second)};
      std::string shown = visibleText(pair);
      for (std::size_t i = 0; i < shown.size(); ++i) {
        auto byte = static_cast<unsigned char>(shown[i]);
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7f) << first << " " << second;
        bool c1 = byte == 0xc2 && i + 1 < shown.size() &&
                  static_cast<unsigned char>(shown[i + 1]) < 0xa0;
        EXPECT_FALSE(c1) << first << " " << second;
      }
    }
  }
}

}  // namespace
}  // namespace tavrik
