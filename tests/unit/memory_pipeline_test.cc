// Whole runs on the in-memory host, and the fuzz findings replayed through the
// pipeline fuzzer's own entry point.
#include "tests/unit/memory_pipeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrik::testing {
namespace {

// One caller and one download. The row expected below follows from these numbers: 1650 cps against
// a tenth of 14400 baud is 1650 / 1440 = 1.146, shown as 115%.
const std::string JohnDoeLog =
    "12:00:00 AB   User: JOHN DOE at 14400 baud\r\n"
    "12:00:01 AB Download [Zmodem] A.ZIP\r\n"
    "12:00:09 AB Downloads 350 kilobytes, 1650 cps\r\n";

// Splits at each CR LF. Bytes after the last CR LF are dropped, so a report that lost its final
// line end comes out one line short and fails the counts below.
std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;
}

TEST(MemoryPipeline, SmallLogGivesBothReportsAndTheEcho) {
  PipelineRun run = runPipeline(JohnDoeLog, {});
  EXPECT_EQ(run.outcome.exitCode, 0);
  std::vector<std::string> plain = linesOf(run.plainReport);
  ASSERT_EQ(plain.size(), 15u);  // head, one row, table end, two best sections, footer
  // The first four lines are the head, so index 4 is the only row. Each \xB3 needs the space or
  // the end of the literal after it, because a hex escape swallows hex digits that follow.
  EXPECT_EQ(plain[4],
            "\xB3 JOHN DOE              \xB3 Zmodem   \xB3 14400 \xB3    350 K \xB3    1650 \xB3"
            " Down \xB3 115% \xB3");
  EXPECT_EQ(linesOf(run.ansiReport).size(), 15u);
  EXPECT_NE(run.console.find("Processing: JOHN DOE CPS: 1650 Kilo: 350 Baud: 14400\r\n"),
            std::string::npos);
  EXPECT_TRUE(run.console.ends_with("  Session Completed.\r\n"));
}

TEST(MemoryPipeline, SwitchesChooseTheBestSections) {
  struct Case {
    PipelineSwitches switches;
    std::size_t lines;
  };
  // Each best section is worth 4 lines: 7 with none, 11 with either, 15 with both. The third case
  // also turns useAlias on, which must not change the count.
  const Case cases[] = {{{true, true, false}, 15}, {{true, false, false}, 11},
                        {{false, true, true}, 11}, {{false, false, false}, 7}};
  for (const Case& c : cases) {
    PipelineRun run = runPipeline(JohnDoeLog, c.switches);
    EXPECT_EQ(linesOf(run.plainReport).size(), c.lines)
        << c.switches.calcTopCps << c.switches.calcTopEff;
  }
}

// Each file is closed once, by the step that is done with it or by the end of
// a failed run: a close that fails stops the run with its error, what was
// written stays, and no file is left open.
TEST(MemoryPipeline, AFailingCloseIsReportedAndWhatWasWrittenStays) {
  const PipelineRun whole = runPipeline(JohnDoeLog, {});
  struct Case {
    const char* file;
    bool reportsWritten;  // the reports were done with before the close
  };
  const Case cases[] = {{"tavrik.cfg", false}, {"TRANSFERS.TXT", true}, {"TRANSFERS.ANS", true},
                        {"host.log", true}};
  for (const Case& c : cases) {
    const PipelineRun run = runPipeline(JohnDoeLog, {}, c.file);
    EXPECT_EQ(run.outcome.exitCode, 255) << c.file;
    EXPECT_NE(run.console.find("\r\nDevice I/O error in line "), std::string::npos) << c.file;
    EXPECT_EQ(run.openDescriptors, 0u) << c.file;
    EXPECT_EQ(run.plainReport, c.reportsWritten ? whole.plainReport : "") << c.file;
    EXPECT_EQ(run.ansiReport, c.reportsWritten ? whole.ansiReport : "") << c.file;
  }
}

TEST(MemoryPipeline, OddLogsKeepEveryPropertyOfARun) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string input;  // the first byte chooses the switches, as for the fuzzer
  };
  const Case cases[] = {
      {"nothing at all", ""},
      {"switches alone", "G"},
      {"the example's callers", "G" + JohnDoeLog},
      {"a Ctrl-Z first", "G\x1a" + JohnDoeLog},
      {"escape in a name", "G12:00:00 AB   User: \x1b[5mX at 2400 baud\r"
                           "12:00:09 AB Downloads 1 kilobytes, 10 cps\r"},
      {"line feed and CR in a name", "G12:00:00 AB   User: A\n\rB at 2400 baud\r"
                                     "12:00:09 AB Downloads 1 kilobytes, 10 cps\r"},
      {"console controls in a name", "G12:00:00 AB   User: \t\a\x0b\x1c\xff\t at 2400 baud\r"
                                    "12:00:09 AB Downloads 1 kilobytes, 10 cps\r"},
      {"NUL bytes everywhere", "G\0"s + "12:00:00 AB   User: A\0B at 2\0400 baud\r\n"s},
      {"a line longer than a read block",
       "D12:00:00 AB   User: " + std::string(200'000, 'N') + " at 9600 baud\r\n" +
           "12:00:09 AB Uploads 5 kilobytes, 10 cps\r\n"},
  };
  // Bits 3 and 4 of the first byte put the run on a terminal and over earlier reports.
  for (const Case& c : cases) {
    for (char scene : {0, 8, 16, 24}) {
      std::string input = c.input;
      if (!input.empty()) input.front() = static_cast<char>((input.front() & ~24) | scene);
      EXPECT_EQ(pipelineFaultOfInput(input), "") << c.name << ", scene " << int(scene);
    }
  }
}

TEST(MemoryPipeline, TheReportsAreTheSameOnATerminalAndOverEarlierReports) {
  const std::string log = JohnDoeLog + "12:01:00 AB   User: \x1b[5m\xb0\t at 2400 baud\r\n"
                          "12:01:09 AB Uploads 1 kilobytes, 10 cps\r\n";
  const PipelineRun plain = runPipeline(log, {});
  for (const PipelineScene& scene : {PipelineScene{true, false}, PipelineScene{false, true},
                                     PipelineScene{true, true}}) {
    const PipelineRun run = runPipeline(log, {}, {}, scene);
    EXPECT_EQ(run.plainReport, plain.plainReport) << scene.onTerminal << scene.reportsThere;
    EXPECT_EQ(run.ansiReport, plain.ansiReport) << scene.onTerminal << scene.reportsThere;
    EXPECT_EQ(run.openDescriptors, 0u);
  }
}

}  // namespace
}  // namespace tavrik::testing
