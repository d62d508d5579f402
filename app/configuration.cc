#include "app/configuration.h"

namespace tavrik {
namespace {

bool switchedOn(std::string_view value) {
  return textEquals(value, "TRUE") || textEquals(value, "Y") || textEquals(value, "YES") ||
         textEquals(value, "T");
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

void readConfiguration(LineFiles& files, int channel, RunSettings& settings) {
  while (!files.atEnd(channel)) applyConfigurationLine(files.readLine(channel), settings);
}

}  // namespace tavrik
