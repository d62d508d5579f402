// Files past the sizes that 32 bits of offset hold, signed and unsigned, as a
// 32-bit host meets them: a sparse log whose transfers end at a Ctrl-Z, and
// reports that replace such files. Each run is the run over the transfers alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "tests/e2e/fault_helpers.h"
#include "tests/e2e/harness.h"

namespace tavrik::testing {
namespace {

struct LargeFileCase {
  const char* name;
  std::uintmax_t size;
};

void PrintTo(const LargeFileCase& c, std::ostream* out) { *out << c.name; }

class LargeFile : public ::testing::TestWithParam<LargeFileCase> {};

/// Runs run.cfg, which writes RUN.TXT and RUN.ANS, and expects the bytes of the reference run.
void expectTheReferenceRun(const Sandbox& sandbox, const Reference& reference) {
  RunResult result = runTavrik(sandbox, {"run.cfg"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, reference.console);
  EXPECT_EQ(sandbox.read("RUN.TXT"), reference.plain);
  EXPECT_EQ(sandbox.read("RUN.ANS"), reference.ansi);
}

TEST_P(LargeFile, ASparseLogIsReadUpToTheCtrlZAfterItsTransfers) {
  Sandbox sandbox;
  const std::string log = transfers(1, 3);
  Reference reference = referenceRun(sandbox, log);
  sandbox.write("big.log", log + "\x1A");
  std::filesystem::resize_file(sandbox.path("big.log"), GetParam().size);
  sandbox.write("run.cfg", configuration("big.log", "run.txt", "run.ans"));
  expectTheReferenceRun(sandbox, reference);
}

TEST_P(LargeFile, ReportsReplaceSparseFilesOfThatSize) {
  Sandbox sandbox;
  Reference reference = referenceRun(sandbox, transfers(1, 3));
  for (const char* name : {"RUN.TXT", "RUN.ANS"}) {
    sandbox.write(name, "old");
    std::filesystem::resize_file(sandbox.path(name), GetParam().size);
  }
  sandbox.write("run.cfg", configuration("ref.log", "run.txt", "run.ans"));
  expectTheReferenceRun(sandbox, reference);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeFile,
                         ::testing::Values(LargeFileCase{"PastTwoGiB", (std::uintmax_t{2} << 30) + 1},
                                           LargeFileCase{"PastFourGiB", (std::uintmax_t{4} << 30) + 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrik::testing
