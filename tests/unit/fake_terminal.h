// Console hosts for tests: standard output and standard error captured, and
// a clock that moves only when the console waits.
#pragma once

#include <cstdint>
#include <string>

#include "base/host/standard_streams.h"
#include "base/host/terminal_host.h"

namespace tavrik::testing {

/// Standard output redirected to a pipe: no terminal, no key, no tone.
class FakeTerminal : public TerminalHost {
 public:
  /// Everything the console wrote to standard output.
  std::string standardOutput;
  /// Everything the console wrote to standard error.
  std::string standardError;
  /// False when standard output stands for a regular file, whose writes never wait.
  bool outputMayWait = true;
  std::int64_t clock = 0;

  HostError writeStream(int fd, const char* data, std::size_t size, std::size_t* count) override {
    if (fd != StandardOutput && fd != StandardError) return HostError::BadDescriptor;
    (fd == StandardOutput ? standardOutput : standardError).append(data, size);
    *count = size;
    return HostError::None;
  }
  HostError writeStreamWithoutWaiting(int fd, const char* data, std::size_t size,
                                      std::size_t* count) override {
    return writeStream(fd, data, size, count);
  }
  bool writesMayWait(int fd) override { return fd != StandardOutput || outputMayWait; }
  bool isTerminal(int) override { return false; }
  bool sameTerminal(int fd, int other) override { return isTerminal(fd) && isTerminal(other); }
  HostError openControllingTerminal(int*) override { return HostError::NoReader; }
  void closeTerminal(int) override {}
  int terminalRows(int) override { return 0; }
  bool waitForKey(int, int milliseconds) override {
    clock += milliseconds;
    return false;
  }
  bool discardKeysAndAwaitOne(int) override { return true; }
  void discardUnshownOutput(int) override {}
  HostError writeWithin(int fd, const char* data, std::size_t size, int,
                        std::size_t* count) override {
    return writeStream(fd, data, size, count);
  }
  std::int64_t monotonicMilliseconds() override { return clock; }
  void sleepMilliseconds(int milliseconds) override { clock += milliseconds; }
  /// Never stops the tests: notes the stop in standard output instead.
  void suspend() override { standardOutput += "<stopped>"; }
};

/// Standard output a 25-row terminal.
class FakeScreen : public FakeTerminal {
 public:
  int rows = 25;
  bool isTerminal(int fd) override { return fd == StandardOutput; }
  int terminalRows(int) override { return rows; }
};

}  // namespace tavrik::testing
