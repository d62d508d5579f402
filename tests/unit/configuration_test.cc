// Reading the configuration file into the run's settings.
#include "app/configuration.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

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

TEST(Configuration, PathsAreUpperCasedAndTrailingBlanksTrimmed) {
  struct Case {
    std::string_view line;
    std::string_view logPath;
  };
  const Case cases[] = {
      {"logpath=c:\\logs\\host.log", "C:\\LOGS\\HOST.LOG"},
      {"LOGPATH = C:\\X.LOG", ""},  // the key holds a blank and matches nothing
      {"LOGPATH= C:\\A.TXT   ", " C:\\A.TXT"},
      {"LOGPATH=A=B", "A=B"},
      {"LOGPATH=x\t  ", "X\t"},
      {"LOGPATH=", ""},
      {"=LOG", ""},
      {"LOGPATH", ""},
      {"; LOGPATH=commented", ""},
      {"LOGPATH=caf\x82", "CAF\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(settingsFrom({c.line}).logPath, c.logPath) << c.line;
  RunSettings both = settingsFrom({"OUTPUTASCII=a.txt", "outputansi=b.ans"});
  EXPECT_EQ(both.outputAsciiPath, "A.TXT");
  EXPECT_EQ(both.outputAnsiPath, "B.ANS");
}

TEST(Configuration, SwitchesAreOnOnlyForTrueYesYAndT) {
  struct Case {
    std::string_view value;
    bool on;
  };
  const Case cases[] = {
      {"True", true}, {"y", true},  {"YES", true}, {"t", true},     {"yes", true},
      {" Y", false},  {"N", false}, {"No", false}, {"False", false}, {"0", false},
      {"1", false},   {"ON", false}, {"", false},  {"YES ", true},   {"Y\t", false},
  };
  for (const auto& c : cases) {
    std::string value(c.value);
    EXPECT_EQ(settingsFrom({"CALCTOPCPS=" + value}).calcTopCps, c.on) << value;
    EXPECT_EQ(settingsFrom({"CALCTOPEFF=" + value}).calcTopEff, c.on) << value;
    EXPECT_EQ(settingsFrom({"USEALIAS=" + value}).useAlias, c.on) << value;
  }
}

TEST(Configuration, TheLastLineOfAKeyWins) {
  EXPECT_TRUE(settingsFrom({"CALCTOPEFF=N", "CALCTOPEFF=Y"}).calcTopEff);
  EXPECT_FALSE(settingsFrom({"CALCTOPEFF=Y", "CALCTOPEFF=N"}).calcTopEff);
  EXPECT_EQ(settingsFrom({"LOGPATH=a", "LOGPATH=b"}).logPath, "B");
}

TEST(ConfigurationNotes, TellAPathKeyGivenFromOneMeantButMisspelt) {
  struct Case {
    std::string_view line;
    bool given;
    std::string_view nearMiss;
  };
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
    ConfigurationNotes notes;
    noteConfigurationLine(c.line, notes);
    EXPECT_EQ(notes.logPath.given, c.given) << c.line;
    EXPECT_EQ(notes.logPath.nearMiss, c.nearMiss) << c.line;
  }
}

TEST(ConfigurationNotes, LineFeedsWithoutCarriageReturn) {
  EXPECT_TRUE(holdsLineFeedsWithoutCarriageReturn("A=1\nB=2\n"));
  EXPECT_FALSE(holdsLineFeedsWithoutCarriageReturn("A=1"));
  EXPECT_FALSE(holdsLineFeedsWithoutCarriageReturn("A=1\n\rB=2"));
}

}  // namespace
}  // namespace tavrik
