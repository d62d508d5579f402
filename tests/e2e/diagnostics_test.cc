// The line for people on standard error: after every error report it names
// the file, the key and what to do. Standard output keeps its exact bytes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "tests/e2e/harness.h"

namespace tavrik::testing {
namespace {

/// The error report as redirected output shows it, with its address.
std::string errorReport(const std::string& message, const std::string& address) {
  // The leading CR LF ends whatever console line came before. The text is built up to just before
  // the address, because the next step measures this much to see whether the address still fits.
  std::string text = "\r\n" + message + " in line No line number in module TAVRIK   at address ";
  // The leading CR LF is taken off the length and the 9 characters of an address such as 0106:0002
  // are added; past 80 columns the address goes on a line of its own. The fixed words take 54
  // columns, so "File already open" (17) gives 17 + 54 + 9 = 80 and stays on one line, while "Bad
  // file name or number" (23) gives 86 and breaks.
  if (text.size() - 2 + 9 > 80) text += "\r\n";
  return text + address + "\r\n";
}

// Replaces each occurrence from left to right in its own copy of text. from must not be empty: an
// empty one is found again at every step and the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the text just put in, so a replacement that itself holds from is not
  // replaced again.
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// One run: the files laid out beforehand, the argument given, and what both streams must then
// hold. The expectations about exit code and banners are not stored here but derived in the test
// from message and address.
struct NoteCase {
  const char* name;
  std::map<std::string, std::string> files;
  // Passed as a single argument even when it holds a blank, as "my.cfg --log=x" does.
  const char* argument;
  const char* message;  // of the error report; none for a run that ends normally
  // Must not be null, even for a run without an error report, since the test makes a string of it
  // before it looks at message; such cases give "".
  const char* address;
  std::string errors;   // standard error, "{DIR}" standing for the run's directory
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NoteCase. Without it a failure would show the raw bytes of the struct instead of the case's
// name.
void PrintTo(const NoteCase& c, std::ostream* out) { *out << c.name; }

// Carries the parameter and nothing else; the sandbox is made in the test body, so no files pass
// from one case to the next.
class Diagnostic : public ::testing::TestWithParam<NoteCase> {};

// Puts the expected console text together piece by piece, then compares both streams whole, so an
// extra or missing note fails as surely as a wrong one.
TEST_P(Diagnostic, FollowsTheErrorReportOnStandardError) {
  const NoteCase& c = GetParam();
  Sandbox sandbox;
  for (const auto& [name, bytes] : c.files) sandbox.write(name, bytes);
  RunResult result = runTavrik(sandbox, {c.argument});
  // An error at 0C0F:0001 is expected before the start banner is shown. The address is compared
  // whole, because the wildcard case fails at 0C0F:0002 and does expect the banner.
  bool bannerShown = std::string(c.address) != "0C0F:0001";
  std::string expected = bannerShown ? startBanner() : "";
  if (c.message != nullptr) {
    // A run that ends in an error report exits with 255 and shows no closing banner. The cases
    // further down that find no configuration file exit with 1 instead.
    EXPECT_EQ(result.exitCode, 255);
    expected += errorReport(c.message, c.address);
  } else {
    EXPECT_EQ(result.exitCode, 0);
    expected += closingBanner();
  }
  EXPECT_EQ(result.output, expected) << "standard output keeps its bytes";
  // The sandbox directory is known only once the run has been set up, so the table holds "{DIR}"
  // and it is filled in here.
  EXPECT_EQ(result.errors, replaceAll(c.errors, "{DIR}", sandbox.directory()));
}

// Both lines end in CR LF, so the text can be put between other configuration lines. Used alone it
// makes a configuration without a LOGPATH line, which is what the case NoLogPathLine needs.
const std::string Reports = "OUTPUTASCII=a.txt\r\nOUTPUTANSI=a.ans\r\n";

/// The note of a run that counted no transfer in a log of lines lines, with
/// the example of a transfer line when it read one or more.
std::string noTransfers(int lines, const std::string& log = "BOARD.LOG") {
  // The count decides between singular and plural: 1 gives "1 line", while 0 and 2 give "0 lines"
  // and "2 lines".
  std::string note = "tavrik: no transfer counted in the " + std::to_string(lines) +
                     (lines == 1 ? " line" : " lines") + " read from " + log;
  // An empty log gets the bare sentence: noTransfers(0, "B.LOG") is "tavrik: no transfer counted
  // in the 0 lines read from B.LOG" and a line feed.
  if (lines > 0) {
    note += "; a transfer is counted from a line such as \"12:00:09 AB Downloads 350 kilobytes, "
            "1650 cps\"";
  }
  return note + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Causes, Diagnostic,
    ::testing::Values(
        NoteCase{"ConfigurationWithLfLineEnds",
                 {{"my.cfg", "LOGPATH=board.log\nOUTPUTASCII=a.txt\nOUTPUTANSI=a.ans\n"},
                  {"board.log", ""}},
                 "my.cfg", nullptr, "", noTransfers(0)},
        NoteCase{"ConfigurationWithLinesEndingInLfAmongCr",
                 {{"my.cfg", "REM tavrik\r\nLOGPATH=board.log\nOUTPUTASCII=a.txt\nOUTPUTANSI=a.ans\n"},
                  {"board.log", ""}},
                 "my.cfg", nullptr, "", noTransfers(0)},
        NoteCase{"NoLogPathLine", {{"my.cfg", Reports}}, "my.cfg", "Bad file name or number",
                 "0106:0002",
                 "tavrik: MY.CFG has no LOGPATH= line (keys must stand at the start of a line, "
                 "as KEY=value)\n"},
        NoteCase{"KeyWithABlank", {{"my.cfg", "LOGPATH = board.log\r\n" + Reports}}, "my.cfg",
                 "Bad file name or number", "0106:0002",
                 "tavrik: \"LOGPATH \" is no key; did you mean LOGPATH? the line is ignored\n"
                 "tavrik: MY.CFG has no LOGPATH= line: \"LOGPATH = BOARD.LOG\" is not one "
                 "(write LOGPATH=value, with no blank before or after the key)\n"},
        NoteCase{"KeyAfterATab", {{"my.cfg", "\tLOGPATH=board.log\r\n" + Reports}}, "my.cfg",
                 "Bad file name or number", "0106:0002",
                 "tavrik: \"\\tLOGPATH\" is no key; did you mean LOGPATH? the line is ignored\n"
                 "tavrik: MY.CFG has no LOGPATH= line: \"\\tLOGPATH=BOARD.LOG\" is not one "
                 "(write LOGPATH=value, with no blank before or after the key)\n"},
        NoteCase{"MisspeltKeyInAFileWithLfLineEnds",
                 {{"my.cfg", "logpath = board.log\noutputascii=a.txt\n"}}, "my.cfg",
                 "Bad file name or number", "0106:0002",
                 "tavrik: \"LOGPATH \" is no key; did you mean LOGPATH? the line is ignored\n"
                 "tavrik: MY.CFG has no LOGPATH= line: \"LOGPATH = BOARD.LOG\" is not one "
                 "(write LOGPATH=value, with no blank before or after the key)\n"},
        NoteCase{"KeyIndented", {{"my.cfg", "LOGPATH=x\r\n  OUTPUTASCII=a.txt\r\n"}}, "my.cfg",
                 "File not found", "0106:0002",
                 "tavrik: \"  OUTPUTASCII\" is no key; did you mean OUTPUTASCII? the line is "
                 "ignored\n"
                 "tavrik: LOGPATH=X in MY.CFG: no such file in {DIR}\n"},
        NoteCase{"EmptyReportPath", {{"my.cfg", "LOGPATH=b.log\r\nOUTPUTASCII=\r\n"},
                                     {"b.log", ""}},
                 "my.cfg", "Bad file name or number", "0A5C:0002",
                 "tavrik: OUTPUTASCII= in MY.CFG is empty: give the plain report's file name "
                 "after the =\n"},
        NoteCase{"MissingLog", {{"my.cfg", "LOGPATH=board.log\r\n" + Reports}}, "my.cfg",
                 "File not found", "0106:0002",
                 "tavrik: LOGPATH=BOARD.LOG in MY.CFG: no such file in {DIR}\n"},
        NoteCase{"MissingReportDirectory",
                 {{"my.cfg", "LOGPATH=b.log\r\nOUTPUTASCII=a.txt\r\nOUTPUTANSI=www/r.ans\r\n"},
                  {"b.log", ""}},
                 "my.cfg", "Path not found", "0A51:0002",
                 "tavrik: OUTPUTANSI=WWW/R.ANS in MY.CFG: the directory {DIR}/WWW does not "
                 "exist\n"},
        NoteCase{"PlainReportIsTheLog",
                 {{"my.cfg", "LOGPATH=b.log\r\nOUTPUTASCII=B.LOG\r\nOUTPUTANSI=a.ans\r\n"},
                  {"b.log", ""}},
                 "my.cfg", "File already open", "0A5C:0002",
                 "tavrik: OUTPUTASCII=B.LOG in MY.CFG: that file is the log (by another spelling "
                 "or a link); give each file a name of its own\n"},
        NoteCase{"AnsiReportIsThePlain",
                 {{"my.cfg", "LOGPATH=b.log\r\nOUTPUTASCII=a.txt\r\nOUTPUTANSI=./A.TXT\r\n"},
                  {"b.log", ""}},
                 "my.cfg", "File already open", "0A51:0002",
                 "tavrik: OUTPUTANSI=./A.TXT in MY.CFG: that file is the log or the plain report "
                 "(by another spelling or a link); give each file a name of its own\n"},
        NoteCase{"ForbiddenByteInTheConfigurationName", {}, "a|b.cfg", "Bad file name",
                 "0C0F:0001",
                 "tavrik: A|B.CFG: the name holds |, which names may not hold (\"+,:;<=>[]|)\n"},
        NoteCase{"SwitchesGivenNoValue",
                 {{"my.cfg", "LOGPATH=b.log\r\n" + Reports + "CALCTOPEFF=\r\nuseAlias=  \r\n"},
                  {"b.log", ""}},
                 "my.cfg", nullptr, "",
                 "tavrik: CALCTOPEFF= gives no value, which switches CALCTOPEFF off: only TRUE, T, "
                 "YES and Y switch it on\n"
                 "tavrik: USEALIAS= gives no value, which switches USEALIAS off: only TRUE, T, YES "
                 "and Y switch it on\n" + noTransfers(0, "B.LOG")},
        NoteCase{"OptionWithAValue", {}, "--foo=bar", "Bad file name", "0C0F:0001",
                 "tavrik: unknown option --FOO=BAR; tavrik takes one of: a configuration file's "
                 "name; -h (or /h, -?, /?, --help) for the help text; --version\n"},
        NoteCase{"OptionWithAValueAfterAName", {{"my.cfg", Reports}}, "my.cfg --log=x", "Bad file name",
                 "0C0F:0001",
                 "tavrik: MY.CFG --LOG=X: the name holds =, which names may not hold (\"+,:;<=>[]|)\n"
                 "tavrik: unknown option --LOG=X; tavrik takes one of: a configuration file's "
                 "name; -h (or /h, -?, /?, --help) for the help text; --version\n"},
        NoteCase{"WildcardConfigurationName", {{"run.cfg", Reports}}, "r?n.cfg", "Bad file name",
                 "0C0F:0002",
                 "tavrik: R?N.CFG: a name with * or ? can be looked for but not opened: give the "
                 "file's own name\n"},
        NoteCase{"ReportOnAFullDisk",
                 {{"my.cfg", "LOGPATH=b.log\r\nOUTPUTASCII=/dev/full\r\nOUTPUTANSI=a.ans\r\n"},
                  {"b.log", ""}},
                 "my.cfg", "Disk full", "0A5C:0005",
                 "tavrik: closing /dev/full (OUTPUTASCII=/DEV/FULL in MY.CFG): the disk that "
                 "holds /dev/full is full\n"},
        NoteCase{"LogWithLfLineEnds",
                 {{"my.cfg", "LOGPATH=board.log\r\n" + Reports},
                  {"board.log", "12:00:00 AB nothing\n12:00:00 AB at all\n"}},
                 "my.cfg", nullptr, "", noTransfers(2)},
        NoteCase{"LogWithCrLfLineEnds",
                 {{"my.cfg", "LOGPATH=board.log\r\n" + Reports},
                  {"board.log", "12:00:00 AB nothing\r\n12:00:00 AB at all\r\n"}},
                 "my.cfg", nullptr, "", noTransfers(2)},
        NoteCase{"LogOfOneLineWithoutLf",
                 {{"my.cfg", "LOGPATH=board.log\r\n" + Reports},
                  {"board.log", "12:00:00 AB nothing"}},
                 "my.cfg", nullptr, "", noTransfers(1)},
        NoteCase{"LogWhoseLfsComeAfterItsFirstCr",
                 {{"my.cfg", "LOGPATH=board.log\r\n" + Reports},
                  {"board.log", "12:00:00 AB one\r12:00:00 AB two\n12:00:00 AB three\n"}},
                 "my.cfg", nullptr, "", noTransfers(3)}),
    [](const auto& info) { return std::string(info.param.name); });

// A run whose configuration file cannot be found, with the part of the note that differs between
// the cases.
struct MissingCase {
  // An empty list starts the program without arguments, which makes it look for TAVRIK.CFG.
  std::vector<std::string> arguments;
  const char* lookedFor;  // "{DIR}" standing for the run's directory
};

// This struct has no name field, so the place looked for stands in for one in failure messages.
void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.lookedFor; }

class MissingConfiguration : public ::testing::TestWithParam<MissingCase> {};

// Checks that the note tells both the file name and the directory in which it was sought, also
// when a part of that directory is missing.
TEST_P(MissingConfiguration, NamesTheFileAndTheDirectoryLookedIn) {
  Sandbox sandbox;
  // Made in lower case on purpose: the note must spell an existing directory as it is on disk and
  // a missing one in upper case. Thus "Etc/Sub/my.cfg" is reported as MY.CFG in etc/SUB.
  std::filesystem::create_directory(sandbox.path("etc"));
  RunResult result = runTavrik(sandbox, GetParam().arguments);
  // A missing configuration file gives exit code 1, not the 255 of an error report.
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.errors, "tavrik: no configuration file: looked for " +
                               replaceAll(GetParam().lookedFor, "{DIR}", sandbox.directory()) +
                               "\n");
}

// No name generator is given, so GoogleTest numbers these cases from 0; putting a case in between
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Diagnostic, MissingConfiguration,
                         ::testing::Values(MissingCase{{}, "TAVRIK.CFG in {DIR}"},
                                           MissingCase{{"etc/my.cfg"}, "MY.CFG in {DIR}/etc"},
                                           MissingCase{{"Etc/Sub/my.cfg"},
                                                       "MY.CFG in {DIR}/etc/SUB, a directory "
                                                       "that does not exist"}));

