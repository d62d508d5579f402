/*
 * Resolves a file name one part at a time against an open directory handle. The constructor opens
 * the start and sends every part but the last through walkPart, which matches the name in the
 * current directory and then descends, goes up, or records it as missing. Each move passes the
 * owner rule before the new handle replaces the old one, and links feed their own text back into
 * the same steps. walkLast must run before entry, look or open are used, since it settles the last
 * part that open then opens relative to the held handle.
 */
#include "base/paths/path_walk.h"

#include <algorithm>

#include "base/text/text.h"

namespace tavrik {
namespace {

/// As many links as Linux follows in one name.
constexpr int MaxLinks = 40;

bool beginsWithDot(std::string_view part) { return !part.empty() && part.front() == '.'; }

}  // namespace

std::vector<NamePart> hostPathParts(std::string_view path) {
  std::vector<NamePart> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    // The cap turns npos into the size, so end + 1 steps past the end and stops the loop instead
    // of wrapping to 0. "/var//log" gives "var" and "log".
    std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.push_back({std::string(path.substr(start, end - start)), false});
    start = end + 1;
  }
  return parts;
}

std::string joinHostPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

PathWalk::PathWalk(System& system, const WalkStart& start, const std::vector<NamePart>& parts,
                   Step step)
    : system_(system), root_(start.root), path_(start.path) {
  HostError error = start.fromWorkingDirectory ? system_.openWorkingDirectory(&fd_)
                                               : system_.openRoot(start.root, &fd_);
  if (error != HostError::None) {
    fd_ = -1;
    // A working directory that may not be searched leads to nothing, as a directory on the way would.
    if (!start.fromWorkingDirectory) fail(ErrorCode::PathNotFound, step, start.path);
    blocked_ = error;
  }
  system_.statDescriptor(fd_, &info_);
  // The start's owner seeds the owner rule, so even the first step is checked.
  fromOwner_ = info_.owner;
  // Rebuilds the cut lengths for a start below the root, so ".." works there as if the walk had
  // come down from it. Root "/" with path "/a/b" gives cuts 1 and 2.
  if (path_.starts_with(root_)) {
    std::string above = root_;
    for (const NamePart& part : hostPathParts(std::string_view(path_).substr(root_.size()))) {
      cuts_.push_back(above.size());
      above = joinHostPath(above, part.text);
    }
  }
  try {
    // Written as i + 1 < size because size() - 1 would wrap for an empty list.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) walkPart(parts[i], step);
  } catch (...) {
    if (fd_ >= 0) system_.close(fd_);  // no destructor runs for a walk that its constructor left
    throw;
  }
  if (!parts.empty()) last_ = parts.back();
}

PathWalk::~PathWalk() {
  if (fd_ >= 0) system_.close(fd_);
}

std::string PathWalk::pathOf(const std::string& entry) const { return joinHostPath(path_, entry); }

std::string PathWalk::path() const {
  std::string path = path_;
  for (const std::string& part : missing_) path = joinHostPath(path, part);
  return path;
}

std::string PathWalk::entryPath() const {
  return entry_ == "." ? path() : joinHostPath(path(), entry_);
}

void PathWalk::walkPart(const NamePart& part, Step step) {
  if (part.text.empty() || part.text == ".") return;
  // Below a directory that was not found there is no handle to go up from, so ".." just cancels
  // the last missing part; cancelling the only one makes the held directory current again.
  if (!missing_.empty() && part.text == "..") {
    missing_.pop_back();
    return;
  }
  if (!directoryFound()) {
    if (part.given && beginsWithDot(part.text)) missingDotPart_ = true;
    missing_.push_back(part.given ? upperCase(part.text) : part.text);
    return;
  }
  if (part.text == "..") return goUp(step);
  std::string entry = match(part);
  if (entry.empty()) {
    if (part.given && beginsWithDot(part.text)) missingDotPart_ = true;
    missing_.push_back(part.given ? upperCase(part.text) : part.text);
    blocked_ = HostError::NotFound;
    return;
  }
  descend(entry, step);
}

