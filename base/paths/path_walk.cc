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
    std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.push_back({std::string(path.substr(start, end - start)), false});
    start = end + 1;
  }
  return parts;
}

PathWalk::PathWalk(System& system, const std::string& root, const std::vector<NamePart>& parts,
                   Step step)
    : system_(system) {
  Level top{-1, {}, root};
  if (HostError error = system_.openRoot(root, &top.fd); error != HostError::None) {
    fail(ErrorCode::PathNotFound, step, root);
  }
  system_.statDescriptor(top.fd, &top.info);
  levels_.push_back(std::move(top));
  try {
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) walkPart(parts[i], step);
  } catch (...) {
    closeAll();  // no destructor runs for a walk that its constructor left
    throw;
  }
  if (!parts.empty()) last_ = parts.back();
}

PathWalk::~PathWalk() { closeAll(); }

void PathWalk::closeAll() {
  for (const Level& level : levels_) system_.close(level.fd);
  levels_.clear();
}

std::string PathWalk::pathOf(const std::string& entry) const {
  std::string path = levels_.back().path;
  if (path.empty() || path.back() != '/') path += '/';
  return path + entry;
}

std::string PathWalk::path() const {
  std::string path = levels_.back().path;
  for (const std::string& part : missing_) {
    if (path.empty() || path.back() != '/') path += '/';
    path += part;
  }
  return path;
}

void PathWalk::walkPart(const NamePart& part, Step step) {
  if (part.text.empty() || part.text == ".") return;
  if (!missing_.empty() && part.text == "..") {
    missing_.pop_back();
    return;
  }
  if (!missing_.empty()) {
    if (part.given && beginsWithDot(part.text)) missingDotPart_ = true;
    missing_.push_back(part.given ? upperCase(part.text) : part.text);
    return;
  }
  if (part.text == "..") return goUp();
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
  Level next{-1, {}, pathOf(entry)};
  HostError error = system_.openAt(directory(), entry, OpenMode::Directory, true, false, &next.fd);
  if (error == HostError::None) {
    system_.statDescriptor(next.fd, &next.info);
    levels_.push_back(std::move(next));
    return;
  }
  FileInfo info;
  bool seen = system_.statAt(directory(), entry, false, &info) == HostError::None;
  if (seen && info.symbolicLink) return followLink(entry, info, step);
  missing_.push_back(entry);
  blocked_ = seen && !info.directory ? HostError::NotDirectory : error;
}

void PathWalk::checkLinkRule(const std::string& entry, const FileInfo& link, Step step) {
  const FileInfo& directory = directoryInfo();
  bool shared = directory.sticky && directory.othersMayWrite;
  if (shared && link.owner != system_.userId() && link.owner != directory.owner) {
    fail(ErrorCode::PathFileAccessError, step, pathOf(entry));
  }
}

void PathWalk::followLink(const std::string& entry, const FileInfo& link, Step step) {
  if (++links_ > MaxLinks) fail(ErrorCode::BadFileName, step, pathOf(entry));
  checkLinkRule(entry, link, step);
  std::string text;
  if (system_.readLinkAt(directory(), entry, &text) != HostError::None || text.empty()) {
    fail(ErrorCode::PathFileAccessError, step, pathOf(entry));
  }
  walkTarget(text, step);
}

void PathWalk::walkTarget(const std::string& text, Step step) {
  const std::string root = system_.rootOf(text);
  if (!root.empty()) goToRoot(root, step);
  for (const NamePart& part : hostPathParts(std::string_view(text).substr(root.size()))) {
    walkPart(part, step);
  }
}

void PathWalk::goToRoot(const std::string& root, Step step) {
  while (levels_.size() > 1) goUp();
  if (root == "/" || root == levels_.front().path) return;
  Level top{-1, {}, root};
  if (system_.openRoot(root, &top.fd) != HostError::None) fail(ErrorCode::PathNotFound, step, root);
  system_.statDescriptor(top.fd, &top.info);
  system_.close(levels_.front().fd);
  levels_.front() = std::move(top);
}

void PathWalk::goUp() {
  if (levels_.size() <= 1) return;  // ".." of the root is the root
  system_.close(levels_.back().fd);
  levels_.pop_back();
}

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
  auto smallest = std::min_element(twins.begin(), twins.end(),
                                   [](const std::string* a, const std::string* b) { return *a < *b; });
  return smallest == twins.end() ? std::string() : **smallest;
}

void PathWalk::walkLast(Step step) {
  NamePart part = last_;
  for (;;) {
    exists_ = false;
    std::string entry = missing_.empty() ? match(part) : std::string();
    if (entry.empty() || system_.statAt(directory(), entry, false, &look_) != HostError::None) {
      if (part.given && beginsWithDot(part.text)) missingDotPart_ = true;
      entry_ = part.given ? upperCase(part.text) : part.text;  // a new file takes the capitals
      return;
    }
    entry_ = entry;
    exists_ = true;
    if (!look_.symbolicLink) return;
    if (++links_ > MaxLinks) fail(ErrorCode::BadFileName, step, pathOf(entry));
    checkLinkRule(entry, look_, step);
    std::string text;
    if (system_.readLinkAt(directory(), entry, &text) != HostError::None || text.empty()) {
      fail(ErrorCode::PathFileAccessError, step, pathOf(entry));
    }
    FileInfo followed;
    if (text.find('/') == std::string::npos &&
        system_.statAt(directory(), text, false, &followed) != HostError::None &&
        system_.statAt(directory(), entry, true, &followed) == HostError::None) {
      // The link names no path (a descriptor's link in /proc): the host follows it.
      hostFollows_ = true;
      look_ = followed;
      return;
    }
    std::size_t slash = text.rfind('/');
    if (slash != std::string::npos) walkTarget(text.substr(0, slash + 1), step);
    std::string leaf = slash == std::string::npos ? text : text.substr(slash + 1);
    part = {leaf.empty() ? std::string(".") : std::move(leaf), false};
  }
}

HostError PathWalk::open(OpenMode mode, bool mayWait, int* fd) {
  if (system_.isDeviceName(entry_)) return HostError::NameTooLong;
  if (!directoryFound()) return blocked_ == HostError::NotFound ? HostError::NotDirectory : blocked_;
  return system_.openAt(directory(), entry_, mode, mayWait, hostFollows_, fd);
}

bool PathWalk::shared() const { return directoryInfo().sticky && directoryInfo().othersMayWrite; }

}  // namespace tavrik
