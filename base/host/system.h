// System: the seam between the program and the host's files. Every call on
// files, directories, links and owners lives behind it, so tests can make an
// open be refused or a write find the disk full. The terminal, the clock and
// job control are TerminalHost's (base/terminal_host.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/host/host_error.h"

namespace tavrik {

/// How openAt opens a name.
enum class OpenMode {
  Directory,  ///< a directory handle for the walk
  Read,
  Write,      ///< an existing file; never creates and never truncates
  Create,     ///< a new file; Exists when the name is taken, by a link too
};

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
  /// The number of names that the file has.
  std::uint32_t links = 1;
};

/// Every operation that can fail says why in a HostError.
class System {
 public:
  virtual ~System() = default;

  // Files and directories: every name is opened relative to a directory
  // handle, so a name that is checked is the name that is opened.
  /// A directory handle for root, the host path of a drive's root ("/").
  virtual HostError openRoot(const std::string& root, int* fd) = 0;
  /// A directory handle for the working directory itself, whatever its name
  /// is now or whether it still has one.
  virtual HostError openWorkingDirectory(int* fd) = 0;
  /// Opens name, one part, in the directory handle; a symbolic link as name
  /// is never followed (SymbolicLink) unless followLink. Unless mayWait, a
  /// FIFO or device does not make the open wait for its other end.
  virtual HostError openAt(int directory, const std::string& name, OpenMode mode, bool mayWait,
                           bool followLink, int* fd) = 0;
  /// Describes name in the directory handle; a symbolic link itself unless followLink.
  virtual HostError statAt(int directory, const std::string& name, bool followLink,
                           FileInfo* info) = 0;
  /// The text that the symbolic link name in the directory handle holds.
  virtual HostError readLinkAt(int directory, const std::string& name, std::string* target) = 0;
  /// Describes name in the directory handle as itself and, when it is a
  /// symbolic link, gives its text; a host that can do both from one look
  /// at the name does, so the text is the link's that was described.
  virtual HostError lookAt(int directory, const std::string& name, FileInfo* info,
                           std::string* linkText) {
    HostError error = statAt(directory, name, false, info);
    // A link whose text cannot be read gives none, which the walk refuses.
    if (error == HostError::None && info->symbolicLink &&
        readLinkAt(directory, name, linkText) != HostError::None) {
      linkText->clear();
    }
    return error;
  }
  /// The root that an absolute host path in a link begins with; empty for a
  /// relative one, and "/" for the root of the walk's own drive.
  virtual std::string rootOf(const std::string& path) {
    return !path.empty() && path.front() == '/' ? "/" : "";
  }
  /// True when the host itself resolves the symbolic links in the directory
  /// handle (the descriptors in /proc), so a link's text names nothing that
  /// the walk could follow.
  virtual bool hostFollowsLinksIn(int /*directory*/) { return false; }
  /// The entry of the directory handle that the host itself takes name for
  /// where no entry is spelt so, as Windows takes a name with trailing dots
  /// or blanks, or an 8.3 short name; NotFound on a host that takes none.
  virtual HostError entryNamed(int /*directory*/, const std::string& /*name*/,
                               std::string* /*entry*/) {
    return HostError::NotFound;
  }
  /// The name that the host gives a new entry made under name.
  virtual std::string spellingOf(const std::string& name) { return name; }
  /// The names in the directory handle, "." and ".." left out.
  virtual HostError listDirectory(int directory, std::vector<std::string>* names) = 0;
  /// True when name, in whatever directory, stands for a device that the
  /// program never opens as a file (a printer or port on Windows).
  virtual bool isDeviceName(const std::string& /*name*/) { return false; }
  /// Reads up to size bytes; a count of 0 is the end of the data.
  virtual HostError read(int fd, char* data, std::size_t size, std::size_t* count) = 0;
  /// Writes some of the bytes, as many as count says.
  virtual HostError write(int fd, const char* data, std::size_t size, std::size_t* count) = 0;
  /// As write, but WouldBlock when the descriptor would make it wait.
  virtual HostError writeWithoutWaiting(int fd, const char* data, std::size_t size,
                                        std::size_t* count) = 0;
  /// Cuts the file to length bytes.
  virtual HostError truncate(int fd, std::uint64_t length) = 0;
  virtual HostError close(int fd) = 0;
  virtual HostError statDescriptor(int fd, FileInfo* info) = 0;
  /// The user the program runs as, as FileInfo::owner counts users.
  virtual std::uint32_t userId() = 0;
  /// The name of the user that FileInfo::owner counts as user; empty when it has none.
  virtual std::string userName(std::uint32_t /*user*/) { return {}; }
  /// The working directory's name as the host gives it: NotFound when the
  /// directory was removed, NameTooLong when its name is longer than the host gives.
  virtual HostError workingDirectory(std::string* path) = 0;
  /// The drive letter (A to Z) of the working directory.
  virtual char currentDrive() = 0;
  /// The host path of the root of drive (A to Z), ending in "/"; empty when
  /// there is no such drive.
  virtual std::string driveRoot(char drive) = 0;
  /// The longest name part and the longest path that the host takes.
  virtual std::size_t nameMax() = 0;
  virtual std::size_t pathMax() = 0;
};

}  // namespace tavrik
