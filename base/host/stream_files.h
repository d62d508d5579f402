// Whether a file is the one a standard stream writes to.
#pragma once

namespace tavrik {

class System;
struct FileInfo;

/// True when a and b are known to be one file. A descriptor whose identity
/// the host cannot tell (device and inode 0, as a pipe on some hosts) is
/// known to be no file at all.
bool isKnownSameFile(const FileInfo& a, const FileInfo& b);

/// True when file is the file of standard output or standard error and that
/// file keeps what is written to it (not a character device such as
/// /dev/null or a terminal): console text would land in it.
bool takesConsoleText(System& system, const FileInfo& file);

}  // namespace tavrik
