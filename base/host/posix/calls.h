// What the parts of the POSIX host share: the errors of calls, what stat
// tells, and the writes and waits that a signal must be able to cut short.
#pragma once

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>

#include "base/host/host_error.h"
#include "base/host/system.h"

namespace tavrik::posix {

/// The longest a read of a log waits before it looks at the signal flag again.
constexpr int SignalLookMilliseconds = 50;
/// Set once SIGALRM is caught, which WakeUps needs.
inline bool wakeUpsInstalled = false;

inline HostError hostErrorOf(int error) { return hostErrorOfErrno(error); }

/// Whether a signal or a terminal change waits to be seen by the flow.
bool changesWaiting();

/// The count of a read or write that gave n, or the error that errno holds when it failed.
HostError countOrError(ssize_t n, std::size_t* count);

/// None, or the error that errno holds after a call that gave result.
HostError errorOfResult(int result);

/// Copies what stat tells into info.
void fillInfo(const struct stat& st, FileInfo* info);

/// What fstat tells of a standard stream or the terminal; false when it tells nothing.
bool describeStream(int fd, FileInfo* info);

/// Writes what fd takes at once. Even a descriptor that polls writable may
/// make a write wait (a terminal whose output is stopped with Ctrl-S), so
/// the write is made without blocking; the flags, shared with every process
/// that has the same open file, are put back at once.
HostError writeAtOnce(int fd, const char* data, std::size_t size, std::size_t* count);

/// Waits until fd is ready for events, or gives false for a signal or a
/// terminal change that came first. A signal that comes just before a read
/// or write that waits does not interrupt it, so the wait is cut into short
/// ones, each followed by a look at the flag.
bool readyUnlessChangesCome(int fd, short events);

/// While it lives, an open that waits (a FIFO without its other end) is
/// interrupted every SignalLookMilliseconds, so that a signal that came just
/// before the open cannot leave it waiting: the caller sees EINTR and looks
/// at the flag.
class WakeUps {
 public:
  WakeUps() {
    if (!wakeUpsInstalled) return;
    const struct timeval look {0, SignalLookMilliseconds * 1000};
    struct itimerval every {look, look};
    armed_ = ::setitimer(ITIMER_REAL, &every, nullptr) == 0;
  }
  ~WakeUps() {
    struct itimerval off {};
    if (armed_) ::setitimer(ITIMER_REAL, &off, nullptr);
  }
  WakeUps(const WakeUps&) = delete;
  WakeUps& operator=(const WakeUps&) = delete;

 private:
  bool armed_ = false;
};

}  // namespace tavrik::posix
