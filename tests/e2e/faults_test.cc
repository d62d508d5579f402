// Faults in whole runs: a full disk, the break key and the termination
// signals, a console reader that goes away, logs that grow, are huge or are
// noise, and report paths that cannot be used. Whatever was written before a
// fault is in the files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

#include "tests/e2e/fault_helpers.h"
#include "tests/e2e/harness.h"
#include "tests/escapes.h"

namespace tavrik::testing {
namespace {

// A report on a full disk: the other report holds every line written to it.

struct FullDiskCase {
  const char* name;
  bool plainOnFullDisk;
  int transferCount;  // few: the fault comes at the close; many: during the rows
};

void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.name; }

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, StopsWithDiskFullAndTheOtherReportKeepsWhatWasWritten) {
  const FullDiskCase& c = GetParam();
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, transfers(1, c.transferCount));
  sandbox.write("run.cfg", c.plainOnFullDisk ? configuration("ref.log", "/dev/full", "run.ans")
                                             : configuration("ref.log", "run.txt", "/dev/full"));
  RunResult result = runTavrik(sandbox, {"run.cfg"});
  EXPECT_EQ(result.exitCode, 255);
  std::string output = maskAddress(result.output);
  std::string report = errorReport("Disk full");
  ASSERT_TRUE(output.ends_with(report)) << output.substr(output.size() - 200);
  std::string before = output.substr(0, output.size() - report.size());
  EXPECT_EQ(before, reference.console.substr(0, before.size())) << "the console up to the fault";

  std::string kept = sandbox.read(c.plainOnFullDisk ? "RUN.ANS" : "RUN.TXT");
  const std::string& whole = c.plainOnFullDisk ? reference.ansi : reference.plain;
  std::size_t echoes = echoCount(before);
  if (echoes == static_cast<std::size_t>(c.transferCount)) {
    EXPECT_EQ(kept, whole) << "the fault came at the close, after every line";
  } else {
    // The echo comes first, then the plain row, then the ANSI row.
    std::size_t rows = c.plainOnFullDisk ? echoes - 1 : echoes;
    EXPECT_EQ(kept, firstLines(whole, ReportHeadLines + rows));
    EXPECT_GT(rows, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Fault, FullDisk,
                         ::testing::Values(FullDiskCase{"PlainAtTheClose", true, 3},
                                           FullDiskCase{"AnsiAtTheClose", false, 3},
                                           FullDiskCase{"PlainDuringTheRows", true, 50000},
                                           FullDiskCase{"AnsiDuringTheRows", false, 50000}),
                         [](const auto& info) { return std::string(info.param.name); });

std::string signalName(int signal) {
  return signal == SIGINT ? "Int" : signal == SIGTERM ? "Term" : "Hup";
}

// The break key and the termination signals in the middle of a scan of a
// FIFO: the run waits for more of the log when the signal comes.

class Signal : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(Signal, EndsTheRunWithEveryRowSoFar) {
  auto [signal, closeFeed] = GetParam();
  const int fed = 5;
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, transfers(1, fed), WithoutBestSections);
  sandbox.write("run.cfg", configuration("feed.log", "run.txt", "run.ans") + WithoutBestSections);
  FifoFeed feed(sandbox.path("feed.log"));
  RunningTavrik run(sandbox, {"run.cfg"});
  ASSERT_TRUE(feed.open()) << "tavrik never opened its log";
  feed.write(transfers(1, 2));
  ASSERT_TRUE(run.waitForOutput(firstLines(reference.console, BannerLines + 2 * EchoLines)));
  feed.write(transfers(3, fed - 2) + "12:00:00 AB   User: HALF A LI");  // the run waits in a line
  std::string echoed = firstLines(reference.console, BannerLines + fed * EchoLines);
  ASSERT_TRUE(run.waitForOutput(echoed));
  ASSERT_TRUE(run.waitUntilAsleep()) << "the run waits for the rest of the half line";
  kill(run.pid(), signal);
  if (closeFeed) feed.close();
  RunResult result = run.finish();

  if (signal == SIGINT) {
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, echoed + "*Break*");
  } else {
    EXPECT_EQ(result.signal, signal);
    EXPECT_EQ(result.output, echoed);
  }
  EXPECT_EQ(sandbox.read("RUN.TXT"), firstLines(reference.plain, ReportHeadLines + fed));
  EXPECT_EQ(sandbox.read("RUN.ANS"), firstLines(reference.ansi, ReportHeadLines + fed));
}

INSTANTIATE_TEST_SUITE_P(Fault, Signal,
                         ::testing::Combine(::testing::Values(SIGINT, SIGTERM, SIGHUP),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return signalName(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "ThenLogClosed" : "WhileLogOpen");
                         });

class SignalIgnoredAtTheStart : public ::testing::TestWithParam<int> {};

