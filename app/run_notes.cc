/*
 * Builds the sentences that tell a user why a run counted nothing or did less than expected. The
 * functions only return text and keep no state between calls; an empty text from explainUtf16
 * means there is nothing to say. Keys, values and file names go through visibleText before they
 * join a sentence. explainNoTransfers adds advice from feedingOf when the log's first bytes show a
 * compressed format, and explainRemarks turns each remark into a line through explainRemark.
 */
#include "app/run_notes.h"

#include <algorithm>

#include "base/console/visible_text.h"
#include "base/text/text.h"

namespace tavrik {

std::string explainUnnamedTransfers(long count) {
  std::string transfers = count == 1 ? "1 counted transfer" : std::to_string(count) +
                                                                   " counted transfers";
  return transfers + " had no caller name; a caller line holds two blanks, \"User:\", one blank, "
                     "the name, \" at \", the line speed and \" baud\" (the first blank may end "
                     "the 12-byte prefix), as in \"12:00:00 AB  User: JOHN DOE at 14400 baud\"";
}

namespace {

/// A compression format that a log may come in, known by its first bytes.
struct Compression {
  std::string_view magic;
  std::string_view format;
  std::string_view reader;  ///< the command that writes the data out again
};

// The xz magic ends in a NUL, at which a string_view made from the bare literal would stop after 5
// bytes, so its length of 6 is given. Its literal is split because \xFD would otherwise take the 7
// as another hex digit.
constexpr Compression Compressions[] = {
    {"\x1F\x8B", "gzip", "zcat"},
    {"BZh", "bzip2", "bzcat"},
    {std::string_view("\xFD" "7zXZ\0", 6), "xz", "xzcat"},
    {"\x28\xB5\x2F\xFD", "zstd", "zstdcat"},
};

/// A name as a POSIX shell takes it as one word; control bytes made visible.
std::string shellWord(std::string_view name) {
  constexpr std::string_view Plain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-/+:,@%=";
  // An empty name must not pass as plain: unquoted it would vanish from the command, so it goes on
  // and becomes ''.
  if (!name.empty() && name.find_first_not_of(Plain) == std::string_view::npos) {
    return std::string(name);
  }
  std::string word = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped quote
  // and opens it again: it's becomes 'it'\''s'.
  for (char c : name) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return visibleText(word + "'");
}

/// How to give a compressed log to tavrik.
std::string feedingOf(const Compression& compression, const UncountedLog& log) {
  std::string how = "; it is compressed with " + std::string(compression.format);
  // Without a host name for piped input there is nothing to set LOGPATH to, so the advice is to
  // decompress to a file.
  if (log.standardInput.empty()) {
    return how + ": decompress it and give LOGPATH the file that comes out";
  }
  std::string config = shellWord(log.configFileName);
  // If the log already came through the pipe, its path is only the host's name for that input, so
  // FILE stands in for the real name.
  std::string file = log.logPath == log.standardInput ? "FILE" : shellWord(log.logPath);
  return how + ": give it through a pipe, as in " + std::string(compression.reader) + " " + file +
         " | tavrik " + config + ", with LOGPATH=" + std::string(log.standardInput) + " in " +
         config;
}

}  // namespace

std::string explainNoTransfers(const UncountedLog& log) {
  std::string note = "no transfer counted in the " + std::to_string(log.linesRead) +
                     (log.linesRead == 1 ? " line" : " lines") + " read from " +
                     visibleText(upperCase(log.logPath));
  // Tested before the line count, so that a compressed log gets its advice even when no line was
  // read from it.
  for (const Compression& compression : Compressions) {
    if (log.leadingBytes.starts_with(compression.magic)) return note + feedingOf(compression, log);
  }
  if (log.linesRead == 0) return note;
  return note + "; a transfer is counted from a line such as \"12:00:09 AB Downloads 350 "
                "kilobytes, 1650 cps\"";
}

std::string explainUtf16(std::string_view fileName, std::string_view leadingBytes) {
  // substr shortens itself for a file of fewer than two bytes, which then matches neither mark, so
  // mark[0] below always exists.
  std::string_view mark = leadingBytes.substr(0, 2);
  if (mark != "\xFF\xFE" && mark != "\xFE\xFF") return {};
  return visibleText(upperCase(fileName)) + " begins with " + (mark[0] == '\xFF' ? "FF FE" : "FE FF") +
         ", the byte-order mark of UTF-16, a form that tavrik does not read (each of its "
         "characters takes two bytes); save it as UTF-8 or code page 437 text (an editor's "
         "encoding setting, or iconv -f UTF-16 -t CP437)";
}

/// The blanks and tabs that value begins with, in words: "the blank", "the 2 tabs".
std::string leadingBlanksOf(std::string_view value) {
  std::size_t count = value.find_first_not_of(" \t");
  std::string_view lead = value.substr(0, count);
  // Each flag means that the other character is absent: two tabs give "the 2 tabs", while a blank
  // and a tab clear both flags and give "the 2 blanks and tabs".
  bool blanks = lead.find('\t') == std::string_view::npos;
  bool tabs = lead.find(' ') == std::string_view::npos;
  std::string what = blanks ? "blank" : tabs ? "tab" : "blanks and tab";
  if (count == 1) return "the " + what + " after the = is";
  return "the " + std::to_string(count) + " " + what + "s after the = are";
}

std::string explainRemark(const ConfigurationRemark& remark) {
  std::string key = visibleText(remark.key);
  std::string setting = key + "=" + visibleText(remark.value);
  switch (remark.kind) {
    case ConfigurationRemark::Kind::MisspeltKey: {
      // Quotes show where a key with blanks or tabs in it begins and ends.
      bool blanks = remark.key.find_first_of(" \t") != Text::npos;
      return (blanks ? "\"" + key + "\"" : key) + " is no key; did you mean " +
             std::string(remark.meant) + "? the line is ignored";
    }
    case ConfigurationRemark::Kind::SwitchMeantOn:
      return setting + " switches " + key + " off: only TRUE, T, YES and Y switch it on";
    case ConfigurationRemark::Kind::EmptySwitch:
      return setting + " gives no value, which switches " + key +
             " off: only TRUE, T, YES and Y switch it on";
    case ConfigurationRemark::Kind::LeadingBlanks:
      return setting + ": " + leadingBlanksOf(remark.value) + " kept as part of the value" +
             (isSwitchKey(remark.key) ? ", which switches " + key + " off" : "");
    case ConfigurationRemark::Kind::RepeatedKey:
      return key + " is given on " + std::to_string(remark.lines) +
             " lines; the last one counts: " + setting;
  }
  // Reached only by a kind that no case above names.
  return {};
}

std::vector<std::string> explainRemarks(const ConfigurationNotes& notes) {
  std::vector<std::string> lines;
  for (const ConfigurationRemark& remark : notes.remarks) lines.push_back(explainRemark(remark));
  if (notes.remarksLeftOut > 0) {
    lines.push_back(std::to_string(notes.remarksLeftOut) +
                    " more lines may not do what they look meant to; they are not listed");
  }
  return lines;
}

}  // namespace tavrik