void PathWalk::descend(const std::string& entry, Step step) {
  int next = -1;
  // Opened without following links and described through the new handle, so the owner check
  // applies to the very directory that is entered.
  HostError error = system_.openAt(fd_, entry, OpenMode::Directory, true, false, &next);
  FileInfo info;
  if (error == HostError::None) {
    system_.statDescriptor(next, &info);
    return enter(next, info, entry, step);
  }
  std::string text;
  bool seen = system_.lookAt(fd_, entry, &info, &text) == HostError::None;
  if (seen && info.symbolicLink && system_.hostFollowsLinksIn(fd_)) {
    takeLink(entry, info, step);
    error = system_.openAt(fd_, entry, OpenMode::Directory, true, true, &next);
    if (error == HostError::None) {
      system_.statDescriptor(next, &info);
      return enter(next, info, entry, step);
    }
    // The look described the link, not its target; clearing seen makes blocked_ keep the open's
    // error rather than NotDirectory.
    seen = false;
  } else if (seen && info.symbolicLink) {
    // The link's last part may be a link too, so this recurses; the count in takeLink bounds the
    // depth.
    return walkPart(followLink(entry, info, text, step), step);
  }
  missing_.push_back(entry);
  blocked_ = seen && !info.directory ? HostError::NotDirectory : error;
}

void PathWalk::checkLinkRule(const std::string& entry, const FileInfo& link, Step step) {
  // In a sticky directory that others may write, owned by user 0, a run as user 1000 follows links
  // of 0 or 1000 but refuses one of 1001.
  if (shared() && link.owner != system_.userId() && link.owner != info_.owner) {
    fail(ErrorCode::PathFileAccessError, step, pathOf(entry));
  }
}

void PathWalk::pass(const FileInfo& next, Step step) {
  // From parts of user 0 or of the running user the walk may go anywhere. Run as 1000 and standing
  // on a part of 1001, it may reach only parts of 1001; even one of user 0 is refused.
  bool trusted = fromOwner_ == 0 || fromOwner_ == system_.userId();
  if (!trusted && next.owner != fromOwner_) {
    RunError refusal{ErrorCode::PathFileAccessError, step, fromLink_.empty() ? path_ : fromLink_};
    refusal.strangersPart = {true, !fromLink_.empty(), fromOwner_};
    throw refusal;
  }
  fromOwner_ = next.owner;
  fromLink_.clear();
}

void PathWalk::takeLink(const std::string& entry, const FileInfo& link, Step step) {
  // The count covers the whole walk, last part included: the 40th link passes and the 41st fails.
  if (++links_ > MaxLinks) fail(ErrorCode::BadFileName, step, pathOf(entry));
  checkLinkRule(entry, link, step);
  pass(link, step);
  // Set after pass, which clears it, so a refusal at the next step names this link rather than the
  // directory.
  fromLink_ = pathOf(entry);
}

NamePart PathWalk::followLink(const std::string& entry, const FileInfo& link,
                              const std::string& text, Step step) {
  takeLink(entry, link, step);
  if (text.empty()) fail(ErrorCode::PathFileAccessError, step, pathOf(entry));
  const std::string root = system_.rootOf(text);
  if (!root.empty()) goToRoot(root, step);
  // The cap keeps begin within the text if the root is the longer of the two.
  std::size_t begin = std::min(root.size(), text.size());
  std::size_t slash = text.rfind('/');
  // For "../lib/x" leaf is 7: ".." and "lib" are walked here and "x" is returned. A text that ends
  // in a slash leaves no leaf, and "." is returned.
  std::size_t leaf = slash == std::string::npos ? begin : std::max(begin, slash + 1);
  for (std::size_t at = begin; at < leaf;) {
    std::size_t end = std::min(text.find('/', at), leaf);
    if (end > at) walkPart({text.substr(at, end - at), false}, step);
    at = end + 1;
  }
  return {leaf == text.size() ? std::string(".") : text.substr(leaf), false};
}

void PathWalk::moveTo(int fd, const FileInfo& info, Step step) {
  try {
    // Until this check passes, fd belongs to no member, so a refusal has to close it here. The old
    // handle, info_ and path_ stay untouched, and the error can still name the part the walk came
    // from.
    pass(info, step);
  } catch (...) {
    system_.close(fd);
    throw;
  }
  system_.close(fd_);
  fd_ = fd;
  info_ = info;
}

void PathWalk::enter(int fd, const FileInfo& info, std::string_view name, Step step) {
  moveTo(fd, info, step);
  // The length is stored before the slash and name are added, so goUp restores exactly this path.
  cuts_.push_back(path_.size());
  if (!path_.empty() && path_.back() != '/') path_ += '/';
  path_ += name;
}

void PathWalk::goToRoot(const std::string& root, Step step) {
  const std::string& where = root == "/" ? root_ : root;
  int top = -1;
  if (system_.openRoot(where, &top) != HostError::None) fail(ErrorCode::PathNotFound, step, where);
  FileInfo info;
  system_.statDescriptor(top, &info);
  moveTo(top, info, step);
  path_ = where;
  // The old lengths measured a different path and would cut the new one in the wrong place.
  cuts_.clear();
}

