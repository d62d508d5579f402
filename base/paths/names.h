// Names: completing a name as the program is given it (upper-cased, "\" or
// "/" between parts, an optional drive "C:") into a path of the host, and
// finding files by name or pattern.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/errors/errors.h"
#include "base/host/system.h"
#include "base/paths/path_walk.h"
#include "base/text/text.h"

namespace tavrik {

/// Bytes that no name part may hold, besides those below 0x20.
inline constexpr std::string_view ForbiddenNameBytes = "\"+,:;<=>[]|";

/// The name rules: each is a way a name is refused with code 64.
enum class NameRule {
  None,
  ControlByte,    ///< a part holds a byte below 0x20
  ForbiddenByte,  ///< a part holds one of ForbiddenNameBytes
  Wildcard,       ///< a name to open holds "*" or "?"
  PartTooLong,    ///< a part is longer than the host takes
  DotPart,        ///< a part that begins with a dot names nothing that exists
  AboveRoot,      ///< ".." goes above the root
  PathTooLong,    ///< the completed path is longer than the host takes
};

/// The first rule that a name breaks, and the byte that breaks it.
struct NameFault {
  NameRule rule = NameRule::None;
  char byte = 0;  ///< for ControlByte, ForbiddenByte and Wildcard
};

/// The rule that completeName (or findFile, when pattern) refuses name by;
/// None when it takes the name or fails for another cause, such as a drive
/// the host lacks.
NameFault brokenNameRule(System& system, std::string_view name, bool pattern = false);

/// Completes name, as it was given, into a host path: a drive letter stands
/// for the host's root of that drive, a name that does not begin with "\" or
/// "/" is walked from the working directory itself (of the current drive) and
/// named after it as the host names it, "." and
/// ".." are resolved, and each part is matched to the directory's entries:
/// an entry equal byte for byte wins, otherwise one that equals it ignoring
/// the case of a to z (the smallest in byte order; where several do, one that
/// someone other than the user or the directory's owner made is never
/// taken); a part that matches nothing is upper-cased. Symbolic links are
/// followed as PathWalk follows them. The name rules give code 64, a drive
/// the host lacks code 68, "*" and "?" code 64. An empty name is the caller's to refuse.
std::string completeName(System& system, std::string_view name, Step step);

/// As completeName, but the walk is kept: its last directory open, its last part matched.
std::unique_ptr<PathWalk> walkName(System& system, std::string_view name, Step step);

/// The directory of a host path; a drive's root keeps its slash ("D:/").
std::string parentOf(const std::string& path);

/// Describes the file at a host path, following the links that a walk follows;
/// false when there is none or it cannot be reached.
bool describeHostPath(System& system, const std::string& path, FileInfo* info);

/// The name, as its directory holds it, of the first regular file (in byte
/// order) that matches name ("*" and "?" allowed in the last part, case of a
/// to z ignored); empty when nothing matches or the directory cannot be read.
/// Only the name rules can fail.
Text findFile(System& system, std::string_view name, Step step);

}  // namespace tavrik
