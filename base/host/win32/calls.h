// What the parts of the Windows host share: the errors of calls, what a
// handle tells, the writes of a handle and the event that a break sets.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "base/host/host_error.h"
#include "base/host/system.h"

namespace tavrik::win32 {

/// Set by the control handler so that a wait ends as soon as a break comes.
inline HANDLE breakEvent = nullptr;

/// Others may read and write every file the run has open.
constexpr DWORD SharedAccess = FILE_SHARE_READ | FILE_SHARE_WRITE;


/// The HostError of a Win32 error code.
HostError hostErrorOf(DWORD error);

/// The HostError of GetLastError().
HostError lastHostError();

/// Whether handle is a console.
bool isConsole(HANDLE handle);

/// What the file of handle is; devices and pipes tell only their kind.
HostError describe(HANDLE handle, FileInfo* info);

/// One WriteFile of at most 1 GiB.
HostError writeHandle(HANDLE file, const char* data, std::size_t size, std::size_t* count);

// A pipe is switched to no-wait mode for the one write, which then takes what
// fits; other files and devices never wait long.
HostError writeHandleWithoutWaiting(HANDLE file, const char* data, std::size_t size,
                                    std::size_t* count);

}  // namespace tavrik::win32
