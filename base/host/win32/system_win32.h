// The Windows host: Win32 files, console, clock and console control events.
#pragma once

#include <string>
#include <vector>

#include "base/host/system.h"
#include "base/host/terminal_host.h"

namespace tavrik {

/// The signal whose ending a console control event takes: Ctrl-C and
/// Ctrl-Break are the break key (SIGINT); closing the console and the end of
/// the session end the run as SIGTERM does.
int signalOfControlEvent(unsigned long event);

/// True for a key going down that a keyboard buffer would take: Shift, Ctrl,
/// Alt and the lock keys alone are none, so the Ctrl of Ctrl-C answers no prompt.
bool isKeyPress(bool down, unsigned short virtualKey);

/// Descriptors are indexes into a table of handles; 0 to 2 are the standard
/// handles. Paths are host paths such as "C:/LOGS/HOST.LOG".
class Win32System : public System, public TerminalHost {
 public:
  /// Readies a console on standard output for UTF-8 text and virtual-terminal
  /// sequences; the destructor puts its modes back.
  Win32System();
  ~Win32System() override;
  Win32System(const Win32System&) = delete;
  Win32System& operator=(const Win32System&) = delete;

  /// Starts watching the console control events (see signalOfControlEvent).
  static void installSignalHandlers();
  /// Gives a missing standard handle the null device, so that console text
  /// never lands in a file of the run.
  static void openStandardDescriptors();
  /// Ends the process as a console control event ends it by default.
  [[noreturn]] static void endBySignal(int signal);

  HostError openRoot(const std::string& root, int* fd) override;
  HostError openWorkingDirectory(int* fd) override;
  HostError openAt(int directory, const std::string& name, OpenMode mode, bool mayWait,
                   bool followLink, int* fd) override;
  HostError statAt(int directory, const std::string& name, bool followLink,
                   FileInfo* info) override;
  HostError readLinkAt(int directory, const std::string& name, std::string* target) override;
  std::string rootOf(const std::string& path) override;
  /// What FindFirstFile finds for the name: trailing dots and blanks dropped, a short name's long one.
  HostError entryNamed(int directory, const std::string& name, std::string* entry) override;
  /// Trailing dots and blanks dropped.
  std::string spellingOf(const std::string& name) override;
  HostError listDirectory(int directory, std::vector<std::string>* names) override;
  /// Every device but NUL, which Windows finds in every directory: no port,
  /// printer or console is ever read or written as a file.
  bool isDeviceName(const std::string& name) override;
  HostError read(int fd, char* data, std::size_t size, std::size_t* count) override;
  HostError write(int fd, const char* data, std::size_t size, std::size_t* count) override;
  HostError writeWithoutWaiting(int fd, const char* data, std::size_t size,
                                std::size_t* count) override;
  HostError truncate(int fd, std::uint64_t length) override;
  HostError close(int fd) override;
  HostError statDescriptor(int fd, FileInfo* info) override;
  std::uint32_t userId() override;
  HostError workingDirectory(std::string* path) override;
  char currentDrive() override;
  std::string driveRoot(char drive) override;
  std::size_t nameMax() override;
  std::size_t pathMax() override;
  HostError writeStream(int fd, const char* data, std::size_t size, std::size_t* count) override;
  HostError writeStreamWithoutWaiting(int fd, const char* data, std::size_t size,
                                      std::size_t* count) override;
  bool writesMayWait(int fd) override;
  bool isTerminal(int fd) override;
  bool sameTerminal(int fd, int other) override;
  HostError openControllingTerminal(int* fd) override;
  void closeTerminal(int fd) override;
  int terminalRows(int fd) override;
  bool waitForKey(int fd, int milliseconds) override;
  bool discardKeysAndAwaitOne(int fd) override;
  void discardUnshownOutput(int fd) override;
  HostError writeWithin(int fd, const char* data, std::size_t size, int milliseconds,
                        std::size_t* count) override;
  std::int64_t monotonicMilliseconds() override;
  void sleepMilliseconds(int milliseconds) override;
  void suspend() override;
  bool soundTone(int frequency, int milliseconds) override;

 private:
  /// The handle of fd, or null when fd is not open.
  void* handle(int fd) const;
  int adopt(void* handle);
  HostError openPath(const std::string& path, OpenMode mode, bool followLink, int* fd);
  /// The host path of name in the directory handle; empty when it is none.
  std::string pathUnder(int directory, const std::string& name) const;

  std::vector<void*> handles_;
  /// The host path of each directory handle; empty for other descriptors.
  std::vector<std::string> paths_;
};

}  // namespace tavrik
