// PathWalk: a completed name followed from its drive's root to its last part
// through directory handles, so that what is checked is what is opened.
#pragma once

#include <cstddef>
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

class PathWalk {
 public:
  /// Opens root and walks every part but the last; a part that matches no
  /// directory leaves the rest unwalked. A symbolic link on the way is followed
  /// only where nobody else can have planted it (code 75); too many links
  /// give code 64.
  PathWalk(System& system, const std::string& root, const std::vector<NamePart>& parts, Step step);
  ~PathWalk();
  PathWalk(const PathWalk&) = delete;
  PathWalk& operator=(const PathWalk&) = delete;

  /// A given part that begins with a dot and names nothing was met.
  bool metMissingDotPart() const { return missingDotPart_; }
  /// The host path of the parts walked, each as its directory holds it.
  std::string path() const;
  /// True when every directory on the way was found and opened.
  bool directoryFound() const { return missing_.empty(); }
  /// Why the directory that was not found could not be opened.
  HostError blocked() const { return blocked_; }
  /// The handle of the last directory walked.
  int directory() const { return levels_.back().fd; }
  const FileInfo& directoryInfo() const { return levels_.back().info; }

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
  struct Level {
    int fd = -1;
    FileInfo info;
    std::string path;
  };

  void walkPart(const NamePart& part, Step step);
  /// Goes into the directory entry of the current level; follows a link.
  void descend(const std::string& entry, Step step);
  void followLink(const std::string& entry, const FileInfo& link, Step step);
  /// Walks the parts of a link's text from the link's directory or the root.
  void walkTarget(const std::string& text, Step step);
  /// Goes back to the walk's root, or to another drive's root where a link leads.
  void goToRoot(const std::string& root, Step step);
  void goUp();
  void closeAll();
  /// The entry of the current directory that part names, or empty.
  std::string match(const NamePart& part);
  void checkLinkRule(const std::string& entry, const FileInfo& link, Step step);
  std::string pathOf(const std::string& entry) const;

  System& system_;
  NamePart last_;
  std::vector<Level> levels_;
  /// The parts after a directory that does not exist, upper-cased where given.
  std::vector<std::string> missing_;
  HostError blocked_ = HostError::None;
  bool missingDotPart_ = false;
  int links_ = 0;
  std::string entry_;
  bool exists_ = false;
  bool hostFollows_ = false;
  FileInfo look_;
};

}  // namespace tavrik
