/*
 * Joins the arguments after argv[0] into one text without leading spaces.
 */
#include "base/command_line.h"

namespace tavrik {

Text commandLineText(int argc, const char* const* argv) {
  Text joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  std::size_t first = joined.find_first_not_of(' ');
  if (first == Text::npos) return {};
  std::string_view text(joined);
  text.remove_prefix(first);
  // Without a CR, find gives npos and substr keeps everything.
  text = text.substr(0, text.find('\r'));
  return upperCase(text);
}

}  // namespace tavrik
