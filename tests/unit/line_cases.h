// Files and the lines that the line-end rules cut from them.
#pragma once

#include <string>
#include <vector>

namespace tavrik::testing {

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

inline std::vector<LineCase> lineCases() {
  using namespace std::string_literals;
  return {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"bare cr", "a\rb\r", {"a", "b"}},
      {"bare lf stays in the line", "a\nb\nc", {"a\nb\nc"}},
      {"lf cr stays in the line", "a\n\rb\r\n", {"a\n\rb"}},
      {"lf cr cr ends at the second cr", "a\n\r\rb", {"a\n\r", "b"}},
      {"cr cr lf", "a\r\r\nb", {"a", "", "b"}},
      {"nul vanishes", "a\0b\r\n"s, {"ab"}},
      {"nul between lf and cr keeps the cr", "a\n\0\rb"s, {"a\n\rb"}},
      {"ctrl-z ends the file", "a\r\nb\x1A" "c\r\n", {"a", "b"}},
      {"ctrl-z right after cr", "a\r\x1A" "b", {"a"}},
      {"ctrl-z first", "\x1A" "a\r\n", {}},
      {"last line without an end", "a\r\nb", {"a", "b"}},
      {"empty file", "", {}},
      {"tab esc and high bytes stay", "\t\x1b\xB3\xFE\r\n", {"\t\x1b\xB3\xFE"}},
      {"cr then nul begins a line", "a\r\0"s, {"a", ""}},
      {"controls that end nothing before cr lf",
       "a\tb\x1b" "c\x01\x1f" + std::string(20, 'd') + "\t\r\ne\r\n",
       {"a\tb\x1b" "c\x01\x1f" + std::string(20, 'd') + "\t", "e"}},
      {"short lines", "\r\na\r\nbc\r\n\r\n", {"", "a", "bc", ""}},
      {"lf cr lf stays in the line", "a\n\r\nb\r\n", {"a\n\r\nb"}},
      {"cr lf cr", "a\r\n\r", {"a", ""}},
  };
}

}  // namespace tavrik::testing
