// Symbolic links and junctions on Windows, opened as themselves so that the
// walk follows them by its own rule, and the check that an opened file is the
// entry that the walk found.
#pragma once

#include <string>

namespace tavrik {

/// The target of the symbolic link or junction handle as a host path
/// ("C:/BBS/LOG", "//SERVER/SHARE/LOG", or relative "../LOG"); false when the
/// handle is no such link or its target is no path that the walk can take
/// (a mounted volume), which Windows then follows itself.
bool linkTarget(void* handle, std::string* target);

/// True when the disk file handle is name in the directory handle, as the
/// host's final path of each tells; a file of no disk passes.
bool isEntryOf(void* file, void* directory, const std::string& name);

/// The root of an absolute host path ("C:/", "//SERVER/SHARE/", or "/" for
/// the walk's own drive); empty for a relative one.
std::string rootOfWindowsPath(const std::string& path);

}  // namespace tavrik
