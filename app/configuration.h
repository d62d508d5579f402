// The configuration file: lines of a key, "=" and a value.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "base/errors/errors.h"
#include "base/text/text.h"

namespace tavrik {

class LineDecoder;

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

/// A line that does less than it looks meant to, or that a later line undoes.
struct ConfigurationRemark {
  enum class Kind {
    MisspeltKey,    ///< key is none of the six but close to meant; the line is ignored
    SwitchMeantOn,  ///< value switches key off but looks meant to switch it on
    EmptySwitch,    ///< a switch given no value, or blanks and tabs alone, which switch it off
    LeadingBlanks,  ///< value begins with blanks or tabs, which stay part of it
    RepeatedKey,    ///< key stands on lines lines; value is that of the last
  };
  Kind kind;
  Text key;                ///< upper-cased, as the line gives it
  std::string_view meant;  ///< one of the six keys
  Text value;              ///< upper-cased, trailing blanks removed
  int lines = 1;
};

/// What the file said about the three path keys and what it did that may not
/// have been meant.
struct ConfigurationNotes {
  PathKeyNote logPath;
  PathKeyNote outputAsciiPath;
  PathKeyNote outputAnsiPath;
  std::vector<ConfigurationRemark> remarks;  ///< in the order of the lines
  std::size_t remarksLeftOut = 0;            ///< lines past the most remarks kept
  unsigned keysGiven = 0;                    ///< a bit for each key that a line set
};

/// One key of the configuration file and the setting it fills: a path or a
/// switch. A path key names a file; the notes say what the file said of it.
struct ConfigurationKey {
  std::string_view name;
  Text RunSettings::*path = nullptr;
  bool RunSettings::*flag = nullptr;
  PathKeyNote ConfigurationNotes::*note = nullptr;
  Subject file = Subject::None;  ///< the file that a path key names
  std::string_view what;         ///< that file in words
};

/// The six keys, in the order of the settings.
inline constexpr std::array<ConfigurationKey, 6> ConfigurationKeys = {{
    {"LOGPATH", &RunSettings::logPath, nullptr, &ConfigurationNotes::logPath, Subject::Log, "log"},
    {"OUTPUTASCII", &RunSettings::outputAsciiPath, nullptr, &ConfigurationNotes::outputAsciiPath,
     Subject::PlainReport, "plain report"},
    {"OUTPUTANSI", &RunSettings::outputAnsiPath, nullptr, &ConfigurationNotes::outputAnsiPath,
     Subject::AnsiReport, "ANSI report"},
    {"CALCTOPCPS", nullptr, &RunSettings::calcTopCps, nullptr, Subject::None, {}},
    {"CALCTOPEFF", nullptr, &RunSettings::calcTopEff, nullptr, Subject::None, {}},
    {"USEALIAS", nullptr, &RunSettings::useAlias, nullptr, Subject::None, {}},
}};

/// The key of that name, or none.
const ConfigurationKey* configurationKey(std::string_view name);

/// True for the three keys that take a switch value.
bool isSwitchKey(std::string_view key);

/// Applies one line of the configuration file to settings.
void applyConfigurationLine(std::string_view line, RunSettings& settings);

/// Notes what one line says about the path keys and what it may do unmeant.
void noteConfigurationLine(std::string_view line, ConfigurationNotes& notes);

/// Reads the lines of the configuration file to its end into settings, and
/// into notes when they are given.
void readConfiguration(LineDecoder& lines, RunSettings& settings,
                       ConfigurationNotes* notes = nullptr);

}  // namespace tavrik
