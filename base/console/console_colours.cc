#include "base/console/console_colours.h"

namespace tavrik {
namespace {

/// The ANSI colour number of a colour of the PC's palette (whose order is blue, green, red).
int ansiColour(int pcColour) {
  static constexpr int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return order[pcColour & 7];
}

}  // namespace

std::string selectGraphics(ConsoleColor foregroundColor, ConsoleColor backgroundColor) {
  const int foreground = static_cast<int>(foregroundColor);
  const int background = static_cast<int>(backgroundColor);
  std::string sgr = "\x1b[0;";
  if (foreground & 16) sgr += "5;";  // 16 to 31 blink
  int base = (foreground & 8) ? 90 : 30;
  sgr += std::to_string(base + ansiColour(foreground)) + ";" +
         std::to_string(40 + ansiColour(background)) + "m";
  return sgr;
}

}  // namespace tavrik