// `nohup` and a background job of a script start the run with signals
// ignored: such a signal stays ignored and the run goes on to its end.
TEST_P(SignalIgnoredAtTheStart, StaysIgnored) {
  const int signal = GetParam();
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, transfers(1, 4));
  sandbox.write("run.cfg", configuration("feed.log", "run.txt", "run.ans"));
  FifoFeed feed(sandbox.path("feed.log"));
  RunOptions options;
  options.ignoredSignals = {signal};
  RunningTavrik run(sandbox, {"run.cfg"}, options);
  ASSERT_TRUE(feed.open()) << "tavrik never opened its log";
  feed.write(transfers(1, 2));
  ASSERT_TRUE(run.waitForOutput(firstLines(reference.console, BannerLines + 2 * EchoLines)));
  ASSERT_TRUE(run.waitUntilAsleep()) << "the run waits for more of its log";
  kill(run.pid(), signal);
  feed.write(transfers(3, 2));
  feed.close();
  RunResult result = run.finish();

  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, reference.console);
  EXPECT_EQ(sandbox.read("RUN.TXT"), reference.plain);
  EXPECT_EQ(sandbox.read("RUN.ANS"), reference.ansi);
}

INSTANTIATE_TEST_SUITE_P(Fault, SignalIgnoredAtTheStart, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return signalName(info.param); });

TEST(FaultSignal, AtAnyMomentLeavesOnlyWholeLines) {
  const int transferCount = 20000;
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, transfers(1, transferCount), WithoutBestSections);
  sandbox.write("run.cfg", configuration("ref.log", "run.txt", "run.ans") + WithoutBestSections);
  for (int round = 1; round <= 100; ++round) {
    std::filesystem::remove(sandbox.path("RUN.TXT"));
    std::filesystem::remove(sandbox.path("RUN.ANS"));
    RunningTavrik run(sandbox, {"run.cfg"});
    // The signal comes while the run goes on past this echo, at no fixed point of a transfer.
    char name[16];
    std::snprintf(name, sizeof name, "CALLER%06d", 1 + round * 97 % transferCount);
    ASSERT_TRUE(run.waitForOutput(name));
    kill(run.pid(), round % 2 == 0 ? SIGTERM : SIGINT);
    run.finish();
    std::string plain = sandbox.read("RUN.TXT");
    std::string ansi = sandbox.read("RUN.ANS");
    ASSERT_EQ(plain, firstLines(reference.plain, lineCount(plain))) << "round " << round;
    ASSERT_EQ(ansi, firstLines(reference.ansi, lineCount(ansi))) << "round " << round;
  }
}

// The console's reader goes away, as `tavrik | head -c 10` does.

TEST(FaultConsole, AReaderThatGoesAwayLeavesCompleteReports) {
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, transfers(1, 20000));
  ASSERT_GT(reference.console.size(), 1000000u) << "far more than a pipe holds";
  sandbox.write("run.cfg", configuration("ref.log", "run.txt", "run.ans"));
  RunningTavrik run(sandbox, {"run.cfg"});
  run.closeOutputAfter(10);
  RunResult result = run.finish();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output.substr(0, 10), reference.console.substr(0, 10));
  EXPECT_EQ(sandbox.read("RUN.TXT"), reference.plain);
  EXPECT_EQ(sandbox.read("RUN.ANS"), reference.ansi);
}

// Without a signal nothing is given up: a reader that is slow but reads gets
// the whole console, the error report included.
TEST(FaultConsole, ASlowReaderGetsTheWholeErrorReport) {
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, transfers(1, 20000));
  sandbox.write("run.cfg", configuration("ref.log", "/dev/full", "run.ans"));
  RunningTavrik run(sandbox, {"run.cfg"});
  ASSERT_TRUE(run.waitUntilAsleep()) << "the console write waits for its reader";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  RunResult result = run.finish();
  EXPECT_EQ(result.exitCode, 255);
  std::string output = maskAddress(result.output);
  std::string report = errorReport("Disk full");
  ASSERT_TRUE(output.ends_with(report)) << output.substr(output.size() - 200);
  std::string before = output.substr(0, output.size() - report.size());
  EXPECT_EQ(before, reference.console.substr(0, before.size()));
  EXPECT_GT(before.size(), 65536u) << "more than a pipe holds came before the fault";
}

// Writes that wait for ever: the console's reader stopped reading, or a
// report is a FIFO that nobody reads. The signal still ends the run, the
// output that cannot be delivered is given up, and the regular files keep
// their whole lines.

/// The run ended as the signal says; its console is a prefix of the
/// reference's, with "*Break*" after it if that could still be delivered.
void expectEndBy(int signal, const RunResult& result, const Reference& reference) {
  std::string console = result.output;
  if (signal == SIGINT) {
    EXPECT_EQ(result.exitCode, 0);
    if (console.ends_with("*Break*")) console.resize(console.size() - 7);
  } else {
    EXPECT_EQ(result.signal, signal);
  }
  EXPECT_EQ(console, reference.console.substr(0, console.size()));
}

/// A regular report holds whole lines of the reference, the head at least.
void expectWholeLines(const std::string& report, const std::string& whole) {
  EXPECT_GE(lineCount(report), ReportHeadLines);
  EXPECT_EQ(report, firstLines(whole, lineCount(report)));
}

