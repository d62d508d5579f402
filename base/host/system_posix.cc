// The real host: POSIX files, terminal, clock and signals.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

#include "base/errors/interrupts.h"
#include "base/host/stream_files.h"
#include "base/host/system_posix.h"

namespace tavrik {
namespace {

/// The longest a read of a log waits before it looks at the signal flag again.
constexpr int SignalLookMilliseconds = 50;
/// The pause before a terminal that took nothing is offered the bytes again.
constexpr int RetryMilliseconds = 10;

extern "C" void handleSignal(int signal) { noteSignal(signal); }

extern "C" void handleTerminalSignal(int signal) {
  if (signal == SIGTSTP) noteTerminalChange(StopRequested);
  if (signal == SIGCONT) noteTerminalChange(Continued);
  if (signal == SIGWINCH) noteTerminalChange(Resized);
}

bool changesWaiting() {
  return (pendingSignal.load(std::memory_order_relaxed) |
          pendingTerminalChanges.load(std::memory_order_relaxed)) != 0;
}

/// SIGALRM does nothing but interrupt the call that waits.
extern "C" void wakeUp(int) {}

bool wakeUpsInstalled = false;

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

HostError hostErrorOf(int error) { return hostErrorOfErrno(error); }

/// The count of a read or write that gave n, or the error that errno holds when it failed.
HostError countOrError(ssize_t n, std::size_t* count) {
  if (n < 0) return hostErrorOf(errno);
  *count = static_cast<std::size_t>(n);
  return HostError::None;
}

/// None, or the error that errno holds after a call that gave result.
HostError errorOfResult(int result) { return result < 0 ? hostErrorOf(errno) : HostError::None; }

int openFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::Directory: return O_RDONLY | O_DIRECTORY;
    case OpenMode::Read: return O_RDONLY;
    case OpenMode::Write: return O_WRONLY;
    case OpenMode::Create: return O_WRONLY | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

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

/// Puts the terminal in non-canonical mode without echo for the life of the object.
class RawMode {
 public:
  explicit RawMode(int fd) : fd_(fd) {
    if (tcgetattr(fd_, &saved_) != 0) return;
    struct termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
  }
  ~RawMode() {
    if (active_) tcsetattr(fd_, TCSANOW, &saved_);
  }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

