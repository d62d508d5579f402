#include "base/paths/names.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tavrik {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

/// A name cut at its separators: one part more than there are separators,
/// so an empty last part means the name ends in a separator.
struct NameParts {
  char drive = 0;
  std::string root;  // the host path of the drive's root
  bool fromRoot = false;
  std::vector<std::string_view> parts;
};

/// Takes off the drive ("C:", or the current drive when there is none; code
/// 68 when there is no such drive) and cuts the rest into parts. "C:" alone
/// and a name beginning with a separator start at the root; anything else,
/// "C:X" included, starts at the working directory when the drive is the
/// current one, else at the drive's root.
NameParts splitName(System& system, std::string_view name, Step step) {
  char letter = name.empty() ? 0 : upperCase(name.substr(0, 1))[0];
  bool hasDrive = name.size() >= 2 && name[1] == ':' && letter >= 'A' && letter <= 'Z';
  NameParts result;
  result.drive = hasDrive ? letter : system.currentDrive();
  result.root = system.driveRoot(result.drive);
  if (result.root.empty()) fail(ErrorCode::DeviceUnavailable, step);
  if (hasDrive) name.remove_prefix(2);
  result.fromRoot = (hasDrive && name.empty()) || (!name.empty() && isSeparator(name[0]));
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || isSeparator(name[i])) {
      result.parts.push_back(name.substr(start, i - start));
      start = i + 1;
    }
  }
  return result;
}

/// The first of the host's naming rules that one part breaks; wildcards allows "*" and "?".
NameFault checkPart(System& system, std::string_view part, bool wildcards) {
  if (part.size() > system.nameMax()) return {NameRule::PartTooLong};
  if (part == "." || part == "..") return {};
  for (char c : part) {
    if (static_cast<unsigned char>(c) < 0x20) return {NameRule::ControlByte, c};
    if (ForbiddenNameBytes.find(c) != std::string_view::npos) return {NameRule::ForbiddenByte, c};
    if ((c == '*' || c == '?') && !wildcards) return {NameRule::Wildcard, c};
  }
  return {};
}

bool beginsWithDot(std::string_view part) { return !part.empty() && part.front() == '.'; }

/// A name completed into the parts from where its walk starts, "." and ".."
/// resolved as far as the name shows; the last part of a pattern is kept
/// apart, unresolved.
struct CompletedName {
  WalkStart start;
  std::vector<NamePart> parts;
  std::string pattern;
  NameFault fault;
};

/// Where a name's walk starts: its drive's root, or the working directory
/// itself when the name is relative on the current drive. The start's path
/// is the working directory's name, empty when it has none.
WalkStart startOf(System& system, const NameParts& split) {
  WalkStart start{split.root, false, split.root};
  if (split.fromRoot || split.drive != system.currentDrive()) return start;
  start.fromWorkingDirectory = true;
  if (system.workingDirectory(&start.path) != HostError::None) start.path.clear();
  return start;
}

/// How many parts the start lies below its root; -1 when that is not known.
int depthOf(const WalkStart& start) {
  if (!start.fromWorkingDirectory) return 0;
  if (!start.path.starts_with(start.root)) return -1;
  return static_cast<int>(hostPathParts(std::string_view(start.path).substr(start.root.size())).size());
}

/// The host path that the completed parts name, as far as it is known.
std::string pathOf(const CompletedName& name) {
  std::string path = name.start.path;
  for (const NamePart& part : name.parts) {
    path = part.text == ".." ? parentOf(path) : joinHostPath(path, part.text);
  }
  return name.pattern.empty() ? path : joinHostPath(path, name.pattern);
}

CompletedName completeParts(System& system, std::string_view name, bool pattern, Step step) {
  NameParts split = splitName(system, name, step);
  CompletedName result;
  std::size_t walked = split.parts.size() - (pattern ? 1 : 0);
  for (std::size_t i = 0; i < split.parts.size(); ++i) {
    result.fault = checkPart(system, split.parts[i], pattern && i == walked);
    if (result.fault.rule != NameRule::None) return result;
  }
  result.start = startOf(system, split);
  int depth = depthOf(result.start);
  for (std::size_t i = 0; i < walked; ++i) {
    std::string_view part = split.parts[i];
    if (part.empty() || part == ".") continue;
    if (part != "..") {
      result.parts.push_back({std::string(part), true});
    } else if (!result.parts.empty() && result.parts.back().text != "..") {
      result.parts.pop_back();
    } else if (depth == 0) {
      result.fault = {NameRule::AboveRoot};
      return result;
    } else {
      result.parts.push_back({std::string(part), true});  // above the working directory
      if (depth > 0) --depth;
    }
  }
  if (pattern) result.pattern = split.parts.back();
  // The whole path counts where the working directory has a name; else what was given.
  std::string path = pathOf(result);
  if (path.size() > system.pathMax()) result.fault = {NameRule::PathTooLong};
  return result;
}

