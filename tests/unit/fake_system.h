// A host's files for tests: the real file system, with faults that a test can
// inject.
#pragma once

#include <cerrno>
#include <functional>
#include <string>

#include "base/host/host_system.h"

namespace tavrik::testing {

class FakeSystem : public HostSystem {
 public:
  /// What a write that writeFault injects into does: fail, or take fewer bytes.
  struct WriteFault {
    HostError error = HostError::None;
    std::size_t taken = 0;  ///< when not 0 and no error, only this many bytes go
  };
  /// When set, consulted before each file write.
  std::function<WriteFault(int fd, std::size_t size)> writeFault;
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
  HostError write(int fd, const char* data, std::size_t size, std::size_t* count) override {
    if (writeFault) {
      WriteFault fault = writeFault(fd, size);
      if (fault.error != HostError::None) return fault.error;
      if (fault.taken > 0) size = fault.taken;
    }
    return HostSystem::write(fd, data, size, count);
  }
};

}  // namespace tavrik::testing
