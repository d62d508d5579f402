// A host for tests: the real file system, with standard output captured, no
// terminal, no clock waits, and faults that a test can inject.
#pragma once

#include <cerrno>
#include <functional>
#include <string>

#include "base/host_system.h"

namespace tavrik::testing {

class FakeSystem : public HostSystem {
 public:
  /// Everything the console wrote to standard output.
  std::string standardOutput;
  /// When set, consulted before each file write: return 0 to let it pass, a
  /// smaller count than size to have only that many bytes taken, or a negated
  /// errno value to fail it.
  std::function<int(int fd, std::size_t size)> writeFault;
  /// When set, consulted before each open: a negated errno value fails it.
  std::function<int(const std::string& path)> openFault;
  std::int64_t clock = 0;

  int openForReading(const std::string& path) override {
    if (openFault) if (int e = openFault(path)) return e;
    return HostSystem::openForReading(path);
  }
  int openForWriting(const std::string& path) override {
    if (openFault) if (int e = openFault(path)) return e;
    return HostSystem::openForWriting(path);
  }
  int createForWriting(const std::string& path) override {
    if (openFault) if (int e = openFault(path)) return e;
    return HostSystem::createForWriting(path);
  }
  long write(int fd, const char* data, std::size_t size) override {
    if (fd == 1) {
      standardOutput.append(data, size);
      return static_cast<long>(size);
    }
    if (writeFault) {
      int e = writeFault(fd, size);
      if (e < 0) return e;
      if (e > 0) size = static_cast<std::size_t>(e);
    }
    return HostSystem::write(fd, data, size);
  }
  long writeWithoutWaiting(int fd, const char* data, std::size_t size) override {
    return fd == 1 ? write(fd, data, size) : HostSystem::writeWithoutWaiting(fd, data, size);
  }
  bool isTerminal(int) override { return false; }
  int openControllingTerminal() override { return -ENXIO; }
  int terminalRows(int) override { return 0; }
  bool waitForKey(int, int milliseconds) override {
    clock += milliseconds;
    return false;
  }
  bool discardKeysAndAwaitOne(int) override { return true; }
  void discardUnshownOutput(int fd) override {
    if (fd != 1) HostSystem::discardUnshownOutput(fd);
  }
  long writeWithin(int fd, const char* data, std::size_t size, int milliseconds) override {
    return fd == 1 ? write(fd, data, size) : HostSystem::writeWithin(fd, data, size, milliseconds);
  }
  std::int64_t monotonicMilliseconds() override { return clock; }
  void sleepMilliseconds(int milliseconds) override { clock += milliseconds; }
  /// Never stops the tests: notes the stop in standard output instead.
  void suspend() override { standardOutput += "<stopped>"; }
};

}  // namespace tavrik::testing
