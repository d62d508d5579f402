// The POSIX host's standard streams and terminal.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/host/posix/calls.h"
#include "base/host/posix/system_posix.h"
#include "base/host/stream_files.h"

namespace tavrik {
namespace {

/// The pause before a terminal that took nothing is offered the bytes again.
constexpr int RetryMilliseconds = 10;

/// Puts the terminal in non-canonical mode without echo for the life of the object.
class RawMode {
 public:
  explicit RawMode(int fd) : fd_(fd) {
    // On a descriptor that is no terminal this fails, active_ stays false and the destructor
    // changes nothing.
    if (tcgetattr(fd_, &saved_) != 0) return;
    struct termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // One byte is enough to end a read, with no timer, so a single key counts without Enter.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
  }
  ~RawMode() {
    // TCSANOW keeps input not yet read, so a key typed meanwhile is still there for the next read.
    if (active_) tcsetattr(fd_, TCSANOW, &saved_);
  }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

 private:
  int fd_;
  struct termios saved_ {};
  bool active_ = false;
};

}  // namespace

using namespace posix;

HostError PosixSystem::writeStream(int fd, const char* data, std::size_t size, std::size_t* count) {
  return writeWhenReady(fd, data, size, count);
}

HostError PosixSystem::writeStreamWithoutWaiting(int fd, const char* data, std::size_t size,
                                                 std::size_t* count) {
  return writeAtOnce(fd, data, size, count);
}

bool PosixSystem::writesMayWait(int fd) {
  FileInfo info;
  // A descriptor that cannot be described counts as one that may wait.
  return !describeStream(fd, &info) || !info.regular;
}

bool PosixSystem::isTerminal(int fd) { return ::isatty(fd) == 1; }

bool PosixSystem::sameTerminal(int fd, int other) {
  FileInfo one, another;
  return isTerminal(fd) && isTerminal(other) && describeStream(fd, &one) &&
         describeStream(other, &another) && isKnownSameFile(one, another);
}

HostError PosixSystem::openControllingTerminal(int* fd) {
  const int opened = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (opened < 0) return hostErrorOf(errno);
  *fd = opened;
  return HostError::None;
}

void PosixSystem::closeTerminal(int fd) {
  // The next open may get the same number, so a readiness left behind would be taken for that of
  // another file.
  forgetReadiness(fd);
  ::close(fd);
}

int PosixSystem::terminalRows(int fd) {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_row;
}

bool PosixSystem::waitForKey(int fd, int milliseconds) {
  RawMode raw(fd);
  struct pollfd watch {fd, POLLIN, 0};
  // The key is only seen, not read. A signal makes poll give -1, which ends the wait with false
  // just as the timeout does.
  return ::poll(&watch, 1, milliseconds) == 1 && (watch.revents & POLLIN) != 0;
}

bool PosixSystem::discardKeysAndAwaitOne(int fd) {
  RawMode raw(fd);
  ::tcflush(fd, TCIFLUSH);
  // Short waits, each followed by a look at the flags: a signal that came
  // just before the wait must end it too.
  struct pollfd watch {fd, POLLIN, 0};
  while (!changesWaiting()) {
    int ready = ::poll(&watch, 1, SignalLookMilliseconds);
    // A failed poll counts as a key, since trying again could loop without end.
    if (ready < 0 && errno != EINTR) return true;
    if (ready > 0) {
      char key = 0;
      // End of input (0) and read errors also end the wait with true; only EINTR goes back to look
      // at the flags.
      if (::read(fd, &key, 1) >= 0 || errno != EINTR) return true;
    }
  }
  return false;
}

void PosixSystem::discardUnshownOutput(int fd) { ::tcflush(fd, TCOFLUSH); }

HostError PosixSystem::writeWithin(int fd, const char* data, std::size_t size, int milliseconds,
                                   std::size_t* count) {
  // Set once, so that partial writes, pauses and signals all draw on the same time.
  const std::int64_t deadline = monotonicMilliseconds() + milliseconds;
  std::size_t done = 0;
  while (done < size) {
    struct pollfd watch {fd, POLLOUT, 0};
    // Never negative, which poll would take as a wait without limit; at 0 it still looks once.
    int left = static_cast<int>(std::max<std::int64_t>(0, deadline - monotonicMilliseconds()));
    int ready = ::poll(&watch, 1, left);
    if (ready < 0 && errno == EINTR && left > 0) continue;
    if (ready != 1 || (watch.revents & POLLOUT) == 0) break;
    std::size_t n = 0;
    const HostError error = writeAtOnce(fd, data + done, size - done, &n);
    if (error == HostError::Interrupted) continue;
    if (error == HostError::WouldBlock && left > 0) {
      // With 4 ms left the pause is 4 ms, not 10, so it is not meant to outlast the deadline.
      sleepMilliseconds(std::min(left, RetryMilliseconds));  // a stopped terminal polls writable
      continue;
    }
    if (error != HostError::None || n == 0) break;
    done += n;
  }
  // Any failure before the first byte ends up here, with count untouched. After a partial write
  // the result is None, so the caller has to compare count with size.
  if (done == 0) return HostError::WouldBlock;
  *count = done;
  return HostError::None;
}

HostError PosixSystem::writeWhenReady(int fd, const char* data, std::size_t size, std::size_t* count) {
  // Interrupted from here means that no byte of data was written.
  if (!alwaysReady(fd) && !readyUnlessChangesCome(fd, POLLOUT)) return HostError::Interrupted;
  return countOrError(::write(fd, data, size), count);
}

}  // namespace tavrik
