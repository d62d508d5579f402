// System: the seam between the program and the host's files. Every call on
// files, directories, links and owners lives behind it, so tests can make an
// open be refused or a write find the disk full. The terminal, the clock and
// job control are TerminalHost's (base/terminal_host.h).
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrik {

/// The error number of an exceeded disk quota; -1, which no call returns, on
/// a host without quotas.
#ifdef EDQUOT
inline constexpr int QuotaExceeded = EDQUOT;
#else
inline constexpr int QuotaExceeded = -1;
#endif

/// What stat tells of a file.
struct FileInfo {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  bool regular = false;
  bool directory = false;
  bool characterDevice = false;
  bool symbolicLink = false;
  /// The owner's user id, and the directory bits that let anyone plant a name in it.
  std::uint32_t owner = 0;
  bool sticky = false;
  bool othersMayWrite = false;
  /// Marked hidden or system, on a host whose files carry such marks.
  bool hidden = false;
};

/// Calls that can fail return a negated errno value; others return 0, a
/// descriptor or a byte count.
class System {
 public:
  virtual ~System() = default;

  // Files and directories.
  /// Opens an existing file for reading.
  virtual int openForReading(const std::string& path) = 0;
  /// Opens an existing file for writing, following symbolic links; never
  /// creates and never truncates.
  virtual int openForWriting(const std::string& path) = 0;
  /// Creates a new file and opens it for writing; -EEXIST when the name is
  /// taken, by a symbolic link too, which is never followed.
  virtual int createForWriting(const std::string& path) = 0;
  virtual long read(int fd, char* data, std::size_t size) = 0;
  virtual long write(int fd, const char* data, std::size_t size) = 0;
  /// Writes some of the bytes, or none (-EAGAIN) when the descriptor would make it wait.
  virtual long writeWithoutWaiting(int fd, const char* data, std::size_t size) = 0;
  /// Cuts the file to length bytes.
  virtual int truncate(int fd, std::uint64_t length) = 0;
  virtual int close(int fd) = 0;
  virtual int statDescriptor(int fd, FileInfo* info) = 0;
  /// Follows symbolic links.
  virtual int statPath(const std::string& path, FileInfo* info) = 0;
  /// As statPath, but a symbolic link as the last part is itself described.
  virtual int statLink(const std::string& path, FileInfo* info) = 0;
  /// The text that a symbolic link holds.
  virtual int readLink(const std::string& path, std::string* target) = 0;
  /// The user the program runs as, as FileInfo::owner counts users.
  virtual std::uint32_t userId() = 0;
  /// The names in a directory, "." and ".." left out.
  virtual int listDirectory(const std::string& path, std::vector<std::string>* names) = 0;
  virtual std::string workingDirectory() = 0;
  /// The drive letter (A to Z) of the working directory.
  virtual char currentDrive() = 0;
  /// The host path of the root of drive (A to Z), ending in "/"; empty when
  /// there is no such drive.
  virtual std::string driveRoot(char drive) = 0;
  /// The longest name part and the longest path that the host takes.
  virtual std::size_t nameMax() = 0;
  virtual std::size_t pathMax() = 0;
};

}  // namespace tavrik
