// The POSIX host: files, terminal, clock and signals through the POSIX API,
// both halves of the seam in one class.
#pragma once

#include <vector>

#include "base/host/system.h"
#include "base/host/terminal_host.h"

namespace tavrik {

class PosixSystem : public System, public TerminalHost {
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

  HostError openRoot(const std::string& root, int* fd) override;
  HostError openWorkingDirectory(int* fd) override;
  HostError openAt(int directory, const std::string& name, OpenMode mode, bool mayWait,
                   bool followLink, int* fd) override;
  HostError statAt(int directory, const std::string& name, bool followLink,
                   FileInfo* info) override;
  HostError readLinkAt(int directory, const std::string& name, std::string* target) override;
  /// Through one handle on the entry itself (O_PATH).
  HostError lookAt(int directory, const std::string& name, FileInfo* info,
                   std::string* linkText) override;
  /// The proc file system's links, as fstatfs tells it.
  bool hostFollowsLinksIn(int directory) override;
  HostError listDirectory(int directory, std::vector<std::string>* names) override;
  HostError read(int fd, char* data, std::size_t size, std::size_t* count) override;
  HostError write(int fd, const char* data, std::size_t size, std::size_t* count) override;
  HostError writeWithoutWaiting(int fd, const char* data, std::size_t size,
                                std::size_t* count) override;
  HostError truncate(int fd, std::uint64_t length) override;
  HostError close(int fd) override;
  HostError statDescriptor(int fd, FileInfo* info) override;
  std::uint32_t userId() override;
  std::string userName(std::uint32_t user) override;
  HostError workingDirectory(std::string* path) override;
  /// The one drive, "C:", is the root of the file system.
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

 private:
  /// Writes once fd takes bytes: a pipe nobody reads, or a terminal whose
  /// output is stopped where it polls so, waits only until a signal comes.
  HostError writeWhenReady(int fd, const char* data, std::size_t size, std::size_t* count);
  /// Whether a read or write of fd need not wait for poll first: a regular
  /// file or a block device, which poll always finds ready. Looked up once
  /// for each descriptor.
  bool alwaysReady(int fd);
  /// Forgets what alwaysReady found for fd, which is closed or opened anew.
  void forgetReadiness(int fd);

  /// By descriptor: 0 not looked up, 1 always ready, -1 to be polled.
  std::vector<signed char> readiness_;
};

}  // namespace tavrik
