// What a viewer shows of an ANSI text: every escape sequence taken out.
#pragma once

#include <string>
#include <string_view>

namespace tavrik::testing {

/// The text without its escape sequences (ESC up to and including the next letter).
inline std::string withoutEscapes(std::string_view text) {
  auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\x1b') {
      out += text[i];
      continue;
    }
    while (i < text.size() && !isLetter(text[i])) ++i;
  }
  return out;
}

}  // namespace tavrik::testing
