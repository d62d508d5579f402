/*
 * Compares files by device and inode, and looks through standard output and standard error for the
 * given file, passing over a stream that cannot be described or is a character device.
 */
#include "base/host/stream_files.h"

#include "base/host/standard_streams.h"
#include "base/host/system.h"

namespace tavrik {

bool isKnownSameFile(const FileInfo& a, const FileInfo& b) {
  bool known = a.device != 0 || a.inode != 0;
  return known && a.device == b.device && a.inode == b.inode;
}

bool takesConsoleText(System& system, const FileInfo& file) {
  for (int fd : {StandardOutput, StandardError}) {
    FileInfo stream;
    if (system.statDescriptor(fd, &stream) == HostError::None && !stream.characterDevice &&
        isKnownSameFile(stream, file)) {
      return true;
    }
  }
  return false;
}

}  // namespace tavrik
