// Faults at the edges of a run: a signal while an open waits for the other
// end of a FIFO, a file-size limit, and reports that are standard output or
// standard error.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/e2e/fault_helpers.h"
#include "tests/e2e/harness.h"

namespace tavrik::testing {
namespace {

// A FIFO's open waits for its other end: the log for a writer, a report for a reader.

enum class Fifo { Log, Plain, Ansi };

class SignalWhileOpening : public ::testing::TestWithParam<std::tuple<Fifo, int>> {};

TEST_P(SignalWhileOpening, EndsAsThatSignalSays) {
  auto [fifo, signal] = GetParam();
  Sandbox sandbox;
  sandbox.write("host.log", transfers(1, 3));
  const char* names[] = {"fifo.log", "fifo.txt", "fifo.ans"};
  std::string fifoName = names[static_cast<int>(fifo)];
  ASSERT_EQ(mkfifo(sandbox.path(fifoName).c_str(), 0644), 0);
  sandbox.write("run.cfg", configuration(fifo == Fifo::Log ? fifoName : "host.log",
                                         fifo == Fifo::Plain ? fifoName : "run.txt",
                                         fifo == Fifo::Ansi ? fifoName : "run.ans"));
  RunningTavrik run(sandbox, {"run.cfg"});
  ASSERT_TRUE(run.waitForOutput(startBanner()));
  ASSERT_TRUE(run.waitUntilAsleep()) << "the open waits for the FIFO's other end";
  kill(run.pid(), signal);
  RunResult result = run.finish(10);

  if (signal == SIGINT) {
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, startBanner() + "*Break*");
  } else {
    EXPECT_EQ(result.signal, signal);
    EXPECT_EQ(result.output, startBanner());
  }
  EXPECT_EQ(sandbox.exists("RUN.TXT"), fifo == Fifo::Ansi) << "the plain report comes first";
  if (fifo == Fifo::Ansi) {
    EXPECT_EQ(sandbox.read("RUN.TXT"), "") << "opened, never written";
  }
  EXPECT_FALSE(sandbox.exists("RUN.ANS"));
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Fifo, int>>& info) {
  static const char* const fifos[] = {"Log", "Plain", "Ansi"};
  int signal = std::get<1>(info.param);
  return std::string(fifos[static_cast<int>(std::get<0>(info.param))]) +
         (signal == SIGINT ? "Int" : signal == SIGTERM ? "Term" : "Hup");
}

INSTANTIATE_TEST_SUITE_P(Fault, SignalWhileOpening,
                         ::testing::Combine(::testing::Values(Fifo::Log, Fifo::Plain, Fifo::Ansi),
                                            ::testing::Values(SIGINT, SIGTERM, SIGHUP)),
                         caseName);

TEST(FaultFifo, ALogWhoseWriterComesLateIsReadWhole) {
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, transfers(1, 3));
  sandbox.write("run.cfg", configuration("feed.log", "run.txt", "run.ans"));
  FifoFeed feed(sandbox.path("feed.log"));
  RunningTavrik run(sandbox, {"run.cfg"});
  ASSERT_TRUE(run.waitUntilAsleep());
  // The open is woken up again and again meanwhile, and goes on waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(feed.open());
  feed.write(transfers(1, 3));
  feed.close();
  RunResult result = run.finish();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, reference.console);
  EXPECT_EQ(sandbox.read("RUN.TXT"), reference.plain);
}

// A file-size limit (ulimit -f) stops the run as a full disk does; the note names the limit.

