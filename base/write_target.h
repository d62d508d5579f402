// Where a report really goes: the symbolic links on its way are followed only
// where nobody else can have planted them.
#pragma once

#include <string>

#include "base/errors.h"
#include "base/system.h"

namespace tavrik {

/// The file that a report name leads to.
struct WriteTarget {
  /// Holds no symbolic link as its last part, except a link that the host
  /// alone can follow (/proc/self/fd/1 of a pipe).
  std::string path;
  bool exists = false;
  /// What the file at path is, when it exists; the opened descriptor must be it.
  FileInfo identity;
};

/// Follows the symbolic links of path one by one. In a directory that is
/// sticky and writable by others, a link, as the last part or as a directory
/// on the way, is followed only when it belongs to the user or to the
/// directory's owner; otherwise code 75. Too many links give code 64.
WriteTarget findWriteTarget(System& system, const std::string& path, Step step);

}  // namespace tavrik
