/*
 * Goes through the text front to back, copying each printable character whole and writing an
 * escape for one byte at a time wherever no such character begins.
 */
#include "base/console/visible_text.h"

namespace tavrik {
namespace {

constexpr std::string_view HexDigits = "0123456789ABCDEF";

void putEscape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case 0x1B: out += "\\e"; return;
    default:
      out += "\\x";
      out += HexDigits[byte >> 4];
      out += HexDigits[byte & 0x0F];
  }
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

/// The length of the UTF-8 character that begins text, 0 when none does or
/// when it is a C1 control, which a UTF-8 terminal acts on as well.
std::size_t printableUtf8Length(std::string_view text) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = at(0);
  std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  // A character cut off by the end of the text gives 0 here, before at() could read past it.
  if (length == 0 || text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if (!isContinuation(at(i))) return 0;
  }
  unsigned char second = at(1);
  // E0 9F BF would spell U+07FF, which fits in two bytes, and F4 90 80 80 would be U+110000, past
  // the last code point.
  bool overlongOrOutOfRange = (lead == 0xE0 && second < 0xA0) || (lead == 0xF0 && second < 0x90) ||
                              (lead == 0xF4 && second > 0x8F);
  bool surrogate = lead == 0xED && second > 0x9F;
  // C2 9B gives 0 here and the 9B left alone does so next, so visibleText writes \xC2\x9B.
  bool c1Control = lead == 0xC2 && second < 0xA0;
  return overlongOrOutOfRange || surrogate || c1Control ? 0 : length;
}

}  // namespace

std::string visibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    auto byte = static_cast<unsigned char>(text.front());
    std::size_t keep = byte >= 0x20 && byte < 0x7F ? 1
                       : byte >= 0x80              ? printableUtf8Length(text)
                                                   : 0;
    if (keep == 0) {
      putEscape(out, byte);
      // One byte is consumed, so a good character right after a broken lead is kept: E2 41 becomes
      // \xE2A.
      keep = 1;
    } else {
      out += text.substr(0, keep);
    }
    text.remove_prefix(keep);
  }
  return out;
}

}  // namespace tavrik
