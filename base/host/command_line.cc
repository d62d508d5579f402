/*
 * Joins the program's arguments into one text; the upper-cased form is made from the other, so
 * both are cut alike.
 */
#include "base/host/command_line.h"

namespace tavrik {

Text commandLineSpelling(int argc, const char* const* argv) {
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
  return Text(text);
}

Text commandLineText(int argc, const char* const* argv) {
  return upperCase(commandLineSpelling(argc, argv));
}

}  // namespace tavrik
