// Diagnostics for people: the one line after an error report or the
// missing-configuration message that names the file, the key and what to do.
#pragma once

#include <string>
#include <string_view>

#include "app/configuration.h"
#include "base/errors.h"
#include "base/system.h"

namespace tavrik {

/// What the run knew when it failed.
struct FailureContext {
  std::string_view configFileName;  ///< upper-cased, as it was looked for
  const RunSettings& settings;
  const ConfigurationNotes& notes;
};

/// The cause of error in words, without the leading "tavrik: ".
std::string explainFailure(System& system, const RunError& error, const FailureContext& context);

/// Where the missing configuration file was looked for, without "tavrik: ".
std::string explainMissingConfiguration(System& system, std::string_view configFileName);

/// The line-end note for a file that holds LF bytes but no CR.
std::string explainLineFeeds(std::string_view fileName);

}  // namespace tavrik