class StuckConsole : public ::testing::TestWithParam<int> {};

TEST_P(StuckConsole, ASignalEndsTheRunAndTheReportsKeepWholeLines) {
  const int signal = GetParam();
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, transfers(1, 20000), WithoutBestSections);
  ASSERT_GT(reference.console.size(), 1000000u) << "far more than a pipe holds";
  sandbox.write("run.cfg", configuration("ref.log", "run.txt", "run.ans") + WithoutBestSections);
  RunningTavrik run(sandbox, {"run.cfg"});
  ASSERT_TRUE(run.waitUntilAsleep()) << "the console write waits for its reader";
  kill(run.pid(), signal);
  ASSERT_TRUE(run.endsUnread(10)) << "the run waited for a reader that never reads";
  RunResult result = run.finish();
  expectEndBy(signal, result, reference);
  expectWholeLines(sandbox.read("RUN.TXT"), reference.plain);
  expectWholeLines(sandbox.read("RUN.ANS"), reference.ansi);
}

INSTANTIATE_TEST_SUITE_P(Fault, StuckConsole, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return signalName(info.param); });

class UnreadFifoReport : public ::testing::TestWithParam<int> {};

TEST_P(UnreadFifoReport, ASignalEndsTheRunAndThePlainReportKeepsWholeLines) {
  const int signal = GetParam();
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, transfers(1, 5000), WithoutBestSections);
  sandbox.write("run.cfg", configuration("ref.log", "run.txt", "stuck.ans") + WithoutBestSections);
  ASSERT_EQ(mkfifo(sandbox.path("stuck.ans").c_str(), 0644), 0);
  // A reader that never reads: the report can be opened, and its writes then wait.
  int reader = open(sandbox.path("stuck.ans").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  RunningTavrik run(sandbox, {"run.cfg"});
  // The ANSI report fills the FIFO long before the console fills its pipe.
  ASSERT_TRUE(run.waitUntilAsleep()) << "the report write waits for its reader";
  kill(run.pid(), signal);
  ASSERT_TRUE(run.endsUnread(10)) << "the run waited for a reader that never reads";
  RunResult result = run.finish();
  close(reader);
  expectEndBy(signal, result, reference);
  expectWholeLines(sandbox.read("RUN.TXT"), reference.plain);
}

INSTANTIATE_TEST_SUITE_P(Fault, UnreadFifoReport, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return signalName(info.param); });

// Logs that grow while they are read, that hold a huge line, or that are noise.

