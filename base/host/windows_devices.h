// The names that Windows keeps for its devices in every directory.
#pragma once

#include <string_view>

namespace tavrik {

/// What the Windows device that a name part stands for in every directory
/// is, in words ("the printer"); empty for a part that names no device.
/// CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$ and CONOUT$ are
/// devices, with any extension and blanks after the base name.
std::string_view windowsDeviceOf(std::string_view part);

/// What windowsDeviceOf gives for NUL, the one device that takes a report.
inline constexpr std::string_view NullDevice = "the null device";

}  // namespace tavrik
