// The notes for people of a run that goes on: a log that gave nothing to
// count, a file that is no text of code page 437, configuration lines that
// did less than they look meant to, transfers without a caller.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/configuration.h"

namespace tavrik {

/// The note at the end of a run whose counted transfers, count of them, had
/// no caller name: what a caller line looks like; without "tavrik: ".
std::string explainUnnamedTransfers(long count);

/// What a run that counted no transfer read.
struct UncountedLog {
  std::string_view logPath;         ///< as the configuration gives it
  std::string_view configFileName;  ///< as the command line gives it
  std::string_view leadingBytes;    ///< the first bytes of the log
  long linesRead = 0;
  std::string_view standardInput;   ///< the host's name for a log given through a pipe, if any
};

/// The note at the end of a run that counted no transfer: how many lines it
/// read, and for a compressed log how to give it; without "tavrik: ".
std::string explainNoTransfers(const UncountedLog& log);

/// The note for a file that begins with a UTF-16 byte-order mark, or the
/// empty text for any other; without "tavrik: ".
std::string explainUtf16(std::string_view fileName, std::string_view leadingBytes);

/// One note for each line of the configuration file that did less than it
/// looks meant to, or that a later line undid; without "tavrik: ".
std::vector<std::string> explainRemarks(const ConfigurationNotes& notes);

}  // namespace tavrik
