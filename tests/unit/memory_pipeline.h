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

/// Runs the program on a MemorySystem whose configuration names log and two
/// reports; closing the file failingClose (a name in the working directory) fails.
PipelineRun runPipeline(std::string_view log, const PipelineSwitches& switches,
                        const std::string& failingClose = {});

/// The first property that a run over log breaks, or the empty text. The run
/// is made twice on one host, the second time with the console on a terminal:
/// it must replace the reports with the same bytes, not extend them.
std::string pipelineFault(std::string_view log, const PipelineSwitches& switches);

/// pipelineFault of a fuzz input: its first byte chooses the switches (bit 0
/// CALCTOPCPS, bit 1 CALCTOPEFF, bit 2 USEALIAS), the rest is the log.
std::string pipelineFaultOfInput(std::string_view input);

}  // namespace tavrik::testing