void PathWalk::goUp(Step step) {
  if (cuts_.empty() && path_ == root_) return;  // ".." of the root is the root
  int up = -1;
  HostError error = system_.openAt(fd_, "..", OpenMode::Directory, true, false, &up);
  if (error != HostError::None) {
    missing_.push_back("..");
    blocked_ = error;
    return;
  }
  FileInfo info;
  system_.statDescriptor(up, &info);
  moveTo(up, info, step);
  if (cuts_.empty()) {
    path_ = joinHostPath(path_, "..");  // above a working directory that has no name
    return;
  }
  // With "/a/b" and cuts 1 and 2, the first ".." leaves "/a" and the next "/".
  path_.resize(cuts_.back());
  cuts_.pop_back();
}

// Tries the exact spelling first, then a sole match ignoring case, then the smallest acceptable
// twin, and last the host's own reading of the name. Parts not given by the program, or a
// directory that cannot be listed, get only the exact test.
std::string PathWalk::match(const NamePart& part) {
  FileInfo info;
  std::vector<std::string> names;
  // A host that ignores case finds any spelling: the listing says how the directory holds it.
  if (!part.given || system_.listDirectory(directory(), &names) != HostError::None) {
    bool found = system_.statAt(directory(), part.text, false, &info) == HostError::None;
    return found ? part.text : std::string();
  }
  if (std::find(names.begin(), names.end(), part.text) != names.end()) return part.text;
  std::string wanted = upperCase(part.text);
  std::vector<const std::string*> twins;
  for (const std::string& name : names) {
    if (upperCase(name) == wanted) twins.push_back(&name);
  }
  if (twins.size() > 1) {
    // Where case alone tells them apart, a name that someone else planted is never taken.
    std::erase_if(twins, [&](const std::string* name) {
      FileInfo twin;
      return system_.statAt(directory(), *name, false, &twin) != HostError::None ||
             (twin.owner != system_.userId() && twin.owner != directoryInfo().owner);
    });
  }
  // Byte order makes the choice independent of listing order: of "File.TXT" and "FILE.txt", the
  // second wins because 'I' sorts before 'i'.
  auto smallest = std::min_element(twins.begin(), twins.end(),
                                   [](const std::string* a, const std::string* b) { return *a < *b; });
  if (smallest != twins.end()) return **smallest;
  // What the host makes of the name (trailing dots, a short name), where it is one of the entries.
  std::string entry;
  bool taken = system_.entryNamed(fd_, part.text, &entry) == HostError::None &&
               std::find(names.begin(), names.end(), entry) != names.end();
  return taken ? entry : std::string();
}

void PathWalk::walkLast(Step step) {
  NamePart part = last_;
  // Each round either returns or replaces part with the last part of a link's text, whose
  // directories followLink has already walked; the link limit ends a cycle.
  for (;;) {
    exists_ = false;
    std::string entry = directoryFound() ? match(part) : std::string();
    std::string text;
    if (entry.empty() || system_.lookAt(fd_, entry, &look_, &text) != HostError::None) {
      if (part.given && beginsWithDot(part.text)) missingDotPart_ = true;
      // A new file takes the capitals, and the host's spelling.
      entry_ = system_.spellingOf(part.given ? upperCase(part.text) : part.text);
      return;
    }
    entry_ = entry;
    exists_ = true;
    if (!look_.symbolicLink) return pass(look_, step);
    if (system_.hostFollowsLinksIn(fd_)) {
      // A descriptor's link in /proc names what no walk can reach: the host follows it.
      takeLink(entry, look_, step);
      FileInfo followed;
      // If the target cannot be described, look_ keeps describing the link itself.
      if (system_.statAt(fd_, entry, true, &followed) == HostError::None) look_ = followed;
      hostFollows_ = true;
      // The walk's own handle is no descriptor that the run was given.
      ownHandle_ = look_.device == info_.device && look_.inode == info_.inode;
      exists_ = !ownHandle_;
      return pass(look_, step);
    }
    part = followLink(entry, look_, text, step);
  }
}

HostError PathWalk::open(OpenMode mode, bool mayWait, int* fd) {
  if (system_.isDeviceName(entry_)) return HostError::NameTooLong;
  if (ownHandle_) return HostError::NotFound;
  // A missing directory is reported as NotDirectory, which keeps it apart from a missing entry.
  if (!directoryFound()) return blocked_ == HostError::NotFound ? HostError::NotDirectory : blocked_;
  return system_.openAt(fd_, entry_, mode, mayWait, hostFollows_, fd);
}

bool PathWalk::shared() const { return info_.sticky && info_.othersMayWrite; }

}  // namespace tavrik