 private:
  int fd_;
  struct termios saved_ {};
  bool active_ = false;
};

void catchUnlessIgnored(int signal, const struct sigaction& action) {
  struct sigaction before {};
  sigaction(signal, nullptr, &before);
  if (before.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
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

}  // namespace

void PosixSystem::installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = handleSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or wait returns to the flow
  // A signal ignored at the start (nohup, a background job of a script) stays ignored.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) catchUnlessIgnored(signal, action);
  action.sa_handler = handleTerminalSignal;
  catchUnlessIgnored(SIGTSTP, action);
  for (int signal : {SIGCONT, SIGWINCH}) sigaction(signal, &action, nullptr);
  action.sa_handler = wakeUp;
  wakeUpsInstalled = sigaction(SIGALRM, &action, nullptr) == 0;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

void PosixSystem::openStandardDescriptors() {
  // The lower descriptors are open by then, so open takes fd itself.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) ::open("/dev/null", O_RDWR | O_NOCTTY);
  }
}

void PosixSystem::endBySignal(int signal) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

HostError PosixSystem::openRoot(const std::string& root, int* fd) {
  *fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return *fd < 0 ? hostErrorOf(errno) : HostError::None;
}

HostError PosixSystem::openAt(int directory, const std::string& name, OpenMode mode, bool mayWait,
                              bool followLink, int* fd) {
  int flags = openFlags(mode) | O_CLOEXEC | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW);
  if (!mayWait) flags |= O_NONBLOCK;
  {
    WakeUps wakeUps;
    *fd = ::openat(directory, name.c_str(), flags, 0666);
  }
  if (*fd < 0) return hostErrorOf(errno);
  forgetReadiness(*fd);
  // The reads and writes that follow wait as on any descriptor.
  if (!mayWait && ::fcntl(*fd, F_SETFL, ::fcntl(*fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    HostError error = hostErrorOf(errno);
    ::close(*fd);
    return error;
  }
  return HostError::None;
}

HostError PosixSystem::statAt(int directory, const std::string& name, bool followLink,
                              FileInfo* info) {
  struct stat st {};
  if (::fstatat(directory, name.c_str(), &st, followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
    return hostErrorOf(errno);
  }
  fillInfo(st, info);
  return HostError::None;
}

HostError PosixSystem::readLinkAt(int directory, const std::string& name, std::string* target) {
  std::vector<char> buffer(PATH_MAX + 1);
  ssize_t n = ::readlinkat(directory, name.c_str(), buffer.data(), buffer.size());
  if (n < 0) return hostErrorOf(errno);
  if (static_cast<std::size_t>(n) == buffer.size()) return HostError::NameTooLong;
  target->assign(buffer.data(), static_cast<std::size_t>(n));
  return HostError::None;
}

HostError PosixSystem::listDirectory(int directory, std::vector<std::string>* names) {
  // fdopendir takes the descriptor over: it gets a copy, read from the start.
  int copy = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return hostErrorOf(errno);
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    HostError error = hostErrorOf(errno);
    ::close(copy);
    return error;
  }
  names->clear();
  while (struct dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(std::move(name));
  }
  ::closedir(dir);
  return HostError::None;
}

HostError PosixSystem::read(int fd, char* data, std::size_t size, std::size_t* count) {
  if (!alwaysReady(fd) && !readyUnlessChangesCome(fd, POLLIN)) return HostError::Interrupted;
  ssize_t n = ::read(fd, data, size);
  return countOrError(n, count);
}

HostError PosixSystem::write(int fd, const char* data, std::size_t size, std::size_t* count) {
  return writeWhenReady(fd, data, size, count);
}

HostError PosixSystem::writeWithoutWaiting(int fd, const char* data, std::size_t size,
                                           std::size_t* count) {
  return writeAtOnce(fd, data, size, count);
}

HostError PosixSystem::truncate(int fd, std::uint64_t length) {
  return errorOfResult(::ftruncate(fd, static_cast<off_t>(length)));
}

HostError PosixSystem::close(int fd) {
  forgetReadiness(fd);
  return errorOfResult(::close(fd));
}

HostError PosixSystem::statDescriptor(int fd, FileInfo* info) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return hostErrorOf(errno);
  fillInfo(st, info);
  return HostError::None;
}

std::uint32_t PosixSystem::userId() { return static_cast<std::uint32_t>(::geteuid()); }

std::string PosixSystem::workingDirectory() {
  std::vector<char> buffer(PATH_MAX + 1);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
  return buffer.data();
}

char PosixSystem::currentDrive() { return 'C'; }

std::string PosixSystem::driveRoot(char drive) { return drive == 'C' ? "/" : ""; }

std::size_t PosixSystem::nameMax() { return NAME_MAX; }

std::size_t PosixSystem::pathMax() { return PATH_MAX - 1; }

HostError PosixSystem::writeStream(int fd, const char* data, std::size_t size, std::size_t* count) {
  return writeWhenReady(fd, data, size, count);
}

HostError PosixSystem::writeStreamWithoutWaiting(int fd, const char* data, std::size_t size,
                                                 std::size_t* count) {
  return writeAtOnce(fd, data, size, count);
}

bool PosixSystem::writesMayWait(int fd) {
  FileInfo info;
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
    if (ready < 0 && errno != EINTR) return true;
    if (ready > 0) {
      char key = 0;
      if (::read(fd, &key, 1) >= 0 || errno != EINTR) return true;
    }
  }
  return false;
}

void PosixSystem::discardUnshownOutput(int fd) { ::tcflush(fd, TCOFLUSH); }

HostError PosixSystem::writeWithin(int fd, const char* data, std::size_t size, int milliseconds,
                                   std::size_t* count) {
  const std::int64_t deadline = monotonicMilliseconds() + milliseconds;
  std::size_t done = 0;
  while (done < size) {
    struct pollfd watch {fd, POLLOUT, 0};
    int left = static_cast<int>(std::max<std::int64_t>(0, deadline - monotonicMilliseconds()));
    int ready = ::poll(&watch, 1, left);
    if (ready < 0 && errno == EINTR && left > 0) continue;
    if (ready != 1 || (watch.revents & POLLOUT) == 0) break;
    std::size_t n = 0;
    const HostError error = writeAtOnce(fd, data + done, size - done, &n);
    if (error == HostError::Interrupted) continue;
    if (error == HostError::WouldBlock && left > 0) {
      sleepMilliseconds(std::min(left, RetryMilliseconds));  // a stopped terminal polls writable
      continue;
    }
    if (error != HostError::None || n == 0) break;
    done += n;
  }
  if (done == 0) return HostError::WouldBlock;
  *count = done;
  return HostError::None;
}

HostError PosixSystem::writeWhenReady(int fd, const char* data, std::size_t size, std::size_t* count) {
  if (!alwaysReady(fd) && !readyUnlessChangesCome(fd, POLLOUT)) return HostError::Interrupted;
  return countOrError(::write(fd, data, size), count);
}

bool PosixSystem::alwaysReady(int fd) {
  if (fd < 0) return false;
  const auto at = static_cast<std::size_t>(fd);
  if (at >= readiness_.size()) readiness_.resize(at + 1, 0);
  if (readiness_[at] == 0) {
    struct stat st {};
    const bool ready = ::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
    readiness_[at] = ready ? 1 : -1;
  }
  return readiness_[at] == 1;
}

void PosixSystem::forgetReadiness(int fd) {
  if (fd >= 0 && static_cast<std::size_t>(fd) < readiness_.size()) readiness_[static_cast<std::size_t>(fd)] = 0;
}

std::int64_t PosixSystem::monotonicMilliseconds() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void PosixSystem::sleepMilliseconds(int milliseconds) {
  struct timespec span {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  ::nanosleep(&span, nullptr);
}

void PosixSystem::suspend() {
  // The stop itself is the default action of SIGTSTP, which the kernel skips
  // in an orphaned process group, where nobody could continue the job.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  struct sigaction noted {};
  sigaction(SIGTSTP, &standard, &noted);
  ::raise(SIGTSTP);
  sigaction(SIGTSTP, &noted, nullptr);
}

}  // namespace tavrik
