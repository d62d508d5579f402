// The host that this build runs on.
#pragma once

#ifdef _WIN32
#include "base/system_win32.h"
namespace tavrik {
using HostSystem = Win32System;
}
#else
#include "base/system.h"
namespace tavrik {
using HostSystem = PosixSystem;
}
#endif
