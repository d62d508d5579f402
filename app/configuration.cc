#include "app/configuration.h"

#include <utility>

namespace tavrik {
namespace {

bool switchedOn(std::string_view value) {
  return textEquals(value, "TRUE") || textEquals(value, "Y") || textEquals(value, "YES") ||
         textEquals(value, "T");
}

std::string_view trimBlanksAndTabs(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

/// True when text begins with word and a blank, a tab or a colon follows it.
bool startsWithWord(std::string_view text, std::string_view word) {
  return text.size() > word.size() && text.starts_with(word) &&
         std::string_view(" \t:").find(text[word.size()]) != std::string_view::npos;
}

}  // namespace

void applyConfigurationLine(std::string_view rawLine, RunSettings& settings) {
  Text line = upperCase(rawLine);
  std::size_t equals = findText(line, "=");
  if (equals == 0) return;
  std::string_view key = leftPart(line, equals - 1);
  std::string_view value = trimTrailingBlanks(middlePart(line, equals + 1, line.size()));
  if (textEquals(key, "LOGPATH")) {
    settings.logPath = value;
  } else if (textEquals(key, "OUTPUTASCII")) {
    settings.outputAsciiPath = value;
  } else if (textEquals(key, "OUTPUTANSI")) {
    settings.outputAnsiPath = value;
  } else if (textEquals(key, "CALCTOPCPS")) {
    settings.calcTopCps = switchedOn(value);
  } else if (textEquals(key, "CALCTOPEFF")) {
    settings.calcTopEff = switchedOn(value);
  } else if (textEquals(key, "USEALIAS")) {
    settings.useAlias = switchedOn(value);
  }
}

void noteConfigurationLine(std::string_view rawLine, ConfigurationNotes& notes) {
  Text line = upperCase(rawLine);
  std::size_t equals = findText(line, "=");
  std::string_view key = equals == 0 ? std::string_view(line) : leftPart(line, equals - 1);
  std::string_view bare = trimBlanksAndTabs(key);
  for (auto [name, note] : {std::pair{"LOGPATH", &notes.logPath},
                            std::pair{"OUTPUTASCII", &notes.outputAsciiPath},
                            std::pair{"OUTPUTANSI", &notes.outputAnsiPath}}) {
    if (equals != 0 && key == name) {
      note->given = true;
    } else if (bare == name || (equals == 0 && startsWithWord(bare, name))) {
      // Blanks and tabs before the key stay: they are what keeps the line from counting.
      note->nearMiss = std::string_view(line).substr(0, line.find_last_not_of(" \t") + 1);
    }
  }
}

void readConfiguration(LineFiles& files, int channel, RunSettings& settings,
                       ConfigurationNotes* notes) {
  bool firstLine = true;
  while (!files.atEnd(channel)) {
    std::string_view line = files.readLine(channel);
    applyConfigurationLine(line, settings);
    if (notes == nullptr) continue;
    noteConfigurationLine(line, *notes);
    // A file with LF line ends comes out as one line; its end is then the end of the file.
    if (firstLine && holdsLineFeedsWithoutCarriageReturn(line) && files.atEnd(channel)) {
      notes->lineFeedsWithoutCarriageReturn = true;
    }
    firstLine = false;
  }
}

bool holdsLineFeedsWithoutCarriageReturn(std::string_view text) {
  return text.find('\n') != std::string_view::npos && text.find('\r') == std::string_view::npos;
}

}  // namespace tavrik
