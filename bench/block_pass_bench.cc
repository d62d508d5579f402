// tavrik_block_pass_bench: the block pass alone, in each form this processor
// runs, over logs held in memory in the reader's 128 KiB blocks: GB/s (the
// best of several timed rounds) and, where valgrind is installed, callgrind's
// instructions per line, counted in a run of this program under it.
//
//   tavrik_block_pass_bench LOG...        every form on every log
//   tavrik_block_pass_bench --once FORM LOG   one pass, for callgrind
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes/block_pass.h"

namespace {

using tavrik::BlockPass;
using tavrik::BlockPassForm;
using tavrik::StepMarks;

constexpr std::size_t ReadBlock = 128 * 1024;
constexpr tavrik::BlockPassOptions Options{tavrik::LineEnds::CarriageReturn, false};

std::string contentsOf(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tavrik_block_pass_bench: cannot read %s\n", path);
    std::exit(1);
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// What a pass over a log found: its lines, and those with an anchor.
struct Counts {
  std::uint64_t lines = 0;
  std::uint64_t anchoredLines = 0;
};

/// One pass over log, block by block, folding the line ends of each block
/// into a sum that keeps the work from being optimised away.
std::uint64_t passOverLog(BlockPass pass, std::string_view log, std::vector<StepMarks>& marks) {
  std::uint64_t sum = 0;
  for (std::size_t at = 0; at < log.size(); at += ReadBlock) {
    const std::size_t size = std::min(ReadBlock, log.size() - at);
    pass(log.data() + at, size, marks.data());
    sum ^= marks[size / tavrik::BlockStep / 2].ends;
  }
  return sum;
}

/// The lines of log (its LFs, as wc -l counts them) and those that hold an
/// anchor, walked out of the portable form's marks; a line cut by a block end counts as two there.
Counts countsOf(std::string_view log) {
  Counts counts;
  counts.lines = static_cast<std::uint64_t>(std::count(log.begin(), log.end(), '\n'));
  std::vector<StepMarks> marks(tavrik::marksFor(ReadBlock));
  for (std::size_t at = 0; at < log.size(); at += ReadBlock) {
    const std::size_t size = std::min(ReadBlock, log.size() - at);
    tavrik::blockPassForms().front().passFor(Options)(log.data() + at, size, marks.data());
    bool anchored = false;
    for (std::size_t byte = 0; byte < size; ++byte) {
      const StepMarks& step = marks[byte / tavrik::BlockStep];
      const std::uint64_t bit = std::uint64_t{1} << (byte % tavrik::BlockStep);
      anchored = anchored || (step.anchors & bit) != 0;
      if ((step.ends & bit) == 0) continue;
      if (anchored) ++counts.anchoredLines;
      anchored = false;
    }
  }
  return counts;
}

double gigabytesPerSecond(BlockPass pass, std::string_view log) {
  std::vector<StepMarks> marks(tavrik::marksFor(ReadBlock));
  double best = 0;
  for (int round = 0; round < 15; ++round) {
    const auto start = std::chrono::steady_clock::now();
    static_cast<void>(passOverLog(pass, log, marks));
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    best = std::max(best, static_cast<double>(log.size()) / seconds.count() / 1e9);
  }
  return best;
}

/// Callgrind's instructions in the pass itself (every form's driver is
/// named passSteps...) for one pass of form over log, or -1 without valgrind.
double instructionsUnderCallgrind(const char* self, std::string_view form, const char* log) {
  if (std::system("command -v valgrind >/dev/null 2>&1") != 0) return -1;
  std::ostringstream command;
  command << "valgrind --tool=callgrind --callgrind-out-file=/dev/null '--toggle-collect=*passSteps*' '"
          << self << "' --once " << form << " '" << log << "' 2>&1 >/dev/null";
  std::FILE* out = ::popen(command.str().c_str(), "r");
  if (out == nullptr) return -1;
  double collected = -1;
  char line[512];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    const std::string_view text(line);
    const std::size_t at = text.find("Collected : ");
    if (at != std::string_view::npos) collected = std::strtod(line + at + 12, nullptr);
  }
  ::pclose(out);
  return collected;
}

const BlockPassForm* formNamed(std::string_view name) {
  for (const BlockPassForm& form : tavrik::blockPassForms()) {
    if (form.name == name) return &form;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--once") {
    const BlockPassForm* form = formNamed(argv[2]);
    if (form == nullptr) return 1;
    const std::string log = contentsOf(argv[3]);
    std::vector<StepMarks> marks(tavrik::marksFor(ReadBlock));
    std::printf("%llx\n", static_cast<unsigned long long>(passOverLog(form->passFor(Options), log, marks)));
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: tavrik_block_pass_bench LOG... | --once FORM LOG\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string log = contentsOf(argv[i]);
    const Counts counts = countsOf(log);
    std::printf("%s: %zu bytes, %llu lines, %llu with an anchor (CR file, no aliases)\n", argv[i], log.size(),
                static_cast<unsigned long long>(counts.lines),
                static_cast<unsigned long long>(counts.anchoredLines));
    for (const BlockPassForm& form : tavrik::blockPassForms()) {
      const double instructions = instructionsUnderCallgrind(argv[0], form.name, argv[i]);
      std::printf("  %-9s %6.2f GB/s", std::string(form.name).c_str(),
                  gigabytesPerSecond(form.passFor(Options), log));
      if (instructions >= 0) {
        std::printf("  %6.1f instructions per line", instructions / static_cast<double>(counts.lines));
      }
      std::printf("\n");
    }
  }
  return 0;
}
