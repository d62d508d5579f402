// Runs on the Windows host: console text in a file, and reports on the files
// and devices that standard output and standard error already write to.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/fault_helpers.h"
#include "tests/e2e/harness.h"

namespace tavrik::testing {
namespace {

TEST(RedirectedConsole, AFileGetsTheBytesOfAPipe) {
  Sandbox sandbox;
  // Also provides the ref.cfg that the second run uses, so both runs read the same log, and only
  // the target of standard output differs.
  Reference reference = referenceRun(sandbox, transfers(1, 3));
  RunOptions options;
  options.standardOutputFile = sandbox.path("OUT.TXT");
  RunningTavrik run(sandbox, {"ref.cfg"}, options);
  RunResult result = run.finish();
  EXPECT_EQ(result.exitCode, 0);
  // Compares the console byte for byte, so a line end changed on the way into the file would fail
  // here.
  EXPECT_EQ(sandbox.read("OUT.TXT"), reference.console);
}

struct StreamCase {
  const char* name;
  // Named as the plain report in the configuration. Its case differs from the stream's name on
  // purpose: Windows takes out.txt and OUT.TXT for one file.
  const char* plainPath;
  const char* standardOutput;  // a file of the sandbox, NUL, or "" for the collecting pipe
  const char* standardError;   // a file of the sandbox, or "" for the test's own
  bool refused;
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

class ReportOnAStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ReportOnAStream, IsRefusedUnlessTheStreamIsTheNullDevice) {
  const StreamCase& c = GetParam();
  Sandbox sandbox;
  sandbox.write("host.log", transfers(1, 3));
  sandbox.write("run.cfg", configuration("host.log", c.plainPath, "a.ans"));
  // Puts ordinary names into the sandbox. An empty name keeps its meaning of no file, and NUL
  // stays bare because it names a device.
  auto place = [&](const std::string& file) {
    return file.empty() || file == "NUL" ? file : sandbox.path(file);
  };
  RunOptions options;
  options.standardOutputFile = place(c.standardOutput);
  options.standardErrorFile = place(c.standardError);
  RunningTavrik run(sandbox, {"run.cfg"}, options);
  RunResult result = run.finish();
  // A std::string, so that the comparisons below look at the text and not at pointers.
  std::string standardOutput = c.standardOutput;
  std::string console = standardOutput.empty()  ? result.output
                        : standardOutput == "NUL" ? std::string()
                                                  : sandbox.read(standardOutput);
  // A refused run ends with 255 and shows the start banner and the error, compared with its
  // address masked. An accepted one must also leave its ANSI report behind.
  if (c.refused) {
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(maskAddress(console), startBanner() + errorReport("File already open"));
  } else {
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(sandbox.exists("A.ANS"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ReportOnAStream,
    ::testing::Values(
        StreamCase{"PlainIsTheFileThatStdoutWrites", "out.txt", "OUT.TXT", "", true},
        StreamCase{"PlainIsTheFileThatStderrWrites", "ERR.TXT", "", "err.txt", true},
        StreamCase{"NulBesideStdoutOnNul", "nul", "NUL", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

class DeviceName : public ::testing::TestWithParam<const char*> {};

// Tries each name in two roles with otherwise ordinary files: first as the plain report, then as
// the log. The missing A.ANS shows that the first run failed before it created the other report.
TEST_P(DeviceName, IsRefusedAsAReportAndAsTheLog) {
  Sandbox sandbox;
  sandbox.write("host.log", transfers(1, 3));
  sandbox.write("report.cfg", configuration("host.log", GetParam(), "a.ans"));
  RunResult report = runTavrik(sandbox, {"report.cfg"});
  EXPECT_EQ(report.exitCode, 255);
  EXPECT_EQ(maskAddress(report.output), startBanner() + errorReport("Bad file name"));
  EXPECT_FALSE(sandbox.exists("A.ANS"));
  sandbox.write("log.cfg", configuration(GetParam(), "a.txt", "a.ans"));
  RunResult log = runTavrik(sandbox, {"log.cfg"});
  EXPECT_EQ(log.exitCode, 255);
  EXPECT_EQ(maskAddress(log.output), startBanner() + errorReport("Bad file name"));
}

// Windows reserves these names in either case, so the values mix upper and lower case, an
// extension, a directory in front and the console's own output name.
INSTANTIATE_TEST_SUITE_P(Windows, DeviceName,
                         ::testing::Values("PRN", "lpt1", "COM1", "aux", "CON", "com9.txt",
                                           "sub\\LPT2.ANS", "CONOUT$"));

}  // namespace
}  // namespace tavrik::testing
