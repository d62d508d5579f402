// Names: completing a name as the program is given it (upper-cased, "\" or
// "/" between parts, an optional drive "C:") into a path of the host, and
// finding files by name or pattern.
#pragma once

#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/system.h"
#include "base/text.h"

namespace tavrik {

/// Completes name into a host path: a drive letter stands for the host's root
/// of that drive, a name that does not begin with "\" or "/" is taken from
/// the working directory (of the current drive), "." and ".."
/// are resolved, and each part is matched to the directory's entries
/// ignoring the case of a to z (an entry equal byte for byte wins, otherwise
/// the smallest in byte order; a part that matches nothing stays upper-cased).
/// The name rules give code 64, a drive the host lacks code 68, "*" and "?"
/// code 64.
/// An empty name is the caller's to refuse.
std::string completeName(System& system, std::string_view name, Step step);

/// The name, as its directory holds it, of the first regular file (in byte
/// order) that matches name ("*" and "?" allowed in the last part, case of a
/// to z ignored); empty when nothing matches or the directory cannot be read.
/// Only the name rules can fail.
Text findFile(System& system, std::string_view name, Step step);

}  // namespace tavrik
