/*
 * Runs the whole program once on an in-memory host and judges what it left by general properties,
 * without a stored expected report. A fresh host gets a log, a configuration and perhaps old
 * reports; after the run, the outcome, the console text and both reports are copied out, so they
 * outlive the host. The checks then go in a fixed order, and the first broken property comes back
 * as a sentence, with an empty string for none.
 */
#include "tests/unit/memory_pipeline.h"

#include "report/layout.h"
#include "tests/escapes.h"
#include "tests/unit/memory_system.h"

namespace tavrik::testing {
namespace {

constexpr std::string_view LineEnd = "\r\n";
// The message in plainReportFault spells this number out, so the two must change together.
constexpr std::size_t FewestReportLines = 6;
/// The whole scroll region back, the cursor where it was, the default colours.
constexpr std::string_view TerminalRestored = "\x1b" "7\x1b[r\x1b" "8\x1b[0m";

std::string_view yesOrNo(bool on) { return on ? "Yes" : "No"; }

// The report names stand here in lower case, but runOn reads them back in upper case; a renamed
// report must change here, in prepareHost and in runOn.
std::string configurationText(const PipelineSwitches& switches) {
  std::string text = "LOGPATH=host.log\r\n";
  text += "OUTPUTASCII=transfers.txt\r\nOUTPUTANSI=transfers.ans\r\n";
  text += "CALCTOPCPS=" + std::string(yesOrNo(switches.calcTopCps)) + "\r\n";
  text += "CALCTOPEFF=" + std::string(yesOrNo(switches.calcTopEff)) + "\r\n";
  text += "USEALIAS=" + std::string(yesOrNo(switches.useAlias)) + "\r\n";
  return text;
}

/// What an earlier run left in each report: longer than a short report, and
/// neither beginning nor ending as one, so that a report written after it or
/// over it without cutting it off shows.
const std::string& earlierReport() {
  static const std::string text = [] {
    std::string lines;
    // 100 lines of 78 letters and a CR LF make 8000 bytes. If a shorter report were written over
    // them without a cut, the last line would still be letters and the footer check would fail.
    for (int i = 0; i < 100; ++i) lines += std::string(78, 'x') + std::string(LineEnd);
    return lines;
  }();
  return text;
}

/// A host whose working directory holds the log and the configuration, in
/// lower case: the program finds them by their upper-cased names. The reports
/// of an earlier run have the names that the program gives them.
void prepareHost(MemorySystem& host, std::string_view log, const PipelineSwitches& switches,
                 const PipelineScene& scene) {
  // This must come first: the relative names below resolve against the working directory, and
  // would otherwise land in the root.
  host.changeDirectory("/bbs/logs");
  host.addFile("host.log", std::string(log));
  host.addFile("tavrik.cfg", configurationText(switches));
  if (scene.reportsThere) {
    host.addFile("TRANSFERS.TXT", earlierReport());
    host.addFile("TRANSFERS.ANS", earlierReport());
  }
  host.standardOutputIsTerminal = scene.onTerminal;
}

// A missing file reads as an empty one, which plainReportFault then rejects for its missing CR LF.
std::string bytesOf(const MemorySystem& host, const std::string& path) {
  const std::string* bytes = host.fileBytes(path);
  return bytes != nullptr ? *bytes : std::string();
}

PipelineRun runOn(MemorySystem& host) {
  PipelineRun run;
  run.outcome = runProgram(host, host, "TAVRIK.CFG");
  run.console = host.standardOutput;
  run.plainReport = bytesOf(host, "TRANSFERS.TXT");
  run.ansiReport = bytesOf(host, "TRANSFERS.ANS");
  run.openDescriptors = host.openDescriptors();
  return run;
}

// Counts whole pairs only: "\r\r\n" gives 1, and a lone CR or LF gives 0.
std::size_t lineEndsIn(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find(LineEnd); at != std::string_view::npos;
       at = text.find(LineEnd, at + LineEnd.size())) {
    ++count;
  }
  return count;
}

const std::string& plainHead() {
  static const std::string head = [] {
    std::string lines;
    for (const Text& line : {centred(TitleText), Text(TopRule), headingLine(Frame::Plain),
                             Text(MiddleRule)}) {
      lines += line + std::string(LineEnd);
    }
    return lines;
  }();
  return head;
}

std::string plainReportFault(std::string_view report) {
  if (!report.ends_with(LineEnd)) return "the plain report does not end in CR LF";
  if (lineEndsIn(report) < FewestReportLines) return "the plain report has fewer than 6 lines";
  if (!report.starts_with(plainHead())) return "the plain report does not begin with its head";
  // The leading CR LF makes the footer a line of its own, not just the tail of a longer one.
  static const std::string footer = std::string(LineEnd) + centred(FooterText) + std::string(LineEnd);
  if (!report.ends_with(footer)) {
    return "the plain report does not end with its footer";
  }
  return {};
}

std::string consoleFault(std::string_view console, bool onTerminal) {
  if (onTerminal) {
    return console.ends_with(TerminalRestored) ? ""
                                               : "a run on a terminal did not leave it as it found it";
  }
  return console.ends_with("  Session Completed.\r\n")
             ? ""
             : "the console does not end with the closing banner";
}

// The outcome is checked before the reports, so that a run which stopped early is named as such
// and not blamed on an unfinished report.
std::string runFault(const PipelineRun& run, bool logHoldsEscape, bool onTerminal) {
  if (run.openDescriptors != 0) return "the run left a file open";
  if (run.outcome.exitCode != 0 || run.outcome.signal != 0) {
    return "the run ended with exit code " + std::to_string(run.outcome.exitCode) + ", signal " +
           std::to_string(run.outcome.signal);
  }
  if (std::string fault = plainReportFault(run.plainReport); !fault.empty()) return fault;
  // This also covers logs that hold an ESC, for which the comparison below is skipped.
  if (lineEndsIn(run.ansiReport) != lineEndsIn(run.plainReport)) {
    return "the reports differ in their number of lines";
  }
  // An ESC taken from the log into a field would start a sequence of its own.
  if (!logHoldsEscape && !showsAs(run.ansiReport, run.plainReport)) {
    return "the ANSI report without its escape sequences is not the plain report";
  }
  return consoleFault(run.console, onTerminal);
}

}  // namespace

PipelineRun runPipeline(std::string_view log, const PipelineSwitches& switches,
                        const std::string& failingClose, const PipelineScene& scene) {
  MemorySystem host;
  prepareHost(host, log, switches, scene);
  host.failingClose = failingClose;
  return runOn(host);
}

std::string pipelineFault(std::string_view log, const PipelineSwitches& switches,
                          const PipelineScene& scene) {
  const PipelineRun run = runPipeline(log, switches, {}, scene);
  // One ESC anywhere in the log, even outside a field, turns the comparison of the two reports
  // off.
  return runFault(run, log.find('\x1b') != std::string_view::npos, scene.onTerminal);
}

std::string pipelineFaultOfInput(std::string_view input) {
  // For example, 'G' is 0x47: bits 0 to 2 are set and bits 3 and 4 clear, so all three switches
  // are on, with no terminal and no earlier reports. Bits 5 to 7 are ignored. Empty input acts as
  // a zero byte with an empty log.
  unsigned char choice = input.empty() ? 0 : static_cast<unsigned char>(input.front());
  PipelineSwitches switches{(choice & 1) != 0, (choice & 2) != 0, (choice & 4) != 0};
  PipelineScene scene{(choice & 8) != 0, (choice & 16) != 0};
  return pipelineFault(input.empty() ? input : input.substr(1), switches, scene);
}

}  // namespace tavrik::testing
