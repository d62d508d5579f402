// The POSIX host's files: opens from a directory's handle, looks, reads,
// writes and closes.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/host/posix/calls.h"
#include "base/host/posix/system_posix.h"

namespace tavrik {
namespace {

/// What fstatfs tells of the proc file system.
constexpr long ProcFileSystem = 0x9fa0;

int openFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::Directory: return O_RDONLY | O_DIRECTORY;
    case OpenMode::Read: return O_RDONLY;
    // Without O_TRUNC the old bytes survive the open; ReportWriter cuts them later, at its first
    // write.
    case OpenMode::Write: return O_WRONLY;
    // O_EXCL makes a name that is already taken fail with EEXIST, so an existing file is never
    // opened by mistake.
    case OpenMode::Create: return O_WRONLY | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

}  // namespace

using namespace posix;

HostError PosixSystem::openRoot(const std::string& root, int* fd) {
  *fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return *fd < 0 ? hostErrorOf(errno) : HostError::None;
}

// A handle that reads nothing: a working directory that may be searched but
// not read still leads to the names in it.
HostError PosixSystem::openWorkingDirectory(int* fd) {
  *fd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  return *fd < 0 ? hostErrorOf(errno) : HostError::None;
}

// Opens name relative to the handle directory. With mayWait false only the open itself is kept
// from waiting: the descriptor handed out is a blocking one again.
HostError PosixSystem::openAt(int directory, const std::string& name, OpenMode mode, bool mayWait,
                              bool followLink, int* fd) {
  // O_NOCTTY keeps a terminal opened by name from becoming the controlling one. O_NOFOLLOW looks
  // at the last part of name only; links in earlier parts are still followed.
  int flags = openFlags(mode) | O_CLOEXEC | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW);
  // Opening a FIFO for writing that nobody reads now fails at once with ENXIO, which becomes
  // NoReader.
  if (!mayWait) flags |= O_NONBLOCK;
  {
    // The block ends the timer right after the open; left running, it would go on interrupting
    // later calls.
    WakeUps wakeUps;
    *fd = ::openat(directory, name.c_str(), flags, 0666);
  }
  if (*fd < 0) return hostErrorOf(errno);
  // Descriptor numbers are reused, so what was noted for an earlier file of this number must not
  // be taken for this one.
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

// Both the facts and the link text are read through one handle, so they describe the same entry
// even if the name is replaced in between.
HostError PosixSystem::lookAt(int directory, const std::string& name, FileInfo* info,
                              std::string* linkText) {
  // O_PATH with O_NOFOLLOW gives a handle of the link itself, and asks no read permission on the
  // entry.
  int entry = ::openat(directory, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (entry < 0) return hostErrorOf(errno);
  HostError error = statDescriptor(entry, info);
  // A link whose text cannot be read gives none, which the walk refuses.
  if (error == HostError::None && info->symbolicLink && readLinkAt(entry, "", linkText) != HostError::None) {
    linkText->clear();
  }
  ::close(entry);
  return error;
}

// An empty name reads the link that directory is itself a handle of, as lookAt needs.
HostError PosixSystem::readLinkAt(int directory, const std::string& name, std::string* target) {
  std::vector<char> buffer(PATH_MAX + 1);
  ssize_t n = ::readlinkat(directory, name.c_str(), buffer.data(), buffer.size());
  if (n < 0) return hostErrorOf(errno);
  // readlinkat cuts a long text without an error, so a full buffer may hold only part of it: a
  // count of PATH_MAX passes, PATH_MAX + 1 is refused.
  if (static_cast<std::size_t>(n) == buffer.size()) return HostError::NameTooLong;
  target->assign(buffer.data(), static_cast<std::size_t>(n));
  return HostError::None;
}

// Links in proc, such as those of open descriptors, can have a text that is no path, so only the
// kernel can follow them. A failed fstatfs counts as no.
bool PosixSystem::hostFollowsLinksIn(int directory) {
  struct statfs fs {};
  return ::fstatfs(directory, &fs) == 0 && static_cast<long>(fs.f_type) == ProcFileSystem;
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
  // Cleared only once the directory is open: after a failed open the caller's list is unchanged.
  // The names come in the order of readdir, unsorted.
  names->clear();
  while (struct dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(std::move(name));
  }
  ::closedir(dir);
  return HostError::None;
}

HostError PosixSystem::read(int fd, char* data, std::size_t size, std::size_t* count) {
  // Interrupted means that nothing was read and count was not set. Regular files and block devices
  // skip the wait.
  if (!alwaysReady(fd) && !readyUnlessChangesCome(fd, POLLIN)) return HostError::Interrupted;
  ssize_t n = ::read(fd, data, size);
  return countOrError(n, count);
}

HostError PosixSystem::write(int fd, const char* data, std::size_t size, std::size_t* count) {
  return writeWhenReady(fd, data, size, count);
}

// Takes at most PIPE_BUF bytes a call, so the caller must come back for the rest, as
// ReportWriter::writeOut does in its loop.
HostError PosixSystem::writeWithoutWaiting(int fd, const char* data, std::size_t size,
                                           std::size_t* count) {
  return writeAtOnce(fd, data, size, count);
}

HostError PosixSystem::truncate(int fd, std::uint64_t length) {
  return errorOfResult(::ftruncate(fd, static_cast<off_t>(length)));
}

HostError PosixSystem::close(int fd) {
  // Done before the close, and whether or not it succeeds, since the next open may get the same
  // number.
  forgetReadiness(fd);
  return errorOfResult(::close(fd));
}

HostError PosixSystem::statDescriptor(int fd, FileInfo* info) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return hostErrorOf(errno);
  fillInfo(st, info);
  return HostError::None;
}

// The effective user is the one that the host's permission checks go by.
std::uint32_t PosixSystem::userId() { return static_cast<std::uint32_t>(::geteuid()); }

std::string PosixSystem::userName(std::uint32_t user) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // An unknown user is no error to getpwuid_r: it returns 0 and leaves found null, so both are
  // tested.
  if (::getpwuid_r(static_cast<uid_t>(user), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr) {
    return {};
  }
  return found->pw_name;
}

HostError PosixSystem::workingDirectory(std::string* path) {
  std::vector<char> buffer(PATH_MAX + 1);
  if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
    *path = buffer.data();
    return HostError::None;
  }
  // ERANGE means the path did not fit the buffer; hostErrorOfErrno has no case for it and would
  // give Other.
  return errno == ERANGE ? HostError::NameTooLong : hostErrorOf(errno);
}

char PosixSystem::currentDrive() { return 'C'; }

// The single tree of the host stands as drive C; 'D', or a lower-case 'c', gets an empty root.
std::string PosixSystem::driveRoot(char drive) { return drive == 'C' ? "/" : ""; }

std::size_t PosixSystem::nameMax() { return NAME_MAX; }

// PATH_MAX counts the closing NUL, while NAME_MAX does not, so only this one is lowered.
std::size_t PosixSystem::pathMax() { return PATH_MAX - 1; }

// Remembers one answer per descriptor to save an fstat at each read: 0 is not asked yet, 1 is
// ready, -1 is not. For descriptor 5 a table of 3 entries grows to 6, the new ones 0. A failed
// fstat is kept as -1.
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

}  // namespace tavrik
