/*
 * Tells which Windows device a file name stands for, judged by the part before its first dot with
 * case and trailing blanks ignored; an ordinary name gives an empty result.
 */
#include "base/host/windows_devices.h"

#include <string>

#include "base/text/text.h"

namespace tavrik {

std::string_view windowsDeviceOf(std::string_view part) {
  std::string_view base = part.substr(0, part.find('.'));
  // "com1 .txt" leaves "com1"; for blanks alone, npos + 1 wraps to 0.
  base = base.substr(0, base.find_last_not_of(' ') + 1);
  std::string upper = upperCase(base);
  if (upper == "CON" || upper == "CONIN$" || upper == "CONOUT$") return "the console";
  if (upper == "PRN") return "the printer";
  if (upper == "AUX") return "the first serial port";
  if (upper == "NUL") return NullDevice;
  bool numbered = upper.size() == 4 && upper[3] >= '1' && upper[3] <= '9';
  if (numbered && upper.starts_with("COM")) return "a serial port";
  if (numbered && upper.starts_with("LPT")) return "a printer port";
  return {};
}

}  // namespace tavrik
