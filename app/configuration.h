// The configuration file: lines of a key, "=" and a value.
#pragma once

#include <string_view>

#include "base/line_files.h"
#include "base/text.h"

namespace tavrik {

/// The settings of one run; written once from the configuration file.
struct RunSettings {
  Text logPath;
  Text outputAsciiPath;
  Text outputAnsiPath;
  bool calcTopCps = true;
  bool calcTopEff = true;
  bool useAlias = false;
};

/// Applies one line of the configuration file to settings.
void applyConfigurationLine(std::string_view line, RunSettings& settings);

/// Reads the open configuration file under channel to its end into settings.
void readConfiguration(LineFiles& files, int channel, RunSettings& settings);

}  // namespace tavrik
