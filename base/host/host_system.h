// The host that this build runs on.
#pragma once

#include <string_view>

#ifdef _WIN32
#include "base/host/win32/system_win32.h"
namespace tavrik {
using HostSystem = Win32System;
/// Where the manual of this build is read.
inline constexpr std::string_view HostManual = "tavrik.txt, beside tavrik.exe";
/// The name under which a log given through a pipe is read; none here.
inline constexpr std::string_view HostStandardInput = "";
}
#else
#include "base/host/posix/system_posix.h"
namespace tavrik {
using HostSystem = PosixSystem;
/// Where the manual of this build is read.
inline constexpr std::string_view HostManual = "man tavrik";
/// The name under which a log given through a pipe is read.
inline constexpr std::string_view HostStandardInput = "/dev/stdin";
}
#endif
