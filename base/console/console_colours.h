// The ECMA-48 graphics of the PC's colours.
#pragma once

#include <string>

#include "base/console/console.h"

namespace tavrik {

/// The sequence that selects the colours, blinking for a foreground of 16 to 31.
std::string selectGraphics(ConsoleColor foregroundColor, ConsoleColor backgroundColor);

}  // namespace tavrik
