// HostError: why the host refused an operation, in the program's own terms.
// Each host maps its own error codes to it once; no caller sees an errno.
#pragma once

#include <cerrno>

namespace tavrik {

/// The error number of an exceeded disk quota; -1, which no call returns, on
/// a host without quotas.
#ifdef EDQUOT
inline constexpr int QuotaExceeded = EDQUOT;
#else
inline constexpr int QuotaExceeded = -1;
#endif

/// Why the host refused an operation on a file, a stream or the terminal.
enum class HostError {
  None,
  NotFound,          ///< no such name
  NotDirectory,      ///< a part on the way is no directory
  Exists,            ///< a name to create is taken
  AccessDenied,      ///< permissions, or an operation the file does not allow
  IsDirectory,
  Locked,            ///< another program's lock or sharing mode, or a busy file
  ReadOnly,          ///< a read-only file system or a write-protected disk
  TooManyFiles,      ///< no descriptor left
  NoSpace,           ///< no room for a new directory entry, a quota included
  NameTooLong,
  SymbolicLink,      ///< the name is a symbolic link, which the open does not follow
  NoReader,          ///< a FIFO or device with nobody at its other end
  Interrupted,       ///< a signal came first
  WouldBlock,        ///< a write that does not wait found no room
  FileTooLarge,      ///< past the file-size limit (ulimit -f)
  BadDescriptor,     ///< the descriptor is not open for that
  IoError,
  Other,
};

/// The HostError of an errno value.
HostError hostErrorOfErrno(int error);

}  // namespace tavrik
