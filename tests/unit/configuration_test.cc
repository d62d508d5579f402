// Reading the configuration file into the run's settings.
#include "app/configuration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files/line_decoder.h"
#include "tests/unit/piece_source.h"

namespace tavrik {
namespace {

// Feeds configuration lines to the parser and compares the settings that result, and separately
// the notes taken on lines that look mistaken. settingsFrom and remarksOf each start from a fresh
// object and pass their lines in order, so a later line meets the state left by the earlier ones.
// remarksOf turns the remarks into short strings, so that kind, key and value are compared in one
// step. The last test runs settings and notes together through readConfiguration, starting from
// raw bytes.
RunSettings settingsFrom(std::initializer_list<std::string_view> lines) {
  RunSettings settings;
  for (std::string_view line : lines) applyConfigurationLine(line, settings);
  return settings;
}

TEST(Configuration, DefaultsWithoutAnyLine) {
  RunSettings settings = settingsFrom({});
  EXPECT_EQ(settings.logPath, "");
  EXPECT_EQ(settings.outputAsciiPath, "");
  EXPECT_EQ(settings.outputAnsiPath, "");
  EXPECT_TRUE(settings.calcTopCps);
  EXPECT_TRUE(settings.calcTopEff);
  EXPECT_FALSE(settings.useAlias);
}

// A path keeps the case it was written in, so that the file of that exact
// name is found before a twin that differs only in case.
TEST(Configuration, PathsKeepTheirSpellingAndLoseTrailingBlanks) {
  struct Case {
    std::string_view line;
    std::string_view logPath;
  };
  // The value starts right after the first "=", so "LOGPATH=A=B" gives "A=B". Blanks are cut at
  // the end but not at the start, and the cut stops at a tab: "x\t  " gives "x\t". Lines whose key
  // does not match leave the path at its empty default.
  const Case cases[] = {
      {"logpath=c:\\logs\\host.log", "c:\\logs\\host.log"},
      {"LOGPATH = C:\\X.LOG", ""},  // the key holds a blank and matches nothing
      {"LOGPATH= C:\\A.TXT   ", " C:\\A.TXT"},
      {"LOGPATH=A=B", "A=B"},
      {"LOGPATH=x\t  ", "x\t"},
      {"LOGPATH=", ""},
      {"=LOG", ""},
      {"LOGPATH", ""},
      {"; LOGPATH=commented", ""},
      {"LOGPATH=caf\x82", "caf\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(settingsFrom({c.line}).logPath, c.logPath) << c.line;
  RunSettings both = settingsFrom({"OUTPUTASCII=a.txt", "outputansi=b.ans"});
  EXPECT_EQ(both.outputAsciiPath, "a.txt");
  EXPECT_EQ(both.outputAnsiPath, "b.ans");
}

TEST(Configuration, SwitchesAreOnOnlyForTrueYesYAndT) {
  struct Case {
    std::string_view value;
    bool on;
  };
  // "YES " is on because its trailing blank is cut before the value is compared. " Y" and "Y\t"
  // are off because a leading blank and a trailing tab stay part of the value.
  const Case cases[] = {
      {"True", true}, {"y", true},  {"YES", true}, {"t", true},     {"yes", true},
      {" Y", false},  {"N", false}, {"No", false}, {"False", false}, {"0", false},
      {"1", false},   {"ON", false}, {"", false},  {"YES ", true},   {"Y\t", false},
  };
  for (const auto& c : cases) {
    std::string value(c.value);
    // The two CALCTOP switches start on, so an off case shows that an unknown value switches them
    // off and does not just leave them alone. USEALIAS starts off, so there the on cases carry the
    // proof. The joined string lives until the end of the full expression, which keeps the view of
    // it valid during the call.
    EXPECT_EQ(settingsFrom({"CALCTOPCPS=" + value}).calcTopCps, c.on) << value;
    EXPECT_EQ(settingsFrom({"CALCTOPEFF=" + value}).calcTopEff, c.on) << value;
    EXPECT_EQ(settingsFrom({"USEALIAS=" + value}).useAlias, c.on) << value;
  }
}

TEST(Configuration, TheLastLineOfAKeyWins) {
  // The default is on, so this shows that Y switches back on what N had switched off.
  EXPECT_TRUE(settingsFrom({"CALCTOPEFF=N", "CALCTOPEFF=Y"}).calcTopEff);
  EXPECT_FALSE(settingsFrom({"CALCTOPEFF=Y", "CALCTOPEFF=N"}).calcTopEff);
  EXPECT_EQ(settingsFrom({"LOGPATH=a", "LOGPATH=b"}).logPath, "b");
}

TEST(ConfigurationNotes, TellAPathKeyGivenFromOneMeantButMisspelt) {
  struct Case {
    std::string_view line;
    bool given;
    std::string_view nearMiss;
  };
  // The key counts as given only when it stands directly before the "=", in either case, even with
  // an empty value. Blanks or tabs around the key, or a blank or colon in place of the "=", make a
  // near miss, kept in upper case without its trailing blanks and tabs. A longer word such as
  // LOGPATHS is neither.
  const Case cases[] = {
      {"LOGPATH=a.log", true, ""},
      {"logpath=", true, ""},
      {"LOGPATH =a.log", false, "LOGPATH =A.LOG"},
      {"  LOGPATH=a.log", false, "  LOGPATH=A.LOG"},
      {"\tLogPath\t= a.log \t", false, "\tLOGPATH\t= A.LOG"},
      {"LOGPATH a.log", false, "LOGPATH A.LOG"},
      {"LOGPATH: a.log", false, "LOGPATH: A.LOG"},
      {"LOGPATHS=a.log", false, ""},
      {"LOGPATHNAME a.log", false, ""},
      {"# LOGPATH=a.log", false, ""},
      {"OUTPUTASCII=a.txt", false, ""},
  };
  for (const Case& c : cases) {
    // Fresh notes for each case keep a key given on one line from marking the next one as given.
    ConfigurationNotes notes;
    noteConfigurationLine(c.line, notes);
    EXPECT_EQ(notes.logPath.given, c.given) << c.line;
    EXPECT_EQ(notes.logPath.nearMiss, c.nearMiss) << c.line;
  }
}

/// The remarks of the lines, each as kind letter, key and what follows: "M KEY MEANT" for a
/// misspelt key, "S KEY VALUE" for a switch meant on, "E KEY VALUE" for a switch
/// given no value, "B KEY VALUE" for leading blanks, and
/// "R KEY LINES VALUE" for a repeated key.
std::vector<std::string> remarksOf(std::initializer_list<std::string_view> lines) {
  ConfigurationNotes notes;
  for (std::string_view line : lines) noteConfigurationLine(line, notes);
  std::vector<std::string> shown;
  for (const ConfigurationRemark& r : notes.remarks) {
    using Kind = ConfigurationRemark::Kind;
    switch (r.kind) {
      case Kind::MisspeltKey: shown.push_back("M " + r.key + " " + std::string(r.meant)); break;
      case Kind::SwitchMeantOn: shown.push_back("S " + r.key + " " + r.value); break;
      case Kind::EmptySwitch: shown.push_back("E " + r.key + " " + r.value); break;
      case Kind::LeadingBlanks: shown.push_back("B " + r.key + " " + r.value); break;
      case Kind::RepeatedKey:
        shown.push_back("R " + r.key + " " + std::to_string(r.lines) + " " + r.value);
        break;
    }
  }
  return shown;
}

TEST(ConfigurationNotes, TellAKeyCloseToOneOfTheSix) {
  struct Case {
    std::string_view line;
    std::string_view remark;  // empty for none
  };
  // The key is shown with its own blanks, so "LOGPATH =a.log" has the key "LOGPATH " and two
  // blanks stand before the meant key. Upper-casing comes first: "useailas" is reported as
  // USEAILAS.
  const Case cases[] = {
      {"CALCTOPEF=no", "M CALCTOPEF CALCTOPEFF"},       // a byte left out
      {"CALCTOPEFFF=Y", "M CALCTOPEFFF CALCTOPEFF"},    // one put in
      {"CALCTOPEFG=Y", "M CALCTOPEFG CALCTOPEFF"},      // one changed
      {"useailas=y", "M USEAILAS USEALIAS"},            // two swapped
      {"CALC TOP CPS=y", "M CALC TOP CPS CALCTOPCPS"},  // two edits
      {"LOGPATH =a.log", "M LOGPATH  LOGPATH"},         // blanks around the key
      {"\tOUTPUTANSI=a.ans", "M \tOUTPUTANSI OUTPUTANSI"},
      {"OUTPUT_ASCII=a", "M OUTPUT_ASCII OUTPUTASCII"},
      {"LOGFILE=a.log", ""},                             // three edits from LOGPATH
      {"PATH=a", ""},
      {"; LOGPATH=a.log", ""},                           // a comment
      {"# CALCTOPEF=Y", ""},
      {"[LOGPATH]=x", ""},                               // a heading
      {"LOGPATH", ""},                                   // no "=": no key at all
      {"CALCTOPEF", ""},
      {"", ""},
      {"=Y", ""},
      {"LOGPATH=a.log", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> remarks = remarksOf({c.line});
    if (c.remark.empty()) {
      EXPECT_TRUE(remarks.empty()) << c.line;
    } else {
      // Comparing the whole list also fails the test when a line gets a second remark beside the
      // expected one.
      EXPECT_EQ(remarks, std::vector<std::string>{std::string(c.remark)}) << c.line;
    }
  }
}

TEST(ConfigurationNotes, TellASwitchValueThatLooksMeantToSwitchOn) {
  struct Case {
    std::string_view value;
    bool meantOn;
  };
  // YES and t get no remark because they do switch on; N, OFF and X get none because they do not
  // look like an attempt to. What remains is values that leave the switch off although they
  // resemble an on, such as "1", "TURE" or "Y\t".
  const Case cases[] = {
      {"1", true},      {"on", true},   {"Enabled", true}, {"enable", true}, {"-1", true},
      {"YES ; on", true}, {"Y\t", true}, {"Y\t;x", true}, {"TURE", true},  {"ye", true},
      {"yess", true},   {"true.", true}, {"N", false},     {"No", false},    {"0", false},
      {"False", false}, {"OFF", false}, {"YES", false},   {"t", false},
      {"X", false},     {"DISABLED", false},
  };
  for (const Case& c : cases) {
    for (std::string key : {"CALCTOPCPS", "CALCTOPEFF", "USEALIAS"}) {
      std::string line = key + "=" + std::string(c.value);
      std::vector<std::string> expected;
      if (c.meantOn) expected.push_back("S " + key + " " + upperCase(trimTrailingBlanks(c.value)));
      EXPECT_EQ(remarksOf({line}), expected) << line;
    }
  }
  EXPECT_TRUE(remarksOf({"LOGPATH=1"}).empty()) << "a path is no switch";
}

TEST(ConfigurationNotes, TellASwitchGivenNoValue) {
  // Trailing blanks are cut from the value shown but a tab stays, so "= \t " leaves " \t" after
  // the blank that follows the key. A misspelt key without a value gets only the remark on its
  // spelling.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"CALCTOPEFF=", "E CALCTOPEFF "},
      {"calctopcps=   ", "E CALCTOPCPS "},
      {"USEALIAS=\t", "E USEALIAS \t"},
      {"USEALIAS= \t ", "E USEALIAS  \t"},
      {"CALCTOPEFF=N", ""},
      {"LOGPATH=", ""},  // a path left empty is told when it is opened
      {"CALCTOPEF=", "M CALCTOPEF CALCTOPEFF"},
  };
  for (const auto& [line, remark] : cases) {
    std::vector<std::string> expected;
    if (!remark.empty()) expected.emplace_back(remark);
    EXPECT_EQ(remarksOf({line}), expected) << line;
  }
}

TEST(ConfigurationNotes, TellLeadingBlanksAndRepeatedKeys) {
  // One of the two blanks comes from remarksOf, the other is the leading blank of the value
  // itself.
  EXPECT_EQ(remarksOf({"LOGPATH= host.log"}), std::vector<std::string>{"B LOGPATH  HOST.LOG"});
  // A leading blank keeps this Y from switching on, yet the line is told as leading blanks and not
  // also as a switch meant on.
  EXPECT_EQ(remarksOf({"CALCTOPEFF= Y"}), std::vector<std::string>{"B CALCTOPEFF  Y"});
  EXPECT_EQ(remarksOf({"OUTPUTANSI=\ta.ans"}), std::vector<std::string>{"B OUTPUTANSI \tA.ANS"});
  EXPECT_TRUE(remarksOf({"LOGPATH=   "}).empty()) << "an empty value";
  // The repeats need not be adjacent and make a single remark, which carries the count of lines
  // and the last value.
  EXPECT_EQ(remarksOf({"CALCTOPEFF=N", "LOGPATH=a", "CALCTOPEFF=Y", "calctopeff=n"}),
            std::vector<std::string>{"R CALCTOPEFF 3 N"});
  // The misspelt line is not counted as a repeat, so three lines give a count of 2. The outer
  // parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(remarksOf({"LOGPATH=a", "LOGPATH =b", "LOGPATH=c"}),
            (std::vector<std::string>{"M LOGPATH  LOGPATH", "R LOGPATH 2 C"}));
}

TEST(ConfigurationNotes, KeepAsManyRemarksAsAPersonReadsThrough) {
  ConfigurationNotes notes;
  // Of these 60 equal remarks 50 are kept and 10 only counted. The repeated LOGPATH is still added
  // after that, which makes 51.
  for (int i = 0; i < 60; ++i) noteConfigurationLine("CALCTOPEF=Y", notes);
  noteConfigurationLine("LOGPATH=a", notes);
  noteConfigurationLine("LOGPATH=b", notes);
  ASSERT_EQ(notes.remarks.size(), 51u);
  EXPECT_EQ(notes.remarks.back().kind, ConfigurationRemark::Kind::RepeatedKey);
  EXPECT_EQ(notes.remarksLeftOut, 10u);
}

TEST(Configuration, EveryMixOfLineEndsReadsAsTheCrLfFile) {
  // The last file ends one line with a lone CR and another with LF before CR, and has no line end
  // at all after its final line. The REM lines hold no "=", so they must set nothing and draw no
  // remark.
  const char* const files[] = {
      "LOGPATH=a.log\r\nUSEALIAS=YES\r\n",
      "LOGPATH=a.log\nUSEALIAS=YES\n",
      "LOGPATH=a.log\r\nUSEALIAS=YES\n",
      "REM\r\nLOGPATH=a.log\nUSEALIAS=YES\r\n",
      "REM\rLOGPATH=a.log\n\rUSEALIAS=YES",
  };
  for (const char* bytes : files) {
    testing::PieceSource source(bytes);
    LineDecoder lines(source);
    RunSettings settings;
    ConfigurationNotes notes;
    readConfiguration(lines, settings, &notes);
    // A CR left at the end of the line would show up in this path, and a stray line end before
    // USEALIAS would keep that key from matching.
    EXPECT_EQ(settings.logPath, "a.log") << bytes;
    EXPECT_TRUE(settings.useAlias) << bytes;
    EXPECT_TRUE(notes.remarks.empty()) << bytes;
  }
}

}  // namespace
}  // namespace tavrik
