#include "base/write_target.h"

#include <cerrno>

namespace tavrik {
namespace {

/// As many links as Linux follows in one name.
constexpr int MaxLinks = 40;

std::string parentOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

/// Code 75 unless the link at path may be followed: anyone may plant a name
/// in a sticky directory that others may write, so there only the user's own
/// links and those of the directory's owner count.
void checkLink(System& system, const std::string& path, const FileInfo& link, Step step) {
  FileInfo directory;
  if (system.statPath(parentOf(path), &directory) != 0) {
    fail(ErrorCode::PathFileAccessError, step, path);
  }
  bool sharedDirectory = directory.sticky && directory.othersMayWrite;
  if (sharedDirectory && link.owner != system.userId() && link.owner != directory.owner) {
    fail(ErrorCode::PathFileAccessError, step, path);
  }
}

void checkDirectoriesOnTheWay(System& system, const std::string& path, Step step) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string directory = path.substr(0, slash);
    FileInfo info;
    if (system.statLink(directory, &info) == 0 && info.symbolicLink) {
      checkLink(system, directory, info, step);
    }
  }
}

/// The path that the link at path names, taken from the link's directory when relative.
std::string targetOf(System& system, const std::string& path, Step step) {
  std::string text;
  if (system.readLink(path, &text) != 0 || text.empty()) {
    fail(ErrorCode::PathFileAccessError, step, path);
  }
  return text.front() == '/' ? text : parentOf(path) + "/" + text;
}

}  // namespace

WriteTarget findWriteTarget(System& system, const std::string& path, Step step) {
  std::string current = path;
  for (int links = 0; links <= MaxLinks; ++links) {
    checkDirectoriesOnTheWay(system, current, step);
    WriteTarget target{current, false, {}};
    FileInfo info;
    // Nothing there (or no way to look): the caller creates it, never following a link.
    if (system.statLink(current, &info) != 0) return target;
    target.exists = true;
    target.identity = info;
    if (!info.symbolicLink) return target;
    checkLink(system, current, info, step);
    std::string next = targetOf(system, current, step);
    FileInfo nextInfo;
    if (system.statLink(next, &nextInfo) == -ENOENT && system.statPath(current, &info) == 0) {
      // The link names no path (a descriptor's link in /proc): the host follows it.
      target.identity = info;
      return target;
    }
    current = next;
  }
  fail(ErrorCode::BadFileName, step, path);
}

}  // namespace tavrik
