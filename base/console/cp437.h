// Code page 437 glyphs for a UTF-8 terminal.
#pragma once

#include <string_view>

namespace tavrik {

/// The UTF-8 bytes of the glyph that code page 437 shows for byte.
std::string_view cp437Glyph(unsigned char byte);

}  // namespace tavrik
