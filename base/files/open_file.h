// OpenFile: one open file of a run as the file table knows it.
#pragma once

#include <string>

#include "base/errors/errors.h"
#include "base/host/system.h"

namespace tavrik {

/// One open file as the table knows it; its failures name it.
struct OpenFile {
  int fd = -1;  ///< -1 once a failed write has closed it
  Subject subject = Subject::None;
  std::string fullName;
  FileInfo identity;

  [[noreturn]] void fail(ErrorCode code, Action action) const;
  /// Stops the run for the host error of a read, a write or a close.
  [[noreturn]] void failTransfer(HostError error, Action action) const;
};

}  // namespace tavrik