TEST(FaultFileSizeLimit, StopsWithDiskFullAndBothReportsHoldWholeLines) {
  const std::uint64_t limit = 300000;
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, transfers(1, 20000));
  ASSERT_GT(reference.plain.size(), 4 * limit);
  sandbox.write("run.cfg", configuration("ref.log", "run.txt", "run.ans"));
  RunOptions options;
  options.fileSizeLimit = limit;
  RunningTavrik run(sandbox, {"run.cfg"}, options);
  RunResult result = run.finish();
  EXPECT_EQ(result.signal, 0) << "SIGXFSZ must not end the run";
  EXPECT_EQ(result.exitCode, 255);
  const std::string ansiPath = sandbox.path("RUN.ANS");
  EXPECT_EQ(result.errors, "tavrik: writing " + ansiPath + " (OUTPUTANSI=RUN.ANS in RUN.CFG): " +
                               ansiPath + " has reached the file-size limit (ulimit -f)\n")
      << "the note names the limit, not a full disk";
  std::string output = maskAddress(result.output);
  std::string report = errorReport("Disk full");
  ASSERT_TRUE(output.ends_with(report)) << output.substr(output.size() - 200);
  std::string before = output.substr(0, output.size() - report.size());
  EXPECT_EQ(before, reference.console.substr(0, before.size())) << "the console up to the fault";

  std::string plain = sandbox.read("RUN.TXT");
  std::string ansi = sandbox.read("RUN.ANS");
  EXPECT_EQ(plain, firstLines(reference.plain, lineCount(plain)));
  EXPECT_EQ(ansi, firstLines(reference.ansi, lineCount(ansi)));
  EXPECT_GT(lineCount(plain), ReportHeadLines);
  EXPECT_GT(lineCount(ansi), ReportHeadLines);
  EXPECT_LE(std::max(plain.size(), ansi.size()), limit);
  // The ANSI report, the larger, meets the limit: it keeps every whole line below it.
  EXPECT_EQ(ansi, firstLines(reference.ansi, lineCount(reference.ansi.substr(0, limit))));
}

// A report on the file that standard output or standard error already writes
// to would mix console text into it. Character devices keep nothing, so
// /dev/null and terminals may be both.

struct StreamCase {
  const char* name;
  const char* plainPath;
  const char* ansiPath;
  const char* standardOutput;  // a file, or "" for the collecting pipe
  const char* standardError;   // a file, or "" for the test's own
  bool refused;
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

class ReportOnAStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ReportOnAStream, IsRefusedUnlessTheStreamIsACharacterDevice) {
  const StreamCase& c = GetParam();
  Sandbox sandbox;
  sandbox.write("host.log", transfers(1, 3));
  sandbox.write("run.cfg", configuration("host.log", c.plainPath, c.ansiPath));
  auto place = [&](const std::string& file) {
    return file.empty() || file.front() == '/' ? file : sandbox.path(file);
  };
  RunOptions options;
  options.standardOutputFile = place(c.standardOutput);
  options.standardErrorFile = place(c.standardError);
  RunningTavrik run(sandbox, {"run.cfg"}, options);
  RunResult result = run.finish();
  std::string console = options.standardOutputFile.empty() ? result.output
                        : options.standardOutputFile == "/dev/null"
                            ? std::string()
                            : sandbox.read(c.standardOutput);
  if (c.refused) {
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(maskAddress(console), startBanner() + errorReport("File already open"));
  } else {
    EXPECT_EQ(result.exitCode, 0);
  }
  if (!std::string(c.standardError).empty() && c.standardError[0] != '/') {
    // Only the one line for people that follows an error report.
    std::string errors = sandbox.read(c.standardError);
    EXPECT_EQ(errors.empty(), !c.refused) << errors;
    EXPECT_TRUE(errors.empty() || (errors.starts_with("tavrik: ") &&
                                   errors.find('\n') == errors.size() - 1))
        << "nothing of a report went to standard error: " << errors;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fault, ReportOnAStream,
    ::testing::Values(
        StreamCase{"PlainIsDevStdoutInAFile", "/dev/stdout", "a.ans", "out.txt", "", true},
        StreamCase{"AnsiIsProcSelfFd1InAFile", "a.txt", "/proc/self/fd/1", "out.txt", "", true},
        StreamCase{"PlainIsTheFileThatStdoutWrites", "out.txt", "a.ans", "out.txt", "", true},
        StreamCase{"PlainIsDevStdoutInAPipe", "/dev/stdout", "a.ans", "", "", true},
        StreamCase{"PlainIsDevStderrInAFile", "/dev/stderr", "a.ans", "", "err.txt", true},
        StreamCase{"AnsiIsProcSelfFd2InAFile", "a.txt", "/proc/self/fd/2", "", "err.txt", true},
        StreamCase{"DevNullBesideStdoutOnDevNull", "/dev/null", "a.ans", "/dev/null", "",
                   false},
        StreamCase{"DevStdoutOnDevNull", "/dev/stdout", "a.ans", "/dev/null", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrik::testing
