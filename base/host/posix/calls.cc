#include "base/host/posix/calls.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

#include "base/errors/interrupts.h"

namespace tavrik::posix {

bool changesWaiting() {
  return (pendingSignal.load(std::memory_order_relaxed) |
          pendingTerminalChanges.load(std::memory_order_relaxed)) != 0;
}

/// The count of a read or write that gave n, or the error that errno holds when it failed.
HostError countOrError(ssize_t n, std::size_t* count) {
  if (n < 0) return hostErrorOf(errno);
  *count = static_cast<std::size_t>(n);
  return HostError::None;
}

/// None, or the error that errno holds after a call that gave result.
HostError errorOfResult(int result) { return result < 0 ? hostErrorOf(errno) : HostError::None; }

void fillInfo(const struct stat& st, FileInfo* info) {
  info->device = static_cast<std::uint64_t>(st.st_dev);
  info->inode = static_cast<std::uint64_t>(st.st_ino);
  info->size = static_cast<std::uint64_t>(st.st_size);
  info->regular = S_ISREG(st.st_mode);
  info->directory = S_ISDIR(st.st_mode);
  info->characterDevice = S_ISCHR(st.st_mode);
  info->symbolicLink = S_ISLNK(st.st_mode);
  info->owner = static_cast<std::uint32_t>(st.st_uid);
  info->sticky = (st.st_mode & S_ISVTX) != 0;
  info->othersMayWrite = (st.st_mode & S_IWOTH) != 0;
  info->links = static_cast<std::uint32_t>(st.st_nlink);
}

/// What fstat tells of a standard stream or the terminal; false when it tells nothing.
bool describeStream(int fd, FileInfo* info) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  fillInfo(st, info);
  return true;
}

/// Writes what fd takes at once. Even a descriptor that polls writable may
/// make a write wait (a terminal whose output is stopped with Ctrl-S), so
/// the write is made without blocking; the flags, shared with every process
/// that has the same open file, are put back at once.
HostError writeAtOnce(int fd, const char* data, std::size_t size, std::size_t* count) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return hostErrorOf(errno);
  if ((flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    return hostErrorOf(errno);
  }
  // A pipe takes PIPE_BUF bytes or none: a smaller piece never waits for room.
  ssize_t n = ::write(fd, data, std::min<std::size_t>(size, PIPE_BUF));
  const int writeError = errno;
  if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags);
  if (n < 0) return writeError == EWOULDBLOCK ? HostError::WouldBlock : hostErrorOf(writeError);
  *count = static_cast<std::size_t>(n);
  return HostError::None;
}

/// Waits until fd is ready for events, or gives false for a signal or a
/// terminal change that came first. A signal that comes just before a read
/// or write that waits does not interrupt it, so the wait is cut into short
/// ones, each followed by a look at the flag.
bool readyUnlessChangesCome(int fd, short events) {
  struct pollfd watch {fd, events, 0};
  for (;;) {
    const int ready = ::poll(&watch, 1, SignalLookMilliseconds);
    if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
    if (changesWaiting()) return false;
  }
}

}  // namespace tavrik::posix
