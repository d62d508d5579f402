/*
 * Turns Win32 calls on raw handles into the HostError, FileInfo and byte counts used by the rest
 * of the host. A failing call's code goes through lastHostError into the one table in hostErrorOf.
 * Both kinds of write end in writeHandle, which may take fewer bytes than offered, so callers go
 * by count. Nothing here closes a handle.
 */
#include "base/host/win32/calls.h"

#include <algorithm>

namespace tavrik::win32 {
namespace {

std::uint64_t combine(DWORD high, DWORD low) {
  // Widened before the shift, since shifting a 32-bit DWORD by 32 is undefined; high 1 and low 5
  // give 4294967301.
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

}  // namespace

/// The HostError of a Win32 error code.
HostError hostErrorOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return HostError::NotFound;
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: return HostError::Exists;
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_DRIVE: case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: case ERROR_DIRECTORY: return HostError::NotDirectory;
    case ERROR_ACCESS_DENIED: return HostError::AccessDenied;
    case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: return HostError::Locked;
    case ERROR_WRITE_PROTECT: return HostError::ReadOnly;
    case ERROR_TOO_MANY_OPEN_FILES: return HostError::TooManyFiles;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return HostError::NoSpace;
    case ERROR_FILENAME_EXCED_RANGE: case ERROR_INVALID_NAME: return HostError::NameTooLong;
    case ERROR_BROKEN_PIPE: case ERROR_NO_DATA: return HostError::Other;  // the reader went away
    case ERROR_INVALID_HANDLE: return HostError::BadDescriptor;
    default: return HostError::IoError;
  }
}

// Call it straight after the failing call, as another Win32 call may overwrite the thread's last
// error.
HostError lastHostError() { return hostErrorOf(GetLastError()); }

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  // GetConsoleMode succeeds only on console handles, so NUL, though a character device, gives
  // false.
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

HostError describe(HANDLE handle, FileInfo* info) {
  BY_HANDLE_FILE_INFORMATION data{};
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    *info = FileInfo{};
    info->characterDevice = GetFileType(handle) == FILE_TYPE_CHAR;
    return HostError::None;
  }
  if (!GetFileInformationByHandle(handle, &data)) return lastHostError();
  info->links = data.nNumberOfLinks;
  // The volume serial number and file index together tell whether two handles are the same file.
  info->device = data.dwVolumeSerialNumber;
  info->inode = combine(data.nFileIndexHigh, data.nFileIndexLow);
  info->size = combine(data.nFileSizeHigh, data.nFileSizeLow);
  info->directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info->regular = !info->directory && (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
  info->hidden = (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
  return HostError::None;
}

/// One WriteFile of at most 1 GiB.
HostError writeHandle(HANDLE file, const char* data, std::size_t size, std::size_t* count) {
  if (file == nullptr) return HostError::BadDescriptor;
  DWORD put = 0;
  // Bounded before the cast: a size of exactly 4 GiB would otherwise narrow to 0.
  DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!WriteFile(file, data, asked, &put, nullptr)) return lastHostError();
  *count = put;
  return HostError::None;
}

// A pipe is switched to no-wait mode for the one write, which then takes what
// fits; other files and devices never wait long.
HostError writeHandleWithoutWaiting(HANDLE file, const char* data, std::size_t size,
                                    std::size_t* count) {
  DWORD noWait = PIPE_READMODE_BYTE | PIPE_NOWAIT, wait = PIPE_READMODE_BYTE | PIPE_WAIT;
  if (file == nullptr || GetFileType(file) != FILE_TYPE_PIPE ||
      !SetNamedPipeHandleState(file, &noWait, nullptr, nullptr)) {
    return writeHandle(file, data, size, count);
  }
  std::size_t put = 0;
  const HostError error = writeHandle(file, data, size, &put);
  // Waiting mode returns before the result is looked at, so a failed write restores it too;
  // writeHandle has already read the last error.
  SetNamedPipeHandleState(file, &wait, nullptr, nullptr);
  if (error != HostError::None) return error;
  // A full no-wait pipe reports success with 0 bytes; an empty write also puts 0 but counts as
  // done.
  if (put == 0 && size > 0) return HostError::WouldBlock;
  *count = put;
  return HostError::None;
}

}  // namespace tavrik::win32
