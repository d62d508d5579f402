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

/// What the configuration file said about one path key, for the diagnostic
/// that follows an error report.
struct PathKeyNote {
  bool given = false;  ///< a line KEY=... stood in the file
  Text nearMiss;       ///< the last line that looks meant for the key but is not KEY=value,
                       ///< without its trailing blanks and tabs
};

/// What the file said about the three path keys, and whether it holds LF
/// bytes but no CR, so that it was read as one line.
struct ConfigurationNotes {
  PathKeyNote logPath;
  PathKeyNote outputAsciiPath;
  PathKeyNote outputAnsiPath;
  bool lineFeedsWithoutCarriageReturn = false;
};

/// Applies one line of the configuration file to settings.
void applyConfigurationLine(std::string_view line, RunSettings& settings);

/// Notes what one line says about the path keys.
void noteConfigurationLine(std::string_view line, ConfigurationNotes& notes);

/// Reads the open configuration file under channel to its end into settings,
/// and into notes when they are given.
void readConfiguration(LineFiles& files, int channel, RunSettings& settings,
                       ConfigurationNotes* notes = nullptr);

/// True when text holds an LF byte but no CR: the mark of a file written
/// with LF line ends, which reads as one line.
bool holdsLineFeedsWithoutCarriageReturn(std::string_view text);

}  // namespace tavrik
