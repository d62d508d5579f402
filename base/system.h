// System: the seam between the program and its host. Every POSIX call (files,
// directories, terminal, signals, clock) lives behind it, so tests can make an
// open be refused or a write find the disk full.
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

  // Terminal.
  virtual bool isTerminal(int fd) = 0;
  /// A descriptor for the controlling terminal, or a negated errno value.
  virtual int openControllingTerminal() = 0;
  /// The terminal's rows, or 0 when it does not say.
  virtual int terminalRows(int fd) = 0;
  /// Waits until a key is pressed on the terminal fd, the time is up or a
  /// signal arrives; the key stays unread. True when a key came.
  virtual bool waitForKey(int fd, int milliseconds) = 0;
  /// Discards every key typed so far, then waits for one key and discards it.
  /// True when the key came; false when a signal or a terminal change came first.
  virtual bool discardKeysAndAwaitOne(int fd) = 0;
  /// Drops what was written to the terminal fd and not yet shown.
  virtual void discardUnshownOutput(int fd) = 0;
  /// Writes as much of the bytes as the terminal fd takes within the
  /// milliseconds; the count written, or -EAGAIN when none went.
  virtual long writeWithin(int fd, const char* data, std::size_t size, int milliseconds) = 0;

  // Time and signals.
  virtual std::int64_t monotonicMilliseconds() = 0;
  /// Sleeps until the time is up or a signal arrives.
  virtual void sleepMilliseconds(int milliseconds) = 0;
  /// Stops the job as the stop key does and returns once it is continued;
  /// returns at once where there is no job control.
  virtual void suspend() = 0;

  // Sound.
  /// Starts the host's own tone; false when it has none and the terminal's
  /// bell stands in.
  virtual bool soundTone(int /*frequency*/, int /*milliseconds*/) { return false; }
};

/// The real host.
class PosixSystem : public System {
 public:
  /// Starts watching SIGINT, SIGTERM and SIGHUP (they set pendingSignal of
  /// base/interrupts.h) and SIGTSTP, SIGCONT and SIGWINCH (they set
  /// pendingTerminalChanges), and ignores SIGPIPE and SIGXFSZ (a write past
  /// the file-size limit then fails as on a full disk). A SIGTSTP that the
  /// parent ignores stays ignored.
  static void installSignalHandlers();
  /// Opens /dev/null on any of descriptors 0 to 2 that is closed, so that no
  /// file of the run can take the place of standard output.
  static void openStandardDescriptors();
  /// Ends the process by signal, as if it had never been caught.
  [[noreturn]] static void endBySignal(int signal);

  int openForReading(const std::string& path) override;
  int openForWriting(const std::string& path) override;
  int createForWriting(const std::string& path) override;
  long read(int fd, char* data, std::size_t size) override;
  long write(int fd, const char* data, std::size_t size) override;
  long writeWithoutWaiting(int fd, const char* data, std::size_t size) override;
  int truncate(int fd, std::uint64_t length) override;
  int close(int fd) override;
  int statDescriptor(int fd, FileInfo* info) override;
  int statPath(const std::string& path, FileInfo* info) override;
  int statLink(const std::string& path, FileInfo* info) override;
  int readLink(const std::string& path, std::string* target) override;
  std::uint32_t userId() override;
  int listDirectory(const std::string& path, std::vector<std::string>* names) override;
  std::string workingDirectory() override;
  /// The one drive, "C:", is the root of the file system.
  char currentDrive() override;
  std::string driveRoot(char drive) override;
  std::size_t nameMax() override;
  std::size_t pathMax() override;
  bool isTerminal(int fd) override;
  int openControllingTerminal() override;
  int terminalRows(int fd) override;
  bool waitForKey(int fd, int milliseconds) override;
  bool discardKeysAndAwaitOne(int fd) override;
  void discardUnshownOutput(int fd) override;
  long writeWithin(int fd, const char* data, std::size_t size, int milliseconds) override;
  std::int64_t monotonicMilliseconds() override;
  void sleepMilliseconds(int milliseconds) override;
  void suspend() override;
};

}  // namespace tavrik
