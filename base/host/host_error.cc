/*
 * Sorts the errno values of failed calls into the fewer reasons that callers tell apart.
 */
#include <cerrno>

#include "base/host/host_error.h"

namespace tavrik {

// Zero has no case and gives Other, not None, so this is asked only after a call has failed.
HostError hostErrorOfErrno(int error) {
  switch (error) {
    case ENOENT: return HostError::NotFound;
    case ENOTDIR: return HostError::NotDirectory;
    case EEXIST: return HostError::Exists;
    case EACCES: case EPERM: return HostError::AccessDenied;
    case EISDIR: return HostError::IsDirectory;
    case EBUSY: case ETXTBSY: return HostError::Locked;
    case EROFS: return HostError::ReadOnly;
    case EMFILE: case ENFILE: return HostError::TooManyFiles;
    case ENOSPC: return HostError::NoSpace;
    case ENAMETOOLONG: return HostError::NameTooLong;
    case ELOOP: return HostError::SymbolicLink;
    case ENXIO: return HostError::NoReader;
    case EINTR: return HostError::Interrupted;
    case EAGAIN: return HostError::WouldBlock;
    case EFBIG: return HostError::FileTooLarge;
    case EBADF: return HostError::BadDescriptor;
    case EIO: return HostError::IoError;
    // Where the host has no EDQUOT, QuotaExceeded is -1, which no errno equals.
    default: return error == QuotaExceeded ? HostError::NoSpace : HostError::Other;
  }
}

}  // namespace tavrik
