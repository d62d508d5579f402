// What a viewer shows of an ANSI text: every escape sequence taken out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrik::testing {

/// Calls show(byte) for each byte of text outside its escape sequences (ESC
/// up to and including the next letter), in order; stops when show gives false.
template <class Show>
bool forEachShownByte(std::string_view text, Show show) {
  auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\x1b') {
      if (!show(text[i])) return false;
      continue;
    }
    while (i < text.size() && !isLetter(text[i])) ++i;
  }
  return true;
}

/// The text without its escape sequences.
inline std::string withoutEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  forEachShownByte(text, [&](char c) {
    out += c;
    return true;
  });
  return out;
}

/// Whether the text without its escape sequences is plain, with no copy made.
inline bool showsAs(std::string_view text, std::string_view plain) {
  std::size_t at = 0;
  return forEachShownByte(text, [&](char c) { return at < plain.size() && plain[at++] == c; }) &&
         at == plain.size();
}

}  // namespace tavrik::testing
