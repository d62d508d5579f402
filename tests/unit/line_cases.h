// Files and the lines that the line-end rules cut from them.
#pragma once

#include <string>
#include <vector>

namespace tavrik::testing {

// Pairs raw file bytes with the lines a decoder must give for them, as one table shared by several
// tests. The decoder tests run each case whole and again in pieces of every size from one byte up,
// so an expected result must not depend on where a read ends. The name serves only to tell cases
// apart in failure messages.
struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

// The first CR or LF decides the kind of file. After a CR, each CR, LF or CR LF pair ends a line;
// after an LF, a CR counts only directly before an LF and is otherwise text. NULs vanish but still
// separate: "a\r\0\nb" gives "a", "" and "b".
inline std::vector<LineCase> lineCases() {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after a NUL, where a plain literal would be cut. Literals are
  // split after \x1A because a hex escape swallows any hex digits that follow, such as the c of
  // the next line.
  return {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"bare cr", "a\rb\r", {"a", "b"}},
      {"bare lf ends its line in a cr file", "x\r\na\nb\nc", {"x", "a", "b", "c"}},
      {"lf cr gives an empty line", "x\ra\n\rb\r\n", {"x", "a", "", "b"}},
      {"lf cr cr", "x\ra\n\r\rb", {"x", "a", "", "", "b"}},
      {"crlf and lf lines mixed", "a\r\nb\nc\r\nd\n", {"a", "b", "c", "d"}},
      {"lf at the end of a cr file", "a\rb\n", {"a", "b"}},
      {"cr nul lf", "a\r\0\nb"s, {"a", "", "b"}},
      {"cr cr lf", "a\r\r\nb", {"a", "", "b"}},
      {"nul vanishes", "a\0b\r\n"s, {"ab"}},
      {"nul between lf and cr", "x\ra\n\0\rb"s, {"x", "a", "", "b"}},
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
      {"lf cr lf", "x\r\na\n\r\nb\r\n", {"x", "a", "", "b"}},
      {"cr lf cr", "a\r\n\r", {"a", ""}},
      {"lone lf after the deciding cr ends its line", "a\0b\rc\nd\r"s, {"ab", "c", "d"}},
      // Files whose first CR or LF byte is an LF.
      {"lf", "a\nb\n", {"a", "b"}},
      {"lf first", "\na\n", {"", "a"}},
      {"lf lf", "a\n\nb", {"a", "", "b"}},
      {"cr lf in an lf file", "a\nb\r\nc\n", {"a", "b", "c"}},
      {"lone cr stays in an lf file", "a\nb\rc\n", {"a", "b\rc"}},
      {"lf cr in an lf file", "a\n\rb\n", {"a", "\rb"}},
      {"cr cr lf in an lf file", "a\nb\r\r\n", {"a", "b\r"}},
      {"cr at the end stays in an lf file", "a\nb\r", {"a", "b\r"}},
      {"cr before ctrl-z stays in an lf file", "a\nb\r\x1A" "c\n", {"a", "b\r"}},
      {"nul between cr and lf keeps the cr", "a\nb\r\0\n"s, {"a", "b\r"}},
      {"nul vanishes in an lf file", "a\0\nb\0"s, {"a", "b"}},
      {"nul before the deciding lf", "\0a\nb\rc\n"s, {"a", "b\rc"}},
      {"ctrl-z ends an lf file", "a\nb\x1A" "c\n", {"a", "b"}},
      {"last line of an lf file without an end", "a\nb", {"a", "b"}},
      {"ctrl-z before any line end", "ab\x1A\n", {"ab"}},
      {"tab esc and high bytes stay in an lf file", "\t\x1b\xB3\xFE\n", {"\t\x1b\xB3\xFE"}},
  };
}

}  // namespace tavrik::testing
