// The three paths through the program and its error reports, run as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/harness.h"

namespace tavrik::testing {
namespace {

// Each test builds a throwaway sandbox, runs the program in it and compares console text, exit
// code and created files with what a user would see. The cases follow the run's three ways out:
// help or version (exit 0), no configuration found (exit 1), and a started run that ends normally
// (0) or in an error report (255). Error tests either mask the address and compare the whole text,
// or check the address itself and compare just the end of the output. Reports are looked up under
// upper-cased names, since a new report is created that way.
const std::string HelpText =
    "For more information reffer to the documentation\r\n"
    "Usage: Tavrik <Config File>.<Ext>\r\n"
    "Note: The config file can be modified with any text editor.\r\n"
    "\r\n";

// The wording, slips included, is compared byte for byte, so it must change together with the
// program's text.
const std::string MissingConfiguration =
    "You must either specify a Config File or have Tavrik.cfg in your the current\r\n"
    "directory!\r\n"
    "\r\n";

/// The error report as redirected output shows it: a piece that does not fit
/// on the rest of the 80-column line begins a new line.
std::string errorReport(const std::string& message) {
  // The fixed words after the message take 54 columns, and the leading CR LF takes none. The
  // masked address stands for the four digits, colon and four digits that differ from step to
  // step.
  std::string text = "\r\n" + message + " in line No line number in module TAVRIK   at address ";
  // Subtracting 2 discounts the leading CR LF and adding 9 reserves room for the address. "File
  // not found" gives 14 + 54 + 9 = 77 and stays on one line; "Bad file name or number" gives 23 +
  // 54 + 9 = 86, so its address moves to the next line. The break thus starts with messages of 18
  // characters.
  if (text.size() - 2 + 9 > 80) text += "\r\n";
  return text + "XXXX:XXXX\r\n";
}

class HelpSwitch : public ::testing::TestWithParam<std::vector<std::string>> {};

// No start banner is expected here: the help text comes first, and the closing banner shows that
// the run still ends in the usual way.
TEST_P(HelpSwitch, ShowsHelpAndClosingBanner) {
  Sandbox sandbox;
  RunResult result = runTavrik(sandbox, GetParam());
  EXPECT_EQ(result.output, HelpText + closingBanner());
  EXPECT_EQ(result.exitCode, 0);
}

// Letter case and leading blanks do not matter. A trailing blank does, as the NotASwitch cases
// show.
INSTANTIATE_TEST_SUITE_P(Spellings, HelpSwitch,
                         ::testing::Values(std::vector<std::string>{"-h"},
                                           std::vector<std::string>{"/H"},
                                           std::vector<std::string>{"  -H"},
                                           std::vector<std::string>{"--help"},
                                           std::vector<std::string>{"--HELP"},
                                           std::vector<std::string>{"-?"},
                                           std::vector<std::string>{"/?"}));

// Unlike the other console texts, this line ends in a bare LF and has no banner around it, so the
// comparison must not be built from the banner helpers.
TEST(VersionSwitch, PrintsNameAndVersionOnOneLineAndNothingElse) {
  Sandbox sandbox;
  RunResult result = runTavrik(sandbox, {"--version"});
  EXPECT_EQ(result.output, "Tavrik v1.02a\n");
  EXPECT_EQ(result.exitCode, 0);
}

/// Near spellings of the switches stay configuration names.
class NotASwitch : public ::testing::TestWithParam<std::vector<std::string>> {};

// The sandbox is empty, so an argument taken as a file name must end in the missing configuration
// text with exit code 1. Help or version output would mean that the spelling was accepted as a
// switch.
TEST_P(NotASwitch, NamesAConfigurationFile) {
  Sandbox sandbox;
  RunResult result = runTavrik(sandbox, GetParam());
  EXPECT_EQ(result.output, MissingConfiguration + closingBanner());
  EXPECT_EQ(result.exitCode, 1);
}

// The two-argument rows show that a valid switch stops being one when anything follows it, even
// another valid switch.
INSTANTIATE_TEST_SUITE_P(Spellings, NotASwitch,
                         ::testing::Values(std::vector<std::string>{"-h "},
                                           std::vector<std::string>{"--help", "x"},
                                           std::vector<std::string>{"--version "},
                                           std::vector<std::string>{"-v"},
                                           std::vector<std::string>{"--version", "--help"},
                                           std::vector<std::string>{"-??"}));

// The suite may share its name with the constant above because the macro pastes it into a longer
// class name; inside the body the plain name still means the text.
TEST(MissingConfiguration, NoArgumentAndNoDefaultFileWaitsAndEnds) {
  Sandbox sandbox;
  auto start = std::chrono::steady_clock::now();
  RunResult result = runTavrik(sandbox);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.output, MissingConfiguration + closingBanner());
  EXPECT_EQ(result.exitCode, 1) << "a run that did nothing";
  // At the PC's 18.2 ticks a second, 55 ticks are about 3.02 seconds, so 2900 ms leaves a little
  // room for rounding. There is no upper bound, because a busy machine may take longer.
  EXPECT_GE(waited, std::chrono::milliseconds(2900)) << "the wait of 55 clock ticks";
  EXPECT_FALSE(sandbox.exists("TAVRIK.CFG")) << "nothing is created";
}

TEST(NormalRun, DefaultConfigurationFoundIgnoringCase) {
  Sandbox sandbox;
  // The keys are deliberately written in lower, upper and mixed case, and the program must accept
  // them all.
  sandbox.write("tavrik.cfg", "logpath=host.log\r\nOUTPUTASCII=out.txt\r\nOutputAnsi=out.ans\r\n");
  // A log line that is no caller and no transfer produces no echo, which is why the two banners
  // follow each other directly.
  sandbox.write("host.log", "12:00:00 AB nothing to see here\r\n");
  RunResult result = runTavrik(sandbox);
  EXPECT_EQ(result.output, startBanner() + closingBanner());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(sandbox.exists("OUT.TXT")) << "a new report takes its upper-cased name";
  EXPECT_TRUE(sandbox.exists("OUT.ANS"));
}

TEST(NormalRun, HiddenDirectoriesAreOrdinaryWhereTheyExist) {
  Sandbox sandbox;
  std::filesystem::create_directories(sandbox.path(".config"));
  std::filesystem::create_directories(sandbox.path(".bbs"));
  // One configuration mixes both path separators and names the directory as .BBS although it
  // exists as .bbs. The reports must land in the existing directory, not in a new upper-cased one.
  sandbox.write(".config/tavrik.cfg",
                "LOGPATH=.bbs/board.log\r\nOUTPUTASCII=.bbs\\out.txt\r\nOUTPUTANSI=.BBS/out.ans\r\n");
  sandbox.write(".bbs/board.log", "12:00:00 AB nothing to see here\r\n");
  RunResult result = runTavrik(sandbox, {".config/tavrik.cfg"});
  EXPECT_EQ(result.output, startBanner() + closingBanner());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(sandbox.exists(".bbs/OUT.TXT"));
  EXPECT_TRUE(sandbox.exists(".bbs/OUT.ANS"));
}

TEST(ErrorReport, ReportNamedWithADotThatDoesNotExistIsABadFileName) {
  Sandbox sandbox;
  sandbox.write("run.cfg", "LOGPATH=host.log\r\nOUTPUTASCII=.report\r\nOUTPUTANSI=a.ans\r\n");
  // The log has to exist, even if empty, because it is opened before the reports; without it the
  // run would stop earlier with "File not found".
  sandbox.write("host.log", "");
  RunResult result = runTavrik(sandbox, {"run.cfg"});
  EXPECT_EQ(maskAddress(result.output), startBanner() + errorReport("Bad file name"));
  EXPECT_EQ(result.exitCode, 255);
  // Both spellings are checked, since a new report would normally be created under its upper-cased
  // name.
  EXPECT_FALSE(sandbox.exists(".report"));
  EXPECT_FALSE(sandbox.exists(".REPORT"));
}

TEST(ErrorReport, MissingLogIsFileNotFound) {
  Sandbox sandbox;
  sandbox.write("run.cfg", "LOGPATH=absent.log\r\nOUTPUTASCII=a.txt\r\nOUTPUTANSI=a.ans\r\n");
  RunResult result = runTavrik(sandbox, {"run.cfg"});
  EXPECT_EQ(maskAddress(result.output), startBanner() + errorReport("File not found"));
  EXPECT_EQ(result.exitCode, 255);
  // Both report names are valid here, so a file A.TXT could appear only if the reports were opened
  // before the log.
  EXPECT_FALSE(sandbox.exists("A.TXT")) << "the reports come after the log";
}

TEST(ErrorReport, NoLogPathIsBadFileNameOrNumber) {
  Sandbox sandbox;
  sandbox.write("run.cfg", "OUTPUTASCII=a.txt\r\n");
  RunResult result = runTavrik(sandbox, {"run.cfg"});
  EXPECT_EQ(maskAddress(result.output), startBanner() + errorReport("Bad file name or number"));
  EXPECT_EQ(result.exitCode, 255);
}

// The backslash counts as a separator, so the missing part is the directory. That gives a
// different message from a missing file in an existing directory.
TEST(ErrorReport, MissingDirectoryIsPathNotFound) {
  Sandbox sandbox;
  sandbox.write("run.cfg", "LOGPATH=nowhere\\host.log\r\n");
  RunResult result = runTavrik(sandbox, {"run.cfg"});
  EXPECT_EQ(maskAddress(result.output), startBanner() + errorReport("Path not found"));
  EXPECT_EQ(result.exitCode, 255);
}

// Every failing step has an address of its own, the same in every build.

struct AddressCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  const char* argument;
  // Written to run.cfg for every case, even where the argument names another file and the content
  // plays no part.
  const char* configuration;
  // How many caller and download pairs host.log gets. It decides whether a full device is noticed
  // while writing or not until closing.
  int transfers;
  const char* reportEnd;  // the message and the address
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name
// instead of the raw bytes of the struct.
void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.name; }

