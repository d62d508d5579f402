// Diagnostics for people: the one line after an error report or the
// missing-configuration message that names the file, the key and what to do.
// The notes of a run that goes on are in app/run_notes.h.
#pragma once

#include <string>
#include <string_view>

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
}  // namespace tavrik