TEST(FaultLog, AGrowingLogGivesACleanPrefix) {
  const int initial = 20000;
  const int appended = 200000;
  const int batch = 10;
  Sandbox sandbox;
  sandbox.write("host.log", transfers(1, initial));
  sandbox.write("run.cfg", configuration("host.log", "run.txt", "run.ans") + WithoutBestSections);
  RunningTavrik run(sandbox, {"run.cfg"});
  std::atomic<bool> stop = false;
  std::thread writer([&] {
    int log = open(sandbox.path("host.log").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    for (int i = initial + 1; i <= initial + appended && !stop; i += batch) {
      std::string lines = transfers(i, batch);  // whole lines in one write
      if (write(log, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) break;
      std::this_thread::sleep_for(std::chrono::microseconds(100));  // the run catches up at times
    }
    close(log);
  });
  RunResult result = run.finish();
  stop = true;
  writer.join();
  EXPECT_EQ(result.exitCode, 0);

  Reference reference = referenceRun(sandbox, sandbox.read("host.log"), WithoutBestSections);
  std::string plain = sandbox.read("RUN.TXT");
  std::size_t rows = lineCount(plain) - ReportHeadLines - 2;
  EXPECT_GE(rows, static_cast<std::size_t>(initial));
  EXPECT_EQ(plain,
            firstLines(reference.plain, ReportHeadLines + rows) + lastLines(reference.plain, 2));
  EXPECT_EQ(sandbox.read("RUN.ANS"),
            firstLines(reference.ansi, ReportHeadLines + rows) + lastLines(reference.ansi, 2));
  EXPECT_EQ(result.output, firstLines(reference.console, BannerLines + rows * EchoLines) +
                               lastLines(reference.console, 3));
}

// The longest line that a run takes; a longer one ends it with "Out of string space".
constexpr std::size_t LineCap = std::size_t{64} << 20;

const std::string LongLineHead =
    "12:00:00 AB   User: LONG LINE at 14400 baud\r\n"
    "12:00:01 AB Download [Zmodem] A.ZIP\r\n"
    "12:00:02 AB Downloads 10 kilobytes, 1400 cps\r\n"
    "12:00:05 AB ";
const std::string LongLineEnd = " Downloads 350 kilobytes, 1650 cps";
const std::string LongLineTail = "\r\n12:00:09 AB Downloads 900 kilobytes, 3100 cps\r\n";

/// The log with a line of length bytes (its prefix included) in the middle; the
/// line ends in a transfer, and another transfer comes after it.
std::string logWithLineOf(std::size_t length) {
  const std::size_t padding = length - 12 - LongLineEnd.size();
  return LongLineHead + std::string(padding, 'x') + LongLineEnd + LongLineTail;
}

TEST(FaultLog, ALineAsLongAsTheCapIsReadWholeAndTheNextLineCounts) {
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, LongLineHead + "x" + LongLineEnd + LongLineTail);
  ASSERT_EQ(echoCount(reference.console), 3u);
  sandbox.write("host.log", logWithLineOf(LineCap));
  sandbox.write("run.cfg", configuration("host.log", "run.txt", "run.ans"));
  RunResult result = runTavrik(sandbox, {"run.cfg"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, reference.console) << "the transfer at the end of the long line counts";
  EXPECT_EQ(sandbox.read("RUN.TXT"), reference.plain);
  EXPECT_EQ(sandbox.read("RUN.ANS"), reference.ansi);
}

TEST(FaultLog, ALineLongerThanTheCapEndsTheRunWithOutOfStringSpace) {
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, LongLineHead, WithoutBestSections);
  ASSERT_EQ(echoCount(reference.console), 1u);
  sandbox.write("host.log", logWithLineOf(LineCap + 1));
  sandbox.write("run.cfg", configuration("host.log", "run.txt", "run.ans") + WithoutBestSections);
  RunResult result = runTavrik(sandbox, {"run.cfg"});
  EXPECT_EQ(result.exitCode, 255);
  const std::string echoed = firstLines(reference.console, BannerLines + EchoLines);
  EXPECT_EQ(maskAddress(result.output), echoed + errorReport("Out of string space"));
  EXPECT_EQ(sandbox.read("RUN.TXT"), firstLines(reference.plain, ReportHeadLines + 1));
  EXPECT_EQ(sandbox.read("RUN.ANS"), firstLines(reference.ansi, ReportHeadLines + 1));
}

// Memory: a run takes no more than a small base and three times its longest
// line, whichever field of a transfer the line's length lies in; with less it ends with "Out of string space", the reports closed with
// whole lines.

constexpr std::uint64_t BaseMemory = std::uint64_t{4} << 20;
/// Just past a power of two, where a buffer that doubles has the most room it does not use.
constexpr std::size_t LongFieldLength = (std::size_t{32} << 20) + 4096;

/// A log of a transfer, a transfer with one long field and another transfer.
struct LongFieldCase {
  const char* name;
  const char* before;  // the long field stands between these
  const char* after;
  const char* switches;
};

void PrintTo(const LongFieldCase& c, std::ostream* out) { *out << c.name; }

std::string logWithLongField(const LongFieldCase& c) {
  const std::string field(LongFieldLength, 'W');
  return transfers(1, 1) + c.before + field + c.after + transfers(3, 1);
}

/// Runs over ref.log with switches and no more than dataBytes of data; the run
/// must give what the reference run, without a limit, gave.
void expectTheReferenceWithin(const Sandbox& sandbox, const Reference& reference,
                              const std::string& switches, std::uint64_t dataBytes) {
  sandbox.write("run.cfg", configuration("ref.log", "run.txt", "run.ans") + switches);
  RunOptions options;
  options.dataSizeLimit = dataBytes;
  RunningTavrik run(sandbox, {"run.cfg"}, options);
  RunResult result = run.finish();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.output == reference.console) << "the console differs";
  EXPECT_TRUE(sandbox.read("RUN.TXT") == reference.plain) << "the plain report differs";
  EXPECT_TRUE(sandbox.read("RUN.ANS") == reference.ansi) << "the ANSI report differs";
}

class LongField : public ::testing::TestWithParam<LongFieldCase> {};

TEST_P(LongField, RunsWithinABaseAndThreeTimesItsLine) {
  if (dataLimitTellsNothing()) GTEST_SKIP() << "a data limit tells nothing here";
  const LongFieldCase& c = GetParam();
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, logWithLongField(c), c.switches);
  ASSERT_EQ(echoCount(reference.console), 3u);
  expectTheReferenceWithin(sandbox, reference, c.switches, BaseMemory + 3 * LongFieldLength);
}