class ErrorAddress : public ::testing::TestWithParam<AddressCase> {};

// The output is left unmasked because the address is what is being tested. Only its end is
// compared, so banners and echo before the error do not matter.
TEST_P(ErrorAddress, NamesTheFailingStep) {
  const AddressCase& c = GetParam();
#ifdef _WIN32
  std::string_view configuration = c.configuration;
  if (configuration.find("/dev/") != configuration.npos ||
      configuration.find("/proc/") != configuration.npos) {
    GTEST_SKIP() << "needs /dev/full or /proc, which Windows lacks";
  }
#endif
  Sandbox sandbox;
  sandbox.write("run.cfg", c.configuration);
  std::string log;
  // One pair makes a report small enough to stay buffered, so /dev/full is noticed at the close
  // (0005). With 2000 pairs the text has to go out earlier and a write fails (0004). Changing
  // these counts can move a case from one step to the other.
  for (int i = 0; i < c.transfers; ++i) {
    log += "12:00:00 AB   User: JOHN DOE at 14400 baud\r\n"
           "12:00:09 AB Downloads 350 kilobytes, 1650 cps\r\n";
  }
  sandbox.write("host.log", log);
  RunResult result = runTavrik(sandbox, {c.argument});
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_TRUE(result.output.ends_with(c.reportEnd)) << result.output.substr(result.output.size() - 100);
}

