#include "base/names.h"

#include <algorithm>
#include <vector>

namespace tavrik {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

/// An upper-cased name cut at its separators: one part more than there are
/// separators, so an empty last part means the name ends in a separator.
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
  bool hasDrive = name.size() >= 2 && name[1] == ':' && name[0] >= 'A' && name[0] <= 'Z';
  NameParts result;
  result.drive = hasDrive ? name[0] : system.currentDrive();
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

std::string joinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

bool beginsWithDot(std::string_view part) { return !part.empty() && part.front() == '.'; }

/// The entry of directory that equals part ignoring the case of a to z, the
/// smallest in byte order (so an entry equal byte for byte, which is all
/// capitals, wins); empty when none matches or the directory cannot be listed.
std::string findEntry(System& system, const std::string& directory, std::string_view part) {
  std::vector<std::string> names;
  if (system.listDirectory(directory, &names) != 0) return {};
  const std::string* best = nullptr;
  for (const std::string& name : names) {
    if (upperCase(name) == part && (best == nullptr || name < *best)) best = &name;
  }
  return best != nullptr ? *best : std::string();
}

/// The entry that part names in directory; part itself when there is none. A
/// part that begins with a dot is a name of the host's own (a hidden file or
/// directory): it is taken only where it exists, else it is refused.
NameFault matchEntry(System& system, const std::string& directory, std::string_view part,
                     std::string& entry) {
  entry = findEntry(system, directory, part);
  if (!entry.empty()) return {};
  if (beginsWithDot(part)) return {NameRule::DotPart};
  entry = part;
  return {};
}

/// Walks path through one part: "." stays, ".." goes up but never above
/// root, any other part goes down into its matching entry.
NameFault stepInto(System& system, std::string& path, std::string_view root,
                   std::string_view part) {
  if (part.empty() || part == ".") return {};
  if (part == "..") {
    if (path.size() <= root.size()) return {NameRule::AboveRoot};
    path.resize(std::max(path.rfind('/'), root.size()));
    return {};
  }
  std::string entry;
  NameFault fault = matchEntry(system, path, part, entry);
  if (fault.rule == NameRule::None) path = joinPath(path, entry);
  return fault;
}

/// The host path that the first count parts of name lead to.
NameFault walkParts(System& system, const NameParts& name, std::size_t count,
                    std::string& path) {
  bool fromWorkingDirectory = !name.fromRoot && name.drive == system.currentDrive();
  path = fromWorkingDirectory ? system.workingDirectory() : name.root;
  for (std::size_t i = 0; i < count; ++i) {
    NameFault fault = stepInto(system, path, name.root, name.parts[i]);
    if (fault.rule != NameRule::None) return fault;
  }
  return {};
}

NameFault checkPathLength(System& system, const std::string& path) {
  return path.size() > system.pathMax() ? NameFault{NameRule::PathTooLong} : NameFault{};
}

/// Completes the upper-cased name up to its directory parts, or all of it
/// when not pattern; the last part of a pattern is checked, not walked.
NameFault completeParts(System& system, const NameParts& parts, bool pattern,
                        std::string& path) {
  std::size_t walked = parts.parts.size() - (pattern ? 1 : 0);
  for (std::size_t i = 0; i < parts.parts.size(); ++i) {
    NameFault fault = checkPart(system, parts.parts[i], pattern && i == walked);
    if (fault.rule != NameRule::None) return fault;
  }
  NameFault fault = walkParts(system, parts, walked, path);
  if (fault.rule != NameRule::None) return fault;
  return checkPathLength(system, pattern ? joinPath(path, parts.parts.back()) : path);
}

void failOnFault(const NameFault& fault, Step step) {
  if (fault.rule != NameRule::None) fail(ErrorCode::BadFileName, step);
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

/// A regular file that is not marked hidden or system.
bool isFindableFile(System& system, const std::string& path) {
  FileInfo info;
  return system.statPath(path, &info) == 0 && info.regular && !info.hidden;
}

/// The first entry of directory in byte order that matches pattern and is a
/// regular file; empty when there is none. An entry that begins with a dot
/// matches only a pattern that begins with one.
Text firstRegularMatch(System& system, const std::string& directory, std::string_view pattern) {
  std::vector<std::string> names;
  if (system.listDirectory(directory, &names) != 0) return {};
  std::sort(names.begin(), names.end());
  for (const std::string& entry : names) {
    if (beginsWithDot(entry) == beginsWithDot(pattern) && matchesPattern(entry, pattern) &&
        isFindableFile(system, joinPath(directory, entry))) {
      return entry;
    }
  }
  return {};
}

}  // namespace

NameFault brokenNameRule(System& system, std::string_view name, bool pattern) {
  std::string upper = upperCase(name);
  try {
    NameParts parts = splitName(system, upper, {Subject::None, Action::None});
    std::string path;
    return completeParts(system, parts, pattern, path);
  } catch (const RunError&) {
    return {};  // a drive the host lacks breaks no name rule
  }
}

std::string_view windowsDeviceOf(std::string_view part) {
  std::string_view base = part.substr(0, part.find('.'));
  base = base.substr(0, base.find_last_not_of(' ') + 1);
  std::string upper = upperCase(base);
  if (upper == "CON" || upper == "CONIN$" || upper == "CONOUT$") return "the console";
  if (upper == "PRN") return "the printer";
  if (upper == "AUX") return "the first serial port";
  if (upper == "NUL") return NullDevice;
  bool numbered = upper.size() == 4 && upper[3] >= '1' && upper[3] <= '9';
  if (numbered && upper.starts_with("COM")) return "a serial port";
  if (numbered && upper.starts_with("LPT")) return "a printer port";
  return {};
}

std::string completeName(System& system, std::string_view name, Step step) {
  std::string upper = upperCase(name);
  NameParts parts = splitName(system, upper, step);
  std::string path;
  failOnFault(completeParts(system, parts, false, path), step);
  return path;
}

Text findFile(System& system, std::string_view name, Step step) {
  std::string upper = upperCase(name);
  NameParts parts = splitName(system, upper, step);
  std::string directory;
  failOnFault(completeParts(system, parts, true, directory), step);
  std::string_view pattern = parts.parts.back();
  return firstRegularMatch(system, directory, pattern.empty() ? "*" : pattern);
}

}  // namespace tavrik