INSTANTIATE_TEST_SUITE_P(
    Fault, LongField,
    ::testing::Values(
        LongFieldCase{"InNoField", "12:00:00 AB ",
                      "\r\n12:00:00 AB   User: SHORT at 14400 baud\r\n"
                      "12:00:01 AB Download [Zmodem] A.ZIP\r\n"
                      "12:00:09 AB Downloads 350 kilobytes, 1650 cps\r\n",
                      ""},
        LongFieldCase{"UserName", "12:00:00 AB   User: ",
                      " at 14400 baud\r\n"
                      "12:00:01 AB Download [Zmodem] A.ZIP\r\n"
                      "12:00:09 AB Downloads 350 kilobytes, 1650 cps\r\n",
                      ""},
        LongFieldCase{"Alias", "12:00:00 AB   User: SHORT at 14400 baud\r\n12:00:00 AB  Alias:",
                      "\r\n12:00:01 AB Download [Zmodem] A.ZIP\r\n"
                      "12:00:09 AB Downloads 350 kilobytes, 1650 cps\r\n",
                      "USEALIAS=yes\r\n"},
        LongFieldCase{"Protocol",
                      "12:00:00 AB   User: SHORT at 14400 baud\r\n12:00:01 AB Download [",
                      "] A.ZIP\r\n12:00:09 AB Downloads 350 kilobytes, 1650 cps\r\n", ""},
        LongFieldCase{"Kilobytes",
                      "12:00:00 AB   User: SHORT at 14400 baud\r\n"
                      "12:00:01 AB Download [Zmodem] A.ZIP\r\n12:00:09 AB Downloads 35",
                      " kilobytes, 1650 cps\r\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FaultMemory, TooLittleForALineEndsWithOutOfStringSpaceAndWholeLines) {
  if (dataLimitTellsNothing()) GTEST_SKIP() << "a data limit tells nothing here";
  Sandbox sandbox;
  const std::string log = transfers(1, 2) + "12:00:00 AB " + std::string(LongFieldLength, 'W') +
                          "\r\n" + transfers(3, 1);
  Reference reference = referenceRun(sandbox, log, WithoutBestSections);
  sandbox.write("run.cfg", configuration("ref.log", "run.txt", "run.ans") + WithoutBestSections);
  RunOptions options;
  options.dataSizeLimit = BaseMemory + LongFieldLength / 2;
  RunningTavrik run(sandbox, {"run.cfg"}, options);
  RunResult result = run.finish();
  EXPECT_EQ(result.exitCode, 255);
  const std::string echoed = firstLines(reference.console, BannerLines + 2 * EchoLines);
  EXPECT_EQ(maskAddress(result.output), echoed + errorReport("Out of string space"));
  EXPECT_EQ(sandbox.read("RUN.TXT"), firstLines(reference.plain, ReportHeadLines + 2));
  EXPECT_EQ(sandbox.read("RUN.ANS"), firstLines(reference.ansi, ReportHeadLines + 2));
}

// Each long field is held once: the caller's fields and the best record share
// the buffer of the line each came from, so that a run takes the base and the
// bytes of the fields it holds at one time, no more.

/// Runs over log with no more than the base and heldBytes of data, as a run
/// without a limit does. The best records are kept but not shown.
void expectTheRunWithin(const std::string& log, std::uint64_t heldBytes) {
  Sandbox sandbox;
  const Reference reference = referenceRun(sandbox, log, WithoutBestSections);
  expectTheReferenceWithin(sandbox, reference, WithoutBestSections, BaseMemory + heldBytes);
}

TEST(FaultMemory, ALongNameProtocolAndKilobytesOfOneTransferAreEachHeldOnce) {
  if (dataLimitTellsNothing()) GTEST_SKIP() << "a data limit tells nothing here";
  const std::string log = "12:00:00 AB   User: " + std::string(LongFieldLength, 'N') +
                          " at 14400 baud\r\n12:00:01 AB Download [" +
                          std::string(LongFieldLength, 'P') +
                          "] A.ZIP\r\n12:00:09 AB Downloads " + std::string(LongFieldLength, '3') +
                          " kilobytes, 1650 cps\r\n" + transfers(1, 1);
  expectTheRunWithin(log, 3 * LongFieldLength);
}

TEST(FaultMemory, TwoCallersWithLongNamesTakeNoMoreThanBothNames) {
  if (dataLimitTellsNothing()) GTEST_SKIP() << "a data limit tells nothing here";
  std::string log;
  for (char name : {'A', 'B'}) {
    log += "12:00:00 AB   User: " + std::string(LongFieldLength, name) +
           " at 14400 baud\r\n12:00:01 AB Download [Zmodem] A.ZIP\r\n"
           "12:00:09 AB Downloads 350 kilobytes, 1650 cps\r\n";
  }
  expectTheRunWithin(log, 2 * LongFieldLength);
}

// Logs whose line never ends: the signal is acted on all the same.

/// Waits until the run has the file at path open; Linux only: it looks at /proc.
bool waitUntilOpen(pid_t pid, const std::string& path, int timeoutSeconds = 60) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(path);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
      if (std::filesystem::read_symlink(entry.path(), error) == wanted) return true;
    }
    usleep(10000);
  }
  return false;
}

/// Where a line that never ends comes from: a FIFO fed with NULs (which the
/// run drops) and never a CR, devices that read as NULs for ever, and a
/// sparse file of NULs far larger than the run can read in the test's time.
enum class EndlessLog { FifoOfNuls, DevZero, DevFull, SparseFile };

class EndlessLine : public ::testing::TestWithParam<std::tuple<EndlessLog, int>> {};

std::string endlessLogName(EndlessLog kind) {
  switch (kind) {
    case EndlessLog::FifoOfNuls: return "FifoOfNuls";
    case EndlessLog::DevZero: return "DevZero";
    case EndlessLog::DevFull: return "DevFull";
    default: return "SparseFile";
  }
}

void PrintTo(EndlessLog kind, std::ostream* out) { *out << endlessLogName(kind); }

