// PathWalk: a completed name followed part by part from a directory handle,
// the drive's root or the working directory itself, so that what is checked
// is what is opened. One directory handle is held at a time (two while a step
// moves from one to the next), and the path is one string, so a walk's cost
// grows only with the length of the name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors/errors.h"
#include "base/host/system.h"

namespace tavrik {

/// One part of a completed name.
struct NamePart {
  std::string text;
  /// From the name as the program was given it, so matched to the entries
  /// ignoring the case of a to z; a part of a host path is taken as it is.
  bool given = false;
};

/// The parts of a host path ("C:/BBS" or "/var/log"), empty ones left out,
/// each taken as it is.
std::vector<NamePart> hostPathParts(std::string_view path);

/// The host path of name in directory; a relative name alone when directory
/// is empty (a working directory that has no name).
std::string joinHostPath(std::string_view directory, std::string_view name);

/// Where a walk begins.
struct WalkStart {
  /// The host path of the drive's root ("/", "D:/"), where a link's absolute text begins.
  std::string root;
  /// The working directory's own handle, else the root.
  bool fromWorkingDirectory = false;
  /// The start's host path as notes show it: the root, or the working
  /// directory's name; empty for a working directory that has none.
  std::string path;
};

class PathWalk {
 public:
  /// Opens the start and walks every part but the last; a part that matches
  /// no directory leaves the rest unwalked. A symbolic link on the way is
  /// followed only where nobody else can have planted it, and no part of
  /// another user leads into a part of a different owner (code 75); too many
  /// links give code 64.
  PathWalk(System& system, const WalkStart& start, const std::vector<NamePart>& parts, Step step);
  ~PathWalk();
  PathWalk(const PathWalk&) = delete;
  PathWalk& operator=(const PathWalk&) = delete;

  /// A given part that begins with a dot and names nothing was met.
  bool metMissingDotPart() const { return missingDotPart_; }
  /// The host path of the parts walked, each as its directory holds it.
  std::string path() const;
  /// The host path of the entry; the directory's own when the entry is ".".
  std::string entryPath() const;
  /// True when every directory on the way was found and opened.
  bool directoryFound() const { return fd_ >= 0 && missing_.empty(); }
  /// Why the directory that was not found could not be opened.
  HostError blocked() const { return blocked_; }
  /// The handle of the last directory walked.
  int directory() const { return fd_; }
  const FileInfo& directoryInfo() const { return info_; }

  /// Matches the last part and follows the symbolic links it leads to.
  void walkLast(Step step);
  /// The last part as its directory holds it, or as it is to be created.
  const std::string& entry() const { return entry_; }
  bool exists() const { return exists_; }
  /// What the entry is; a link that the host alone can follow (a descriptor
  /// in /proc) is described as what it leads to.
  const FileInfo& look() const { return look_; }
  /// Opens the entry in its directory, never through a link but the host's own.
  HostError open(OpenMode mode, bool mayWait, int* fd);
  /// True when the entry's directory lets anyone plant a name but not remove another's.
  bool shared() const;

 private:
  void walkPart(const NamePart& part, Step step);
  /// Goes into the directory entry of the current directory; follows a link.
  void descend(const std::string& entry, Step step);
  /// Counts the link, checks it by the rules, and makes it the part reached last.
  void takeLink(const std::string& entry, const FileInfo& link, Step step);
  /// The one link step: takes the link, walks its text but the last part
  /// from the link's directory or the root, and gives that part.
  NamePart followLink(const std::string& entry, const FileInfo& link, const std::string& text,
                      Step step);
  /// Makes the directory handle fd the current one, by the owner rule.
  void moveTo(int fd, const FileInfo& info, Step step);
  /// Moves into the directory handle fd, reached by name.
  void enter(int fd, const FileInfo& info, std::string_view name, Step step);
  /// Goes back to the walk's root, or to another drive's root where a link leads.
  void goToRoot(const std::string& root, Step step);
  void goUp(Step step);
  /// The entry of the current directory that part names, or empty.
  std::string match(const NamePart& part);
  void checkLinkRule(const std::string& entry, const FileInfo& link, Step step);
  /// The owner rule: from a part of another user the walk reaches only parts of that user.
  void pass(const FileInfo& next, Step step);
  std::string pathOf(const std::string& entry) const;

  System& system_;
  std::string root_;
  NamePart last_;
  int fd_ = -1;
  FileInfo info_;
  std::string path_;
  /// The length of path_ before each part walked into, so that ".." cuts it back.
  std::vector<std::size_t> cuts_;
  /// The owner of the part reached last, and that part when it is a link.
  std::uint32_t fromOwner_ = 0;
  std::string fromLink_;
  /// The parts after a directory that does not exist, upper-cased where given.
  std::vector<std::string> missing_;
  HostError blocked_ = HostError::None;
  bool missingDotPart_ = false;
  int links_ = 0;
  std::string entry_;
  bool exists_ = false;
  bool hostFollows_ = false;
  /// The entry is a descriptor's link in /proc to the walk's own directory handle.
  bool ownHandle_ = false;
  FileInfo look_;
};

}  // namespace tavrik
