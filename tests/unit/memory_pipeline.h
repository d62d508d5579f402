// A whole run of the program in memory: log bytes in, both reports and the
// console text out, and the properties that every such run must have. The
// pipeline fuzzer and the unit tests share it, so a fuzz finding replays here.
#pragma once

#include <string>
#include <string_view>

#include "app/program.h"

namespace tavrik::testing {

/// The switches of a run's configuration.
struct PipelineSwitches {
  bool calcTopCps = true;
  bool calcTopEff = true;
  bool useAlias = false;
};

/// What one run left behind.
struct PipelineRun {
  RunOutcome outcome;
  std::string plainReport;
  std::string ansiReport;
  std::string console;
  /// Descriptors that the run left open.
  std::size_t openDescriptors = 0;
};

/// Where a run finds itself: its console on a terminal or not, and whether
/// the reports of an earlier run are already there to be replaced.
struct PipelineScene {
  bool onTerminal = false;
  bool reportsThere = false;
};

/// Runs the program on a MemorySystem whose configuration names log and two
/// reports; closing the file failingClose (a name in the working directory) fails.
PipelineRun runPipeline(std::string_view log, const PipelineSwitches& switches,
                        const std::string& failingClose = {}, const PipelineScene& scene = {});

/// The first property that a run over log in scene breaks, or the empty
/// text. Reports already there must be replaced, not extended; a run on a
/// terminal must leave it as it found it.
std::string pipelineFault(std::string_view log, const PipelineSwitches& switches,
                          const PipelineScene& scene);

/// pipelineFault of a fuzz input: its first byte chooses the switches (bit 0
/// CALCTOPCPS, bit 1 CALCTOPEFF, bit 2 USEALIAS) and the scene (bit 3 on a
/// terminal, bit 4 reports there), the rest is the log. One run per input.
std::string pipelineFaultOfInput(std::string_view input);

}  // namespace tavrik::testing