// Arguments that name no existing configuration file, and the complete standard error expected for
// them.
struct ArgumentCase {
  // The arguments are taken together as one text with a blank between them: "-h" and "x" become
  // "-H X", which is no longer the help option.
  std::vector<std::string> arguments;
  const char* errors;  // "{DIR}" standing for the run's directory
};

void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.errors; }

class ArgumentNote : public ::testing::TestWithParam<ArgumentCase> {};

// No files are written, so each case must end at the missing configuration. What varies is whether
// the notes speak of a file name, of options, or of both.
TEST_P(ArgumentNote, TellsWhatTheCommandLineWasTakenFor) {
  Sandbox sandbox;
  RunResult result = runTavrik(sandbox, GetParam().arguments);
  EXPECT_EQ(result.exitCode, 1);
  // The start banner is absent here: the run gives up before it would be shown, yet still closes
  // with the closing banner.
  EXPECT_EQ(result.output,
            "You must either specify a Config File or have Tavrik.cfg in your the current\r\n"
            "directory!\r\n\r\n" + closingBanner());
  EXPECT_EQ(result.errors, replaceAll(GetParam().errors, "{DIR}", sandbox.directory()));
}

// A line that begins with an option gets just the option note. One that begins with a name gets
// the note on the file looked for first, and after it a note on options if later words look like
// them: "sysop.cfg -v --quiet" gives both, with "options" in the plural, while "sysop.cfg extra"
// gives the first alone.
INSTANTIATE_TEST_SUITE_P(
    Diagnostic, ArgumentNote,
    ::testing::Values(
        ArgumentCase{{"--verbose"},
                     "tavrik: unknown option --VERBOSE; tavrik takes one of: a configuration "
                     "file's name; -h (or /h, -?, /?, --help) for the help text; --version\n"},
        ArgumentCase{{"-h", "x"},
                     "tavrik: unknown option -H X; tavrik takes one of: a configuration file's "
                     "name; -h (or /h, -?, /?, --help) for the help text; --version\n"},
        ArgumentCase{{"-x"},
                     "tavrik: unknown option -X; tavrik takes one of: a configuration file's "
                     "name; -h (or /h, -?, /?, --help) for the help text; --version\n"},
        ArgumentCase{{"sysop.cfg", "-v", "--quiet"},
                     "tavrik: no configuration file: looked for SYSOP.CFG -V --QUIET in {DIR} (the "
                     "whole command line, blanks included, is the one name of the configuration "
                     "file)\n"
                     "tavrik: unknown options -V, --QUIET; tavrik takes one of: a configuration "
                     "file's name; -h (or /h, -?, /?, --help) for the help text; --version\n"},
        ArgumentCase{{"sysop.cfg", "extra"},
                     "tavrik: no configuration file: looked for SYSOP.CFG EXTRA in {DIR} (the "
                     "whole command line, blanks included, is the one name of the configuration "
                     "file)\n"}));