std::string endlessLogPath(EndlessLog kind, const Sandbox& sandbox) {
  switch (kind) {
    case EndlessLog::DevZero: return "/dev/zero";
    case EndlessLog::DevFull: return "/dev/full";
    default: return sandbox.path("feed.log");
  }
}

TEST_P(EndlessLine, StillEndsAtTheSignal) {
  auto [kind, signal] = GetParam();
  const bool fromFifo = kind == EndlessLog::FifoOfNuls;
  Sandbox sandbox;
  const std::string first = transfers(1, 1);
  Reference reference = referenceRun(sandbox, first, WithoutBestSections);
  const std::string log = endlessLogPath(kind, sandbox);
  if (kind == EndlessLog::SparseFile) {
    sandbox.write("feed.log", "");
    std::filesystem::resize_file(log, std::uintmax_t{64} << 30);
  }
  sandbox.write("run.cfg", configuration(log, "run.txt", "run.ans") + WithoutBestSections);
  std::optional<FifoFeed> feed;
  if (fromFifo) feed.emplace(log);
  RunningTavrik run(sandbox, {"run.cfg"});
  std::atomic<bool> stop = false;
  std::thread writer;
  if (fromFifo) {
    ASSERT_TRUE(feed->open()) << "tavrik never opened its log";
    // A transfer, then a line that goes on and on: NULs, which it drops, and never a CR.
    writer = std::thread([&] {
      try {
        feed->write(first);
        const std::string nuls(64 << 10, '\0');
        while (!stop) feed->write(nuls);
      } catch (const std::runtime_error&) {
        // the run has ended
      }
    });
    ASSERT_TRUE(run.waitForOutput(firstLines(reference.console, BannerLines + EchoLines)));
  } else {
    ASSERT_TRUE(waitUntilOpen(run.pid(), log));
  }
  usleep(100000);  // the run is deep in the endless line
  const auto sent = std::chrono::steady_clock::now();
  kill(run.pid(), signal);
  RunResult result = run.finish(10);
  const auto took = std::chrono::steady_clock::now() - sent;
  stop = true;
  if (writer.joinable()) writer.join();

  EXPECT_LT(took, std::chrono::seconds(3)) << "no hang";
  const std::size_t rows = fromFifo ? 1 : 0;
  if (signal == SIGINT) {
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.output.ends_with("*Break*")) << result.output;
  } else {
    EXPECT_EQ(result.signal, signal);
  }
  EXPECT_EQ(sandbox.read("RUN.TXT"), firstLines(reference.plain, ReportHeadLines + rows));
  EXPECT_EQ(sandbox.read("RUN.ANS"), firstLines(reference.ansi, ReportHeadLines + rows));
}

INSTANTIATE_TEST_SUITE_P(Fault, EndlessLine,
                         ::testing::Combine(::testing::Values(EndlessLog::FifoOfNuls,
                                                              EndlessLog::DevZero,
                                                              EndlessLog::DevFull,
                                                              EndlessLog::SparseFile),
                                            ::testing::Values(SIGINT, SIGTERM, SIGHUP)),
                         [](const auto& info) {
                           int signal = std::get<1>(info.param);
                           std::string name = signal == SIGINT    ? "Int"
                                              : signal == SIGTERM ? "Term"
                                                                  : "Hup";
                           return endlessLogName(std::get<0>(info.param)) + name;
                         });

TEST(FaultLog, AFifoLineWithoutEndStopsAtTheCapWithOutOfStringSpace) {
  Sandbox sandbox;
  const std::string first = transfers(1, 1);
  Reference reference = referenceRun(sandbox, first, WithoutBestSections);
  sandbox.write("run.cfg", configuration("feed.log", "run.txt", "run.ans") + WithoutBestSections);
  FifoFeed feed(sandbox.path("feed.log"));
  RunningTavrik run(sandbox, {"run.cfg"});
  ASSERT_TRUE(feed.open()) << "tavrik never opened its log";
  std::thread writer([&] {
    try {
      feed.write(first);
      const std::string bytes(64 << 10, 'x');  // never a CR, and nothing that is dropped
      for (std::size_t sent = 0; sent <= 2 * LineCap; sent += bytes.size()) feed.write(bytes);
    } catch (const std::runtime_error&) {
      // the run has ended
    }
  });
  RunResult result = run.finish();
  writer.join();
  EXPECT_EQ(result.exitCode, 255);
  const std::string echoed = firstLines(reference.console, BannerLines + EchoLines);
  EXPECT_EQ(maskAddress(result.output), echoed + errorReport("Out of string space"));
  EXPECT_EQ(sandbox.read("RUN.TXT"), firstLines(reference.plain, ReportHeadLines + 1));
  EXPECT_EQ(sandbox.read("RUN.ANS"), firstLines(reference.ansi, ReportHeadLines + 1));
}