void failOnFault(const NameFault& fault, Step step) {
  if (fault.rule != NameRule::None) fail(ErrorCode::BadFileName, step);
}

/// Walks the completed name; for a pattern, every part (the pattern is apart).
std::unique_ptr<PathWalk> walkCompleted(System& system, const CompletedName& name, bool pattern,
                                        Step step) {
  std::vector<NamePart> parts = name.parts;
  if (pattern) parts.push_back({".", false});
  return std::make_unique<PathWalk>(system, name.start, parts, step);
}

/// '*' matches any run of bytes, '?' any one byte; name is upper-cased first.
bool matchesPattern(std::string_view name, std::string_view pattern) {
  std::string text = upperCase(name);
  std::size_t t = 0, p = 0;
  std::size_t starAt = std::string_view::npos, starText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++t, ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      starText = t;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

/// The first entry of the walked directory in byte order that matches pattern
/// and is a regular file not marked hidden or system; empty when there is
/// none. An entry that begins with a dot matches only a pattern that begins with one.
Text firstRegularMatch(System& system, const PathWalk& walk, std::string_view pattern) {
  std::vector<std::string> names;
  if (!walk.directoryFound() || system.listDirectory(walk.directory(), &names) != HostError::None) {
    return {};
  }
  std::sort(names.begin(), names.end());
  for (const std::string& entry : names) {
    FileInfo info;
    if (beginsWithDot(entry) == beginsWithDot(pattern) && matchesPattern(entry, pattern) &&
        system.statAt(walk.directory(), entry, true, &info) == HostError::None && info.regular &&
        !info.hidden) {
      return entry;
    }
  }
  return {};
}

}  // namespace

NameFault brokenNameRule(System& system, std::string_view name, bool pattern) {
  try {
    Step none{Subject::None, Action::None};
    CompletedName completed = completeParts(system, name, pattern, none);
    if (completed.fault.rule != NameRule::None || completed.parts.empty()) return completed.fault;
    auto walk = walkCompleted(system, completed, pattern, none);
    if (!pattern) walk->walkLast(none);
    return walk->metMissingDotPart() ? NameFault{NameRule::DotPart} : NameFault{};
  } catch (const RunError&) {
    return {};  // a drive the host lacks, or a link that may not be followed, breaks no name rule
  }
}

std::unique_ptr<PathWalk> walkName(System& system, std::string_view name, Step step) {
  CompletedName completed = completeParts(system, name, false, step);
  failOnFault(completed.fault, step);
  if (completed.parts.empty()) completed.parts.push_back({".", false});  // the start itself
  auto walk = walkCompleted(system, completed, false, step);
  walk->walkLast(step);
  if (walk->metMissingDotPart()) fail(ErrorCode::BadFileName, step);
  return walk;
}

std::string parentOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "/";
  return path.substr(0, slash == 0 || (slash == 2 && path[1] == ':') ? slash + 1 : slash);
}

bool describeHostPath(System& system, const std::string& path, FileInfo* info) {
  bool drive = path.size() >= 3 && path[1] == ':' && path[2] == '/';
  std::string root = drive ? path.substr(0, 3) : "/";
  if (!drive && !path.starts_with('/')) return false;
  std::vector<NamePart> parts = hostPathParts(std::string_view(path).substr(root.size()));
  if (parts.empty()) parts.push_back({".", false});
  try {
    PathWalk walk(system, {root, false, root}, parts, {Subject::None, Action::None});
    walk.walkLast({Subject::None, Action::None});
    if (!walk.exists()) return false;
    *info = walk.look();
    return true;
  } catch (const RunError&) {
    return false;
  }
}

std::string completeName(System& system, std::string_view name, Step step) {
  return walkName(system, name, step)->entryPath();
}

Text findFile(System& system, std::string_view name, Step step) {
  CompletedName completed = completeParts(system, name, true, step);
  failOnFault(completed.fault, step);
  auto walk = walkCompleted(system, completed, true, step);
  if (walk->metMissingDotPart()) fail(ErrorCode::BadFileName, step);
  std::string pattern = upperCase(completed.pattern);
  return firstRegularMatch(system, *walk, pattern.empty() ? "*" : pattern);
}

}  // namespace tavrik