// Asking for help is a success, so the exit code is 0 where an unknown option gives 1. The pointer
// to the manual goes to standard error, which leaves the help text on standard output as it was.
TEST(Diagnostic, PointsToTheManualAfterTheHelpText) {
  Sandbox sandbox;
  RunResult result = runTavrik(sandbox, {"-h"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output,
            "For more information reffer to the documentation\r\n"
            "Usage: Tavrik <Config File>.<Ext>\r\n"
            "Note: The config file can be modified with any text editor.\r\n\r\n" +
                closingBanner());
  EXPECT_EQ(result.errors,
            "tavrik: the keys of the configuration file, the log lines and the reports are "
            "described in the manual: man tavrik\n");
}

// A transfer is counted even if no caller line came before it; the note then tells how many such
// transfers there were and what a caller line must look like.
TEST(Diagnostic, CountsTheTransfersThatHadNoCallerName) {
  Sandbox sandbox;
  sandbox.write("my.cfg", "LOGPATH=b.log\r\n" + Reports);
  // Two lines that make one counted transfer. The first sets the protocol, cut from between the
  // brackets. In the second the 12-byte prefix and "Downloads " put the kilobytes at place 22;
  // "350" ends at 25, the 12 bytes of " kilobytes, " follow, and the cps "1650" starts at 37.
  const std::string transfer =
      "12:00:01 AB Download [Zmodem] A.ZIP\r\n12:00:09 AB Downloads 350 kilobytes, 1650 cps\r\n";
  // In the first log one blank before "User:" is too few, so both transfers lack a name. In the
  // second the caller line comes between the transfers and names just the later one, which leaves
  // 1. The third has nothing to report. The fourth has the short caller line but no transfer, so
  // the note on uncounted transfers takes the place of this one.
  const std::pair<std::string, std::string> cases[] = {
      {"12:00:00 AB User: JOHN DOE at 14400 baud\r\n" + transfer + transfer,
       "tavrik: 2 counted transfers had no caller name; a caller line holds two blanks, "
       "\"User:\", one blank, the name, \" at \", the line speed and \" baud\" (the first blank "
       "may end the 12-byte prefix), as in \"12:00:00 AB  User: JOHN DOE at 14400 baud\"\n"},
      {transfer + "12:00:00 AB  User: JOHN DOE at 14400 baud\r\n" + transfer,
       "tavrik: 1 counted transfer had no caller name; a caller line holds two blanks, "
       "\"User:\", one blank, the name, \" at \", the line speed and \" baud\" (the first blank "
       "may end the 12-byte prefix), as in \"12:00:00 AB  User: JOHN DOE at 14400 baud\"\n"},
      {"12:00:00 AB  User: JOHN DOE at 14400 baud\r\n" + transfer, ""},
      {"12:00:00 AB User: JOHN DOE at 14400 baud\r\n", noTransfers(1, "B.LOG")},
  };
  for (const auto& [log, errors] : cases) {
    // One sandbox serves all the cases, so each pass must replace the former log; lines left over
    // from it would change the counts.
    sandbox.write("b.log", log);
    RunResult result = runTavrik(sandbox, {"my.cfg"});
    EXPECT_EQ(result.exitCode, 0);
    // The log is added to the message because the loop has no other sign of which case failed.
    EXPECT_EQ(result.errors, errors) << log;
  }
}

// A log from which no transfer is counted. The log is a std::string so that compressed samples may
// hold zero bytes, given with an explicit length.
struct UncountedCase {
  const char* name;
  std::string log;
  std::string note;  // after "tavrik: no transfer counted in the "
};

void PrintTo(const UncountedCase& c, std::ostream* out) { *out << c.name; }

class NoTransferCounted : public ::testing::TestWithParam<UncountedCase> {};

// A log without a countable transfer is no error: the run exits with 0 and prints both banners
// with nothing between them, and the reason appears on standard error alone.
TEST_P(NoTransferCounted, SaysSoWithTheLinesReadAndKeepsTheOutput) {
  Sandbox sandbox;
  sandbox.write("my.cfg", "LOGPATH=board.log\r\n" + Reports);
  sandbox.write("board.log", GetParam().log);
  RunResult result = runTavrik(sandbox, {"my.cfg"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, startBanner() + closingBanner());
  // The common opening words and the final line feed are added here, so a case's note must hold
  // neither.
  EXPECT_EQ(result.errors, "tavrik: no transfer counted in the " + GetParam().note + "\n");
}

// Three blanks stand before "User:": one ends the 12-byte prefix and two belong to the "  User: "
// that cutCallerShape looks for, with the "r:" at offset 5 from the prefix. With two blanks in all
// it would be at offset 4, a shape that function leaves to the scanner.
const std::string Caller = "12:00:00 AB   User: JOHN DOE at 14400 baud\r\n";
/// A line of the log with no marker, many of them in a row.
const std::string Quiet = "12:00:00 AB Caller hung up\r\n";

// NoughtKilobytes has the full shape of a transfer line, and cutTransferLine asks for no more than
// one digit, so the 0 has to be turned away after the scan. The compressed samples get advice on a
// pipe in place of the example line. Their line counts follow from the raw bytes: the Bzip2 sample
// holds a 0x0D, which is a CR, and so counts as 2 lines.
INSTANTIATE_TEST_SUITE_P(
    Diagnostic, NoTransferCounted,
    ::testing::Values(
        UncountedCase{"Empty", "", "0 lines read from BOARD.LOG"},
        UncountedCase{"AnotherHostsLog",
                      [] {
                        // The log starts with a caller line that is understood, so what is missing
                        // is a transfer line and not a readable log.
                        std::string log = Caller;
                        for (int i = 0; i < 3000; ++i) log += Quiet;
                        // This line tells of a transfer in other words, with neither "Downloads"
                        // nor "kilobytes", so it is not counted. The total is 1 caller line + 3000
                        // quiet lines + this one = 3002.
                        return log + "12:00:09 AB Sent 350 KB at 1650 cps\r\n";
                      }(),
                      "3002 lines read from BOARD.LOG; a transfer is counted from a line such as "
                      "\"12:00:09 AB Downloads 350 kilobytes, 1650 cps\""},
        UncountedCase{"NoughtKilobytes", Caller + "12:00:09 AB Downloads 0 kilobytes, 1650 cps\r\n",
                      "2 lines read from BOARD.LOG; a transfer is counted from a line such as "
                      "\"12:00:09 AB Downloads 350 kilobytes, 1650 cps\""},
        UncountedCase{"Gzip", std::string("\x1F\x8B\x08\x08\0\0\0\0\0\x03host.log\0\xAB\r\xCD", 20),
                      "1 line read from BOARD.LOG; it is compressed with gzip: give it through a "
                      "pipe, as in zcat board.log | tavrik my.cfg, with LOGPATH=/dev/stdin in my.cfg"},
        UncountedCase{"Bzip2", "BZh91AY&SY\xA1\x0D\x83",
                      "2 lines read from BOARD.LOG; it is compressed with bzip2: give it through a "
                      "pipe, as in bzcat board.log | tavrik my.cfg, with LOGPATH=/dev/stdin in my.cfg"},
        UncountedCase{"Xz", std::string("\xFD" "7zXZ\0\0\x04\xE6\xD6\xB4\x46", 12),
                      "1 line read from BOARD.LOG; it is compressed with xz: give it through a "
                      "pipe, as in xzcat board.log | tavrik my.cfg, with LOGPATH=/dev/stdin in my.cfg"},
        UncountedCase{"Zstd", "\x28\xB5\x2F\xFD\x24\x1A\x95",
                      "1 line read from BOARD.LOG; it is compressed with zstd: give it through a "
                      "pipe, as in zstdcat board.log | tavrik my.cfg, with LOGPATH=/dev/stdin in "
                      "my.cfg"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs through the shell because the log must arrive on standard input. The advice cannot name the
// compressed file then, so it says FILE.
TEST(Diagnostic, ACompressedLogGivenThroughAPipeIsNamedAsSuch) {
  Sandbox sandbox;
  // The blank in the configuration's name is deliberate: the commands in the note must show the
  // name in quotes, or they would not work when copied.
  sandbox.write("pipe cfg", "LOGPATH=/dev/stdin\r\n" + Reports);
  sandbox.write("log.gz", "\x1F\x8B\x08\0");
  // TAVRIK_COMMAND must be a string literal, as it is joined to its neighbours by the compiler.
  // The directory stands unquoted in the command, so its path must hold no blank or shell
  // character.
  std::string command = "cd " + sandbox.directory() + " && " TAVRIK_COMMAND
                        " 'pipe cfg' <log.gz >out.txt 2>err.txt";
  // std::system answers a wait status, from which WEXITSTATUS takes the exit code. ASSERT ends the
  // test here if the run failed, before its output is read.
  ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
  EXPECT_EQ(sandbox.read("err.txt"),
            "tavrik: no transfer counted in the 1 line read from /DEV/STDIN; it is compressed with "
            "gzip: give it through a pipe, as in zcat FILE | tavrik 'pipe cfg', with "
            "LOGPATH=/dev/stdin in 'pipe cfg'\n");
}

// Runs the same log once as a file and once through a pipe, which cannot be sized or read again
// from its start, and expects equal reports.
TEST(Diagnostic, ALogReadFromAPipeGivesTheReportsOfTheFile) {
  Sandbox sandbox;
  const std::string log = Caller + "12:00:01 AB Download [Zmodem] A.ZIP\r\n" +
                          "12:00:09 AB Downloads 350 kilobytes, 1650 cps\r\n";
  // The two configurations name different report files, so that the second run does not write over
  // the reports it is compared with.
  sandbox.write("file.cfg", "LOGPATH=host.log\r\nOUTPUTASCII=f.txt\r\nOUTPUTANSI=f.ans\r\n");
  sandbox.write("pipe.cfg", "LOGPATH=/dev/stdin\r\n" + Reports);
  sandbox.write("host.log", log);
  ASSERT_EQ(runTavrik(sandbox, {"file.cfg"}).exitCode, 0);
  // The shell gives the status of a pipeline's last command, so the exit code checked below is
  // that of the program and not of cat.
  std::string command = "cd " + sandbox.directory() + " && cat host.log | " TAVRIK_COMMAND
                        " pipe.cfg >out.txt 2>err.txt";
  ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
  // Empty standard error shows that the transfer was counted and had its caller's name; two equal
  // but empty reports would otherwise pass too.
  EXPECT_EQ(sandbox.read("err.txt"), "");
  EXPECT_EQ(sandbox.read("a.txt"), sandbox.read("f.txt"));
  EXPECT_EQ(sandbox.read("a.ans"), sandbox.read("f.ans"));
}

// Compares a run on marked files with one on the same texts unmarked. Left in place, the three
// bytes would keep LOGPATH from standing at the start of its line and would shift the fields of
// the first log line.
TEST(Diagnostic, AUtf8ByteOrderMarkIsPassedOverInTheConfigurationAndTheLog) {
  Sandbox sandbox;
  const std::string mark = "\xEF\xBB\xBF";
  // The caller line comes first so that it is the one to bear the mark; if it were lost, the
  // transfer would have no caller name.
  const std::string log = Caller + "12:00:01 AB Download [Zmodem] A.ZIP\r\n" +
                          "12:00:09 AB Downloads 350 kilobytes, 1650 cps\r\n";
  sandbox.write("plain.cfg", "LOGPATH=plain.log\r\nOUTPUTASCII=p.txt\r\nOUTPUTANSI=p.ans\r\n");
  sandbox.write("plain.log", log);
  sandbox.write("marked.cfg", mark + "LOGPATH=marked.log\r\n" + Reports);
  sandbox.write("marked.log", mark + log);
  RunResult plain = runTavrik(sandbox, {"plain.cfg"});
  RunResult marked = runTavrik(sandbox, {"marked.cfg"});
  EXPECT_EQ(marked.exitCode, 0);
  EXPECT_EQ(marked.errors, "");
  EXPECT_EQ(marked.output, plain.output) << "the first line is the caller's";
  EXPECT_EQ(sandbox.read("a.txt"), sandbox.read("p.txt"));
  EXPECT_EQ(sandbox.read("a.ans"), sandbox.read("p.ans"));
}

TEST(Diagnostic, AUtf16ByteOrderMarkIsNamedAndTheRunGoesOn) {
  Sandbox sandbox;
  // The length is given because the text holds zero bytes: 2 bytes of mark and 5 characters of 2
  // bytes each make 12.
  const std::string utf16 = std::string("\xFF\xFEL\0O\0G\0\r\0\n\0", 12);
  const std::string note = ", the byte-order mark of UTF-16, a form that tavrik does not read (each "
                           "of its characters takes two bytes); save it as UTF-8 or code page 437 "
                           "text (an editor's encoding setting, or iconv -f UTF-16 -t CP437)\n";
  sandbox.write("wide.cfg", utf16);
  RunResult result = runTavrik(sandbox, {"wide.cfg"});
  // The keys of such a configuration are not recognised, so after the note the run fails as it
  // does for a missing LOGPATH line.
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.output, startBanner() + errorReport("Bad file name or number", "0106:0002"));
  // Looks for the note within standard error instead of comparing the whole, since further notes
  // about the same failure may stand beside it.
  EXPECT_NE(result.errors.find("tavrik: WIDE.CFG begins with FF FE" + note), std::string::npos)
      << result.errors;

  sandbox.write("my.cfg", "LOGPATH=board.log\r\n" + Reports);
  // The log has the other byte order, FE FF, with the zero byte first in each character. Unlike
  // the configuration, a log in this form does not stop the run, which ends with exit code 0.
  sandbox.write("board.log", std::string("\xFE\xFF\0\r\0\n", 6));
  result = runTavrik(sandbox, {"my.cfg"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, startBanner() + closingBanner());
  EXPECT_NE(result.errors.find("tavrik: BOARD.LOG begins with FE FF" + note), std::string::npos)
      << result.errors;
}

// A report written to the file that takes standard output would destroy the console text, so it
// must be refused before anything is written to it.
TEST(Diagnostic, NamesAReportRefusedBecauseStandardOutputGoesToIt) {
  Sandbox sandbox;
  sandbox.write("b.log", "");
  sandbox.write("my.cfg", "LOGPATH=b.log\r\nOUTPUTASCII=out.txt\r\nOUTPUTANSI=a.ans\r\n");
  RunOptions options;
  // The stream goes to OUT.TXT while the configuration says out.txt; the report's name is put in
  // upper case, so both mean the same file.
  options.standardOutputFile = sandbox.path("OUT.TXT");
  RunningTavrik run(sandbox, {"my.cfg"}, options);
  RunResult result = run.finish();
  EXPECT_EQ(result.exitCode, 255);
  // The console text is read from the file the stream was sent to, which also shows that the
  // refused report did not empty it.
  EXPECT_EQ(sandbox.read("OUT.TXT"), startBanner() + errorReport("File already open", "0A5C:0002"));
  EXPECT_EQ(result.errors,
            "tavrik: OUTPUTASCII=OUT.TXT in MY.CFG: that file is where this run's standard output "
            "or standard error goes; give the report a file of its own\n");
}

// The two streams share one file here, so their order can be seen: the console text must have been
// written out before the note. No log is made, which brings about the error.
TEST(Diagnostic, ComesAfterTheConsoleTextInAFileThatTakesBothStreams) {
  Sandbox sandbox;
  sandbox.write("my.cfg", "LOGPATH=board.log\r\n" + Reports);
  // The order of the redirections matters: 2>&1 copies where standard output goes at that moment,
  // so it must come after >both.txt.
  std::string command =
      "cd " + sandbox.directory() + " && " TAVRIK_COMMAND " my.cfg >both.txt 2>&1 </dev/null";
  ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 255);
  EXPECT_EQ(sandbox.read("both.txt"),
            startBanner() + errorReport("File not found", "0106:0002") +
                "tavrik: LOGPATH=BOARD.LOG in MY.CFG: no such file in " + sandbox.directory() +
                "\n");
}

// One configuration gathers the lines that are accepted or ignored without an error; each doubtful
// one must give a note while the run still ends normally.
TEST(Diagnostic, TellsTheLinesOfTheConfigurationThatMayNotDoWhatTheyLookMeantFor) {
  Sandbox sandbox;
  sandbox.write("b.log", "");
  // The comment line and the [Paths] heading must pass without a note. OUTPUTANSI and CALCTOPEFF
  // each stand twice, the later time with a blank after the "=". The last line, "LOGPATH =x", is
  // no key because of its blank, so b.log remains the log.
  sandbox.write("my.cfg",
                "; Tavrik = the transfer report\r\n[Paths]\r\nLOGPATH=b.log\r\n" + Reports +
                    "CalcTopEf=no\r\nUSEALIAS=1\r\nCALCTOPCPS=On\r\nOUTPUTANSI= a.ans\r\n"
                    "CALCTOPEFF=Y\r\ncalctopeff= y\r\nLOGPATH =x\r\n");
  RunResult result = runTavrik(sandbox, {"my.cfg"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, startBanner() + closingBanner());
  // The notes follow the order of the lines, and one on a repeated key comes at its last line:
  // OUTPUTANSI stands first within Reports, yet is reported after CALCTOPCPS. " y" with its blank
  // is not one of the words that switch on, so CALCTOPEFF ends up off despite the earlier Y.
  EXPECT_EQ(result.errors,
            "tavrik: CALCTOPEF is no key; did you mean CALCTOPEFF? the line is ignored\n"
            "tavrik: USEALIAS=1 switches USEALIAS off: only TRUE, T, YES and Y switch it on\n"
            "tavrik: CALCTOPCPS=ON switches CALCTOPCPS off: only TRUE, T, YES and Y switch it "
            "on\n"
            "tavrik: OUTPUTANSI is given on 2 lines; the last one counts: OUTPUTANSI= A.ANS\n"
            "tavrik: OUTPUTANSI= A.ANS: the blank after the = is kept as part of the value\n"
            "tavrik: CALCTOPEFF is given on 2 lines; the last one counts: CALCTOPEFF= Y\n"
            "tavrik: CALCTOPEFF= Y: the blank after the = is kept as part of the value, which "
            "switches CALCTOPEFF off\n"
            "tavrik: \"LOGPATH \" is no key; did you mean LOGPATH? the line is ignored\n" +
                noTransfers(0, "B.LOG"));
  EXPECT_TRUE(sandbox.exists(" A.ANS")) << "the value keeps its blank";
}

// Names shown on a terminal could otherwise act as control sequences, so the notes write such
// bytes as visible text, both in directory names and in the configuration's name.
TEST(Diagnostic, ShowsTheControlBytesOfNamesAsEscapes) {
  Sandbox sandbox;
  // The literal is split before "2J" because a hex escape takes in every hex digit that follows,
  // so the 2 would become part of \x9b.
  const std::string title = "x\x1b]0;owned\x07\x9b" "2J";
  std::filesystem::create_directory(sandbox.path(title));
  // The quotes are needed because the directory's name holds a semicolon, at which the shell would
  // end the command.
  std::string run = "cd '" + sandbox.path(title) + "' && " TAVRIK_COMMAND;
  std::string quiet = " >out.txt 2>err.txt </dev/null";
  ASSERT_EQ(WEXITSTATUS(std::system((run + quiet).c_str())), 1);
  // The escape byte is written as \e and the others as \x with two upper-case digits. The existing
  // directory keeps its lower-case letters.
  EXPECT_EQ(sandbox.read(title + "/err.txt"), "tavrik: no configuration file: looked for "
                                              "TAVRIK.CFG in " + sandbox.directory() +
                                                  "/x\\e]0;owned\\x07\\x9B2J\n");
  // The doubled backslashes leave \033 and \007 for the shell's printf to turn into the control
  // bytes, and the double quotes keep the result one argument.
  std::string named = run + " \"$(printf 'a\\033]0;b\\007.cfg')\"" + quiet;
  // A name with forbidden bytes is an error with exit code 255, where the missing file above gave
  // 1. The redirection empties err.txt first, so just this run's note is read below.
  ASSERT_EQ(WEXITSTATUS(std::system(named.c_str())), 255);
  EXPECT_EQ(sandbox.read(title + "/err.txt"),
            "tavrik: A\\e]0;B\\x07.CFG: the name holds a control byte such as a tab, which names "
            "may not hold\n");
}

// The error report is the same as for a log that does not exist, so the note has to tell that
// something is there but cannot be opened.
TEST(Diagnostic, NamesASocketGivenAsTheLog) {
  Sandbox sandbox;
  int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  // Set to zeros throughout, so the path copied in below, which brings no terminator of its own,
  // is followed by a zero byte.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = sandbox.path("BOARD.LOG");
  // Strictly less, to leave room for that zero byte; a sandbox path that is too long stops the
  // test here instead of being cut off.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  // Binding is what creates the socket file. No listen call is needed, as the program has only to
  // find the file and see its type.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  sandbox.write("my.cfg", "LOGPATH=board.log\r\n" + Reports);
  RunResult result = runTavrik(sandbox, {"my.cfg"});
  ::close(listener);
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.output, startBanner() + errorReport("File not found", "0106:0002"));
  EXPECT_EQ(result.errors, "tavrik: LOGPATH=BOARD.LOG in MY.CFG: " + path +
                               " is a socket, not a file: it cannot be opened\n");
}

}  // namespace
}  // namespace tavrik::testing
