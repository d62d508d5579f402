// Files whose first line end is an LF, as Linux editors and hosts write them,
// and CR LF files with lines that end in LF alone, as a Linux tool appending
// to a DOS file leaves them: a run on them gives exactly what a run on their
// CR LF twins gives.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/e2e/fault_helpers.h"
#include "tests/e2e/harness.h"

namespace tavrik::testing {
namespace {

/// The text with every CR LF turned into an LF alone.
std::string withLfLineEnds(std::string text) {
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 1);
  return text;
}

/// A log of transfers with a long line that ends in LF alone first, so that
/// its deciding byte lies past the first read block.
std::string logWithALongFirstLine() {
  return "12:00:00 AB " + std::string(200000, 'x') + "\r\n" + transfers(1, 40);
}

enum class Form { CrLf, Lf, LfWithCrLfLines, CrLfWithLfLines };

std::string nameOf(Form form) {
  switch (form) {
    case Form::CrLf: return "CrLf";
    case Form::Lf: return "Lf";
    case Form::LfWithCrLfLines: return "LfWithCrLfLines";
    case Form::CrLfWithLfLines: return "CrLfWithLfLines";
  }
  return "";
}

/// The text with the CR of every other CR LF after the first dropped.
std::string withLfLinesAmongCrLf(const std::string& text) {
  std::string mixed;
  std::size_t lineEnds = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 2, "\r\n") == 0 && lineEnds++ % 2 == 1) continue;
    mixed += text[at];
  }
  return mixed;
}

std::string inForm(const std::string& text, Form form) {
  if (form == Form::CrLf) return text;
  if (form == Form::CrLfWithLfLines) return withLfLinesAmongCrLf(text);
  std::string lf = withLfLineEnds(text);
  if (form == Form::Lf) return lf;
  // After the first LF, every other line keeps its CR LF, which ends the line too.
  std::string mixed;
  std::size_t lineFeeds = 0;
  for (char c : lf) {
    if (c == '\n' && lineFeeds++ % 2 == 1) mixed += '\r';
    mixed += c;
  }
  return mixed;
}

class LfTwin : public ::testing::TestWithParam<std::tuple<Form, Form>> {};

TEST_P(LfTwin, GivesTheReportsOfTheCrLfRun) {
  auto [logForm, configurationForm] = GetParam();
  Sandbox sandbox;
  const std::string log = logWithALongFirstLine();
  const std::string lastKey = "CALCTOPCPS=no\r\n";  // its line end is the file's last byte
  Reference reference = referenceRun(sandbox, log, lastKey);
  ASSERT_EQ(lineCount(reference.plain), ReportHeadLines + 40 + 6) << "no best-rate section";
  sandbox.write("run.log", inForm(log, logForm));
  sandbox.write("run.cfg",
                inForm(configuration("run.log", "run.txt", "run.ans") + lastKey, configurationForm));
  RunResult result = runTavrik(sandbox, {"run.cfg"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, reference.console);
  EXPECT_EQ(result.errors, "") << "no line end needs a note";
  EXPECT_EQ(sandbox.read("RUN.TXT"), reference.plain);
  EXPECT_EQ(sandbox.read("RUN.ANS"), reference.ansi);
}

const auto EveryForm = ::testing::Values(Form::CrLf, Form::Lf, Form::LfWithCrLfLines, Form::CrLfWithLfLines);

INSTANTIATE_TEST_SUITE_P(
    LfFiles, LfTwin, ::testing::Combine(EveryForm, EveryForm),
    [](const auto& info) {
      return "Log" + nameOf(std::get<0>(info.param)) + "Configuration" +
             nameOf(std::get<1>(info.param));
    });

// Fed a byte at a time, every read ends a block: the deciding byte comes alone.
class ByteByByte : public ::testing::TestWithParam<Form> {};

TEST_P(ByteByByte, AFifoLogIsDecidedByItsFirstLineEnd) {
  Sandbox sandbox;
  const std::string log = "12:00:00 AB begin\r\n" + transfers(1, 3);
  Reference reference = referenceRun(sandbox, log);
  sandbox.write("run.cfg", configuration("feed.log", "run.txt", "run.ans"));
  FifoFeed feed(sandbox.path("feed.log"));
  RunningTavrik run(sandbox, {"run.cfg"});
  ASSERT_TRUE(feed.open());
  for (char c : inForm(log, GetParam())) feed.write(std::string(1, c));
  feed.close();
  RunResult result = run.finish();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, reference.console);
  EXPECT_EQ(sandbox.read("RUN.TXT"), reference.plain);
  EXPECT_EQ(sandbox.read("RUN.ANS"), reference.ansi);
}

INSTANTIATE_TEST_SUITE_P(LfFiles, ByteByByte, EveryForm,
                         [](const auto& info) { return nameOf(info.param); });
}  // namespace
}  // namespace tavrik::testing
