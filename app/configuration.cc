#include "app/configuration.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/files/line_decoder.h"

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

/// The edits (a byte put in, left out, changed, or two neighbours swapped)
/// that turn a into b; the count stops rising at limit + 1.
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit) {
  if (std::max(a.size(), b.size()) - std::min(a.size(), b.size()) > limit) return limit + 1;
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return std::min(d[a.size()][b.size()], limit + 1);
}

/// The key that key, a line's text before its "=", looks meant for: one
/// that it equals but for blanks and tabs around it, or that it is at most
/// two edits from. Text that begins with anything but a letter (a comment,
/// a heading) is meant for none.
std::string_view keyMeantBy(std::string_view key) {
  std::string_view bare = trimBlanksAndTabs(key);
  if (bare.empty() || bare.front() < 'A' || bare.front() > 'Z') return {};
  std::string_view meant;
  std::size_t best = 3;
  for (const ConfigurationKey& candidate : ConfigurationKeys) {
    std::size_t distance = editDistance(bare, candidate.name, 2);
    if (distance < best) meant = candidate.name, best = distance;
  }
  return meant;
}

/// True when an upper-cased switch value that switches off looks written to
/// switch on: a word for on, or one of the values that do with an edit or
/// with more after a blank, a tab or a comment mark.
bool looksMeantOn(std::string_view value) {
  std::string_view word = value.substr(0, value.find_first_of(" \t;#"));
  if (switchedOn(word)) return true;
  for (std::string_view on : {"1", "-1", "+", "ON", "ENABLE", "ENABLED", "OK", "SET", "YEAH", "YEP",
                              "YUP", "JA", "OUI", "SI"}) {
    if (word == on) return true;
  }
  return (word.size() >= 2 && editDistance(word, "YES", 1) == 1) ||
         (word.size() >= 3 && editDistance(word, "TRUE", 1) == 1);
}

/// Keeps a remark about one line, up to a number that a person reads through.
void addRemark(ConfigurationNotes& notes, ConfigurationRemark remark) {
  constexpr std::size_t MostLineRemarks = 50;
  auto aboutLines = std::count_if(notes.remarks.begin(), notes.remarks.end(), [](const auto& r) {
    return r.kind != ConfigurationRemark::Kind::RepeatedKey;
  });
  if (static_cast<std::size_t>(aboutLines) < MostLineRemarks) {
    notes.remarks.push_back(std::move(remark));
  } else {
    ++notes.remarksLeftOut;
  }
}

/// Adds a remark for a key given again, or counts one more line in it.
void noteRepeat(std::vector<ConfigurationRemark>& remarks, std::string_view key,
                std::string_view value) {
  for (ConfigurationRemark& remark : remarks) {
    if (remark.kind == ConfigurationRemark::Kind::RepeatedKey && remark.key == key) {
      remark.value = value;
      ++remark.lines;
      return;
    }
  }
  remarks.push_back({ConfigurationRemark::Kind::RepeatedKey, Text(key), {}, Text(value), 2});
}

/// The remarks that one line with an "=" earns.
void noteUnmeant(std::string_view key, std::string_view value, ConfigurationNotes& notes) {
  using Kind = ConfigurationRemark::Kind;
  const ConfigurationKey* known = configurationKey(key);
  if (known == nullptr) {
    std::string_view meant = keyMeantBy(key);
    if (!meant.empty()) addRemark(notes, {Kind::MisspeltKey, Text(key), meant, Text(value)});
    return;
  }
  unsigned bit = 1u << (known - ConfigurationKeys.data());
  if ((notes.keysGiven & bit) != 0) noteRepeat(notes.remarks, key, value);
  notes.keysGiven |= bit;
  bool leading = !value.empty() && (value.front() == ' ' || value.front() == '\t') &&
                 !trimBlanksAndTabs(value).empty();
  if (leading) {
    addRemark(notes, {Kind::LeadingBlanks, Text(key), {}, Text(value)});
  } else if (isSwitchKey(key) && trimBlanksAndTabs(value).empty()) {
    addRemark(notes, {Kind::EmptySwitch, Text(key), {}, Text(value)});
  } else if (isSwitchKey(key) && !switchedOn(value) && looksMeantOn(trimBlanksAndTabs(value))) {
    addRemark(notes, {Kind::SwitchMeantOn, Text(key), {}, Text(value)});
  }
}

}  // namespace

const ConfigurationKey* configurationKey(std::string_view name) {
  for (const ConfigurationKey& key : ConfigurationKeys) {
    if (textEquals(name, key.name)) return &key;
  }
  return nullptr;
}

bool isSwitchKey(std::string_view key) {
  const ConfigurationKey* known = configurationKey(key);
  return known != nullptr && known->flag != nullptr;
}

void applyConfigurationLine(std::string_view rawLine, RunSettings& settings) {
  Text line = upperCase(rawLine);
  std::size_t equals = findText(line, "=");
  if (equals == 0) return;
  std::string_view key = leftPart(line, equals - 1);
  std::string_view value = trimTrailingBlanks(middlePart(line, equals + 1, line.size()));
  // A path keeps the case it was written in: the file of that exact name comes first.
  std::string_view path = std::string_view(rawLine).substr(equals, value.size());
  const ConfigurationKey* known = configurationKey(key);
  if (known == nullptr) return;
  if (known->path != nullptr) {
    settings.*known->path = path;
  } else {
    settings.*known->flag = switchedOn(value);
  }
}

void noteConfigurationLine(std::string_view rawLine, ConfigurationNotes& notes) {
  Text line = upperCase(rawLine);
  std::size_t equals = findText(line, "=");
  std::string_view key = equals == 0 ? std::string_view(line) : leftPart(line, equals - 1);
  std::string_view bare = trimBlanksAndTabs(key);
  if (equals != 0) {
    noteUnmeant(key, trimTrailingBlanks(middlePart(line, equals + 1, line.size())), notes);
  }
  for (const ConfigurationKey& pathKey : ConfigurationKeys) {
    if (pathKey.note == nullptr) continue;
    PathKeyNote& note = notes.*pathKey.note;
    if (equals != 0 && key == pathKey.name) {
      note.given = true;
    } else if (bare == pathKey.name || (equals == 0 && startsWithWord(bare, pathKey.name))) {
      // Blanks and tabs before the key stay: they are what keeps the line from counting.
      note.nearMiss = std::string_view(line).substr(0, line.find_last_not_of(" \t") + 1);
    }
  }
}

void readConfiguration(LineDecoder& lines, RunSettings& settings, ConfigurationNotes* notes) {
  for (DecodedLine line; lines.next(line);) {
    applyConfigurationLine(line.text, settings);
    if (notes != nullptr) noteConfigurationLine(line.text, *notes);
  }
}

}  // namespace tavrik