/// Random bytes with no Ctrl-Z, so that all of them are read, and now and
/// then a transfer whose caller's name is random bytes too.
std::string noise(std::size_t size, int* transferCount) {
  std::mt19937 random(20240611);
  auto byte = [&](int low) {
    char b = static_cast<char>(low + static_cast<int>(random() % static_cast<unsigned>(256 - low)));
    return b == '\x1A' ? '\x9A' : b;
  };
  std::string log = "\r";  // a CR first, so that the log is read by CR, LFs and all
  *transferCount = 0;
  while (log.size() < size) {
    for (int i = 0; i < 4096; ++i) log += byte(0);
    std::string name;
    for (int i = 0; i < 12; ++i) name += byte(0x20);  // no line end, no escape, no Ctrl-Z
    log += "\r12:00:00 AB   User: " + name + " at 14400 baud\r";
    log += "12:00:01 AB Download [Zmodem] X\r12:00:09 AB Downloads 5 kilobytes, 100 cps\r";
    ++*transferCount;
  }
  return log;
}

TEST(FaultLog, RandomBytesGiveWellFormedReports) {
  Sandbox sandbox;
  int transferCount = 0;
  sandbox.write("host.log", noise(4 << 20, &transferCount));
  sandbox.write("run.cfg", configuration("host.log", "run.txt", "run.ans"));
  RunResult result = runTavrik(sandbox, {"run.cfg"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.output.ends_with(closingBanner()));
  EXPECT_EQ(echoCount(result.output), static_cast<std::size_t>(transferCount));
  std::string plain = sandbox.read("RUN.TXT");
  EXPECT_TRUE(allLinesEndInCrLf(plain));
  EXPECT_EQ(lineCount(plain), static_cast<std::size_t>(transferCount) + 14);
  EXPECT_EQ(withoutEscapes(sandbox.read("RUN.ANS")), plain);
}

// Report paths that reach the log or the other report by another way than
// the symbolic link of the report tests.

struct ClashCase {
  const char* name;
  const char* plainPath;
  const char* ansiPath;
};

void PrintTo(const ClashCase& c, std::ostream* out) { *out << c.name; }

class Clash : public ::testing::TestWithParam<ClashCase> {};

TEST_P(Clash, IsRefusedAndTheLogKept) {
  const ClashCase& c = GetParam();
  Sandbox sandbox;
  const std::string log = transfers(1, 3);
  sandbox.write("host.log", log);
  sandbox.write("other.txt", "the plain report\r\n");
  std::filesystem::create_hard_link(sandbox.path("host.log"), sandbox.path("hard.log"));
  std::filesystem::create_hard_link(sandbox.path("other.txt"), sandbox.path("hard.txt"));
  std::filesystem::create_directory(sandbox.path("sub"));
  std::filesystem::create_directory_symlink(".", sandbox.path("here"));
  std::string plainPath = c.plainPath;
  std::string ansiPath = c.ansiPath;
  for (std::string* path : {&plainPath, &ansiPath}) {
    if (path->starts_with("C:")) path->insert(2, sandbox.directory());
  }
  sandbox.write("run.cfg", configuration("host.log", plainPath, ansiPath));
  RunResult result = runTavrik(sandbox, {"run.cfg"});
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(maskAddress(result.output), startBanner() + errorReport("File already open"));
  EXPECT_EQ(sandbox.read("host.log"), log);
}

INSTANTIATE_TEST_SUITE_P(
    Fault, Clash,
    ::testing::Values(ClashCase{"PlainIsAHardLinkOfTheLog", "hard.log", "a.ans"},
                      ClashCase{"AnsiIsAHardLinkOfTheLog", "a.txt", "HARD.LOG"},
                      ClashCase{"AnsiIsAHardLinkOfThePlain", "other.txt", "hard.txt"},
                      ClashCase{"PlainIsTheLogInCapitals", "HOST.LOG", "a.ans"},
                      ClashCase{"PlainIsTheLogThroughDotAndDotDot", ".\\sub\\..\\host.log",
                                "a.ans"},
                      ClashCase{"AnsiIsTheLogFromTheRootOfDriveC", "a.txt", "C:/host.log"},
                      ClashCase{"AnsiIsTheLogThroughALinkedDirectory", "a.txt", "here/host.log"}),
    [](const auto& info) { return std::string(info.param.name); });

// Report paths that cannot be written.

struct UnusableCase {
  const char* name;
  const char* plainPath;
  const char* ansiPath;
  const char* message;
};

void PrintTo(const UnusableCase& c, std::ostream* out) { *out << c.name; }

class UnusableReport : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(UnusableReport, GivesItsErrorReport) {
  const UnusableCase& c = GetParam();
  Sandbox sandbox;
  sandbox.write("host.log", transfers(1, 3));
  std::filesystem::create_directory(sandbox.path("reports"));
  sandbox.write("run.cfg", configuration("host.log", c.plainPath, c.ansiPath));
  RunResult result = runTavrik(sandbox, {"run.cfg"});
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(maskAddress(result.output), startBanner() + errorReport(c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Fault, UnusableReport,
    ::testing::Values(
        UnusableCase{"PlainInAMissingDirectory", "nowhere\\a.txt", "a.ans", "Path not found"},
        UnusableCase{"AnsiInAMissingDirectory", "a.txt", "nowhere/a.ans", "Path not found"},
        UnusableCase{"PlainIsADirectory", "reports", "a.ans", "Path/File access error"},
        UnusableCase{"AnsiIsADirectory", "a.txt", "Reports", "Path/File access error"}),
    [](const auto& info) { return std::string(info.param.name); });

// An ANSI report that cannot be opened stops the run before anything is
// written: the plain report of an earlier run is left as it was.

class UnopenableAnsiReport : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(UnopenableAnsiReport, LeavesTheOldPlainReportAsItWas) {
  const UnusableCase& c = GetParam();
  Sandbox sandbox;
  const std::string yesterday = "yesterday's report\r\n";
  sandbox.write("host.log", transfers(1, 3));
  sandbox.write("PLAIN.TXT", yesterday);
  std::filesystem::create_directory(sandbox.path("sub"));
  std::filesystem::create_hard_link(sandbox.path("PLAIN.TXT"), sandbox.path("HARD.TXT"));
  std::filesystem::create_symlink("PLAIN.TXT", sandbox.path("LINK.TXT"));
  sandbox.write("run.cfg", configuration("host.log", c.plainPath, c.ansiPath));
  RunResult result = runTavrik(sandbox, {"run.cfg"});
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(maskAddress(result.output), startBanner() + errorReport(c.message));
  EXPECT_EQ(sandbox.read("PLAIN.TXT"), yesterday);
}

INSTANTIATE_TEST_SUITE_P(
    Fault, UnopenableAnsiReport,
    ::testing::Values(
        UnusableCase{"SameNameInOtherCapitals", "plain.txt", "Plain.Txt", "File already open"},
        UnusableCase{"SameFileThroughDotDot", "plain.txt", "sub/../PLAIN.TXT",
                     "File already open"},
        UnusableCase{"HardLinkOfThePlain", "plain.txt", "hard.txt", "File already open"},
        UnusableCase{"SymbolicLinkToThePlain", "plain.txt", "link.txt", "File already open"},
        UnusableCase{"PlainThroughALinkAnsiByName", "link.txt", "plain.txt", "File already open"},
        UnusableCase{"RefusedName", "plain.txt", "a*.ans", "Bad file name"},
        UnusableCase{"MissingDirectory", "plain.txt", "nowhere/a.ans", "Path not found"},
        UnusableCase{"ADirectory", "plain.txt", "sub", "Path/File access error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FaultReadOnlyReport, AReadOnlyAnsiReportLeavesTheOldPlainReportAsItWas) {
  std::optional<Credentials> as;
  if (getuid() == 0) {
    const struct passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "running as root with no user nobody to become";
    as = Credentials{nobody->pw_uid, nobody->pw_gid};
  }
  Sandbox sandbox;
  sandbox.write("host.log", transfers(1, 3));
  sandbox.write("run.cfg", configuration("host.log", "plain.txt", "locked.ans"));
  sandbox.write("PLAIN.TXT", "yesterday\r\n");
  sandbox.write("LOCKED.ANS", "kept\r\n");
  chmod(sandbox.path("PLAIN.TXT").c_str(), 0666);
  chmod(sandbox.path("LOCKED.ANS").c_str(), 0444);
  chmod(sandbox.directory().c_str(), 0755);
  RunningTavrik run(sandbox, {"run.cfg"}, as);
  RunResult result = run.finish();
  if (result.exitCode == 126 || result.exitCode == 127) {
    GTEST_SKIP() << "the run could not become the user nobody or run " TAVRIK_BINARY;
  }
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(maskAddress(result.output), startBanner() + errorReport("Path/File access error"));
  EXPECT_EQ(sandbox.read("PLAIN.TXT"), "yesterday\r\n");
  EXPECT_EQ(sandbox.read("LOCKED.ANS"), "kept\r\n");
}

TEST(FaultReadOnlyReport, IsRefusedAndKept) {
  std::optional<Credentials> as;
  if (getuid() == 0) {
    // Root writes to any file: the run becomes the unprivileged user nobody.
    const struct passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "running as root with no user nobody to become";
    as = Credentials{nobody->pw_uid, nobody->pw_gid};
  }
  Sandbox sandbox;
  sandbox.write("host.log", transfers(1, 3));
  sandbox.write("run.cfg", configuration("host.log", "locked.txt", "a.ans"));
  sandbox.write("LOCKED.TXT", "kept\r\n");
  chmod(sandbox.path("LOCKED.TXT").c_str(), 0444);
  chmod(sandbox.directory().c_str(), 0755);  // nobody may look into the sandbox
  RunningTavrik run(sandbox, {"run.cfg"}, as);
  RunResult result = run.finish();
  if (result.exitCode == 126 || result.exitCode == 127) {
    GTEST_SKIP() << "the run could not become the user nobody or run " TAVRIK_BINARY;
  }
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(maskAddress(result.output), startBanner() + errorReport("Path/File access error"));
  EXPECT_EQ(sandbox.read("LOCKED.TXT"), "kept\r\n");
}

}  // namespace
}  // namespace tavrik::testing
