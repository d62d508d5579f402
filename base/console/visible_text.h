// Names and lines made safe to show in a note on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace tavrik {

/// text with every byte that a terminal would act on written as a visible
/// escape: TAB \t, LF \n, CR \r, ESC \e, any other byte below 0x20 and DEL
/// as \xHH, and so is each byte of a C1 control (0x80 to 0x9F, alone or as
/// UTF-8) and of any other byte above 0x7F that is not part of a UTF-8
/// character. Everything else, the backslash included, stays as it is.
std::string visibleText(std::string_view text);

}  // namespace tavrik
