// Diagnostics for people: the one line after an error report or the
// missing-configuration message that names the file, the key and what to do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/configuration.h"
#include "base/errors/errors.h"

namespace tavrik {

class System;

/// What the run knew when it failed.
struct FailureContext {
  std::string_view configFileName;  ///< upper-cased, as it was looked for
  const RunSettings& settings;
  const ConfigurationNotes& notes;
};

/// The cause of error in words, without the leading "tavrik: ".
std::string explainFailure(System& system, const RunError& error, const FailureContext& context);

/// Where the missing configuration file was looked for, or that a name
/// beginning with "-" is no option, without "tavrik: ".
std::string explainMissingConfiguration(System& system, std::string_view configFileName);

/// The unknown-option note for the words after the first of a configuration
/// name that look like options (-x, --word, --word=value), or the empty text;
/// without "tavrik: ".
std::string explainOptionsIn(std::string_view configFileName);

/// The note after the help text: where the keys, the log lines and the
/// reports are described; without "tavrik: ".
std::string explainManual(std::string_view manual);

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
