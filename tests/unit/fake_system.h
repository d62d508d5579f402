// A host's files for tests: the real file system, with faults that a test can
// inject.
#pragma once

#include <cerrno>
#include <functional>
#include <string>

#include "base/host_system.h"

namespace tavrik::testing {

class FakeSystem : public HostSystem {
 public:
  /// When set, consulted before each file write: return 0 to let it pass, a
  /// smaller count than size to have only that many bytes taken, or a negated
  /// errno value to fail it.
  std::function<int(int fd, std::size_t size)> writeFault;
  /// When set, consulted before each open of a file (not of a directory on
  /// the way), with the name opened in its directory: an error fails it.
  std::function<HostError(const std::string& name)> openFault;

  HostError openAt(int directory, const std::string& name, OpenMode mode, bool mayWait,
                   bool followLink, int* fd) override {
    if (openFault && mode != OpenMode::Directory) {
      if (HostError e = openFault(name); e != HostError::None) return e;
    }
    return HostSystem::openAt(directory, name, mode, mayWait, followLink, fd);
  }
  long write(int fd, const char* data, std::size_t size) override {
    if (writeFault) {
      int e = writeFault(fd, size);
      if (e < 0) return e;
      if (e > 0) size = static_cast<std::size_t>(e);
    }
    return HostSystem::write(fd, data, size);
  }
};

}  // namespace tavrik::testing