// The part before the colon goes with the file: 0C0F for the configuration, 0106 for the log, 0A5C
// for the plain and 0A51 for the ANSI report. The part after it goes with the step: 0001 find,
// 0002 open, 0003 read, 0004 write, 0005 close. /proc/self/mem serves as a log that opens but
// cannot be read from its start, where nothing is mapped.
INSTANTIATE_TEST_SUITE_P(
    Steps, ErrorAddress,
    ::testing::Values(
        AddressCase{"FindTheConfiguration", "a|b.cfg", "", 0,
                    "Bad file name in line No line number in module TAVRIK   at address "
                    "0C0F:0001\r\n"},
        AddressCase{"OpenTheConfiguration", "r?n.cfg", "", 0, "at address 0C0F:0002\r\n"},
        AddressCase{"OpenTheLog", "run.cfg", "LOGPATH=absent.log\r\n", 0,
                    "File not found in line No line number in module TAVRIK   at address "
                    "0106:0002\r\n"},
        AddressCase{"ReadTheLog", "run.cfg", "LOGPATH=/proc/self/mem\r\nOUTPUTASCII=a.txt\r\nOUTPUTANSI=a.ans\r\n", 0,
                    "Device I/O error in line No line number in module TAVRIK   at address "
                    "0106:0003\r\n"},
        AddressCase{"OpenThePlainReport", "run.cfg",
                    "LOGPATH=host.log\r\nOUTPUTASCII=nowhere/a.txt\r\nOUTPUTANSI=a.ans\r\n", 0,
                    "at address 0A5C:0002\r\n"},
        AddressCase{"OpenTheAnsiReport", "run.cfg",
                    "LOGPATH=host.log\r\nOUTPUTASCII=a.txt\r\nOUTPUTANSI=nowhere/a.ans\r\n", 0,
                    "at address 0A51:0002\r\n"},
        AddressCase{"WriteThePlainReport", "run.cfg",
                    "LOGPATH=host.log\r\nOUTPUTASCII=/dev/full\r\nOUTPUTANSI=a.ans\r\n", 2000,
                    "Disk full in line No line number in module TAVRIK   at address 0A5C:0004\r\n"},
        AddressCase{"CloseThePlainReport", "run.cfg",
                    "LOGPATH=host.log\r\nOUTPUTASCII=/dev/full\r\nOUTPUTANSI=a.ans\r\n", 1,
                    "at address 0A5C:0005\r\n"},
        AddressCase{"WriteTheAnsiReport", "run.cfg",
                    "LOGPATH=host.log\r\nOUTPUTASCII=a.txt\r\nOUTPUTANSI=/dev/full\r\n", 2000,
                    "at address 0A51:0004\r\n"},
        AddressCase{"CloseTheAnsiReport", "run.cfg",
                    "LOGPATH=host.log\r\nOUTPUTASCII=a.txt\r\nOUTPUTANSI=/dev/full\r\n", 1,
                    "at address 0A51:0005\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The start banner proves that the pattern r?n.cfg matched run.cfg in the search; otherwise the
// missing configuration text would appear. The open then takes the pattern literally and fails.
TEST(ErrorReport, WildcardConfigurationIsFoundButCannotBeOpened) {
  Sandbox sandbox;
  sandbox.write("run.cfg", "LOGPATH=host.log\r\n");
  RunResult result = runTavrik(sandbox, {"r?n.cfg"});
  EXPECT_EQ(maskAddress(result.output), startBanner() + errorReport("Bad file name"));
  EXPECT_EQ(result.exitCode, 255);
}

TEST(NormalRun, ClosedStandardDescriptorsNeverLetConsoleTextIntoAReport) {
#ifdef _WIN32
  GTEST_SKIP() << "closes the standard descriptors through a POSIX shell";
#endif
  Sandbox sandbox;
  sandbox.write("tavrik.cfg", "LOGPATH=host.log\r\nOUTPUTASCII=a.txt\r\nOUTPUTANSI=a.ans\r\n");
  std::string log = "12:00:00 AB   User: JOHN DOE at 14400 baud\r\n";
  // Enough echo for the console to write out while the reports are open.
  for (int i = 0; i < 1000; ++i) log += "12:00:09 AB Downloads 350 kilobytes, 1650 cps\r\n";
  sandbox.write("host.log", log);
  // The shell closes descriptors 0, 1 and 2 before the program starts. POSIX hands out the lowest
  // free number, so a report could otherwise be opened as descriptor 1 and receive the console
  // text.
  std::string command = "cd " + sandbox.directory() + " && " TAVRIK_COMMAND " <&- >&- 2>&-";
  // The run must still succeed although there is no console to write to.
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(sandbox.read("A.TXT").find("Processing"), std::string::npos);
  // The title line begins with 32 blanks, so this also catches foreign text placed at the very
  // start of the report, whatever its wording.
  EXPECT_EQ(sandbox.read("A.TXT").substr(0, 32), std::string(32, ' '));
}

}  // namespace
}  // namespace tavrik::testing
