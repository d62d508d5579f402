#include "app/program.h"

#include <new>
#include <string>
#include <optional>

#include "app/configuration.h"
#include "app/diagnosis.h"
#include "app/run_notes.h"
#include "base/console/console.h"
#include "base/files/file_table.h"
#include "base/files/line_decoder.h"
#include "base/host/host_system.h"
#include "base/host/standard_streams.h"
#include "base/host/system.h"
#include "base/host/terminal_host.h"
#include "base/paths/names.h"
#include "report/ansi_report.h"
#include "report/echo.h"
#include "report/layout.h"
#include "report/plain_report.h"
#include "report/version.h"
#include "scan/figures.h"
#include "scan/scanner.h"

namespace tavrik {
namespace {

constexpr std::string_view ProgramName = "Tavrik ";
constexpr std::string_view Version = "v" TAVRIK_VERSION " ";
/// A run that found no configuration file did nothing: scripts must see it.
constexpr int MissingConfigurationExit = 1;

bool isHelpSwitch(std::string_view text) {
  for (std::string_view spelling : HelpSwitches) {
    if (textEquals(text, spelling)) return true;
  }
  return false;
}

/// The name and version on one line, for scripts and package tools.
RunOutcome showVersion(TerminalHost& terminal) {
  std::string line = std::string(ProgramName) + std::string(trimTrailingBlanks(Version)) + "\n";
  std::string_view rest = line;
  // A write may take only part of the text: if 7 of the 14 bytes go out, the next turn offers the
  // other 7. An interrupted write is repeated. A write that takes nothing without an error ends
  // the loop, which would otherwise never finish.
  while (!rest.empty()) {
    std::size_t n = 0;
    const HostError error = terminal.writeStream(StandardOutput, rest.data(), rest.size(), &n);
    if (error == HostError::Interrupted) continue;
    if (error != HostError::None || n == 0) break;
    rest.remove_prefix(n);
  }
  return {};
}

class Program {
 public:
  // The callback set below holds this, so a Program must stay where it was built.
  Program(System& system, TerminalHost& terminal)
      : system_(system), console_(terminal), files_(system), plain_(files_), ansi_(files_) {
    // A slowly fed log still shows each transfer as it is counted.
    files_.setBeforeWaiting([this] { console_.writeOut(); });
  }

  RunOutcome run(std::string_view commandLine);

 private:
  /// The run up to its ordinary end; gives the exit code.
  int flow(std::string_view commandLine);
  void showHelp();
  void showMissingConfiguration();
  void showStartBanner();
  void showClosingBanner();
  /// The block mark, the name and version, and the credit line.
  void showBanner(std::optional<ConsoleColor> background);
  void readSettings();
  void scanLog();
  /// Hands one log line to the scanner, and a counted transfer on to the reports.
  void scanLine(const DecodedLine& line);
  void openReports();
  void reportTransfer(const TransferView& record);
  void finishReports();
  void showBestSection(BestSectionKind kind, const TransferRecord& record);
  RunOutcome reportError(const RunError& error);
  /// The note on the words of the configuration name that look like options, if any.
  void writeOptionsNote();
  RunOutcome stopOnBreak();
  /// A signal ends the run: no more of them, and output that would wait is given up.
  void giveUpWaitingWrites();

  System& system_;
  Console console_;
  FileTable files_;
  PlainReport plain_;
  AnsiReport ansi_;
  Text configFileName_;
  RunSettings settings_;
  ConfigurationNotes notes_;
  ScanState scan_;
  RateCache rates_;
  TransferFigures figures_;
  BestTransfers best_;
  long unnamedTransfers_ = 0;
  long countedTransfers_ = 0;
  long linesRead_ = 0;  // the lines given; every line of the log while no transfer counted
  std::string logLead_;  // the first bytes of the log
  LineDecoder* logLines_ = nullptr;  // the lines of the log while it is scanned
};

RunOutcome Program::run(std::string_view commandLine) {
  try {
    int exitCode = flow(commandLine);  // each file was closed by the step that opened it
    console_.finish();
    return {exitCode, 0};
  } catch (const RunError& error) {
    return reportError(error);
  } catch (const std::bad_alloc&) {
    return reportError({ErrorCode::OutOfStringSpace, {Subject::Memory, Action::None}, {}});
  } catch (const BreakRequest&) {
    return stopOnBreak();
  } catch (const TerminationRequest& request) {
    giveUpWaitingWrites();
    files_.closeAllFilesQuietly();
    console_.finish();
    return {0, request.signal};
  }
}

int Program::flow(std::string_view commandLine) {
  Text& configFileName = configFileName_;
  configFileName = commandLine;
  console_.setTextMode();
  console_.clearScreen();
  if (isHelpSwitch(upperCase(configFileName))) {
    showHelp();
    showClosingBanner();
    return 0;
  }
  if (configFileName.empty()) configFileName = "tavrik.cfg";
  if (findFile(system_, configFileName, {Subject::Configuration, Action::Find}).empty()) {
    showMissingConfiguration();
    showClosingBanner();
    return MissingConfigurationExit;
  }
  showStartBanner();
  readSettings();
  scanLog();
  const std::string utf16 = explainUtf16(settings_.logPath, logLead_);
  if (!utf16.empty()) console_.writeNote(utf16);
  // Here rather than in scanLog: more code there costs its line loop a register.
  if (unnamedTransfers_ > 0) console_.writeNote(explainUnnamedTransfers(unnamedTransfers_));
  if (countedTransfers_ == 0) {
    console_.writeNote(explainNoTransfers(
        {settings_.logPath, configFileName_, logLead_, linesRead_, HostStandardInput}));
  }
  showClosingBanner();
  return 0;
}

void Program::showHelp() {
  console_.writeLine("For more information reffer to the documentation");
  console_.writeLine("Usage: Tavrik <Config File>.<Ext>");
  console_.writeLine("Note: The config file can be modified with any text editor.");
  console_.writeLine("");
  console_.writeNote(explainManual(HostManual));
}

void Program::showMissingConfiguration() {
  console_.playTone(100, 100);
  console_.writeLine("You must either specify a Config File or have Tavrik.cfg in your the current");
  console_.writeLine("directory!");
  console_.writeLine("");
  console_.writeNote(explainMissingConfiguration(system_, configFileName_));
  writeOptionsNote();
  console_.waitSecondsOrKey(3);
}

void Program::showStartBanner() { showBanner(std::nullopt); }

void Program::showClosingBanner() {
  showBanner(ConsoleColor::Black);
  console_.writeLine("  Session Completed.");
}

void Program::showBanner(std::optional<ConsoleColor> background) {
  console_.setColor(ConsoleColor::Yellow, background);
  // The blank also ends the hex escape, which would take in a digit or a letter from A to F that
  // followed directly.
  console_.writeText("\xFE ");
  console_.setColor(ConsoleColor::Red);
  console_.writeText(ProgramName);
  console_.writeLine(Version);
  console_.setColor(ConsoleColor::LightGrey);
  console_.writeText("  ");
  console_.writeLine(FooterText);
}

void Program::readSettings() {
  int channel = files_.nextFreeChannel(Subject::Configuration);
  files_.openForReading(configFileName_, channel, false, Subject::Configuration);
  LineDecoder& lines = files_.readerOf(channel);
  readConfiguration(lines, settings_, &notes_);
  const std::string utf16 = explainUtf16(configFileName_, lines.leadingBytes());
  files_.closeFile(channel);
  if (!utf16.empty()) console_.writeNote(utf16);
  for (const std::string& note : explainRemarks(notes_)) console_.writeNote(note);
}

void Program::scanLog() {
  int log = files_.nextFreeChannel(Subject::Log);
  files_.openForReading(settings_.logPath, log, true, Subject::Log);
  openReports();
  LineDecoder& lines = files_.readerOf(log);
  scan_.shareLinesOf(lines);
  lines.anchorAliases(settings_.useAlias);
  logLines_ = &lines;
  // Every line is given, and counted, up to the first counted transfer (which
  // has the plain lines passed over from then on), so that a run that counts
  // none can tell how many lines it read.
  for (DecodedLine line; lines.next(line);) {
    ++linesRead_;
    scanLine(line);
  }
  logLines_ = nullptr;
  logLead_ = lines.leadingBytes();
  finishReports();
  files_.closeFile(log);
}

void Program::scanLine(const DecodedLine& line) {
  // The figures are worked out only for a line that the scanner accepts. The body relies on both
  // calls having succeeded, as it reads figures_ that the second one fills.
  if (scanLogLine(scan_, line, settings_.useAlias) && computeTransferFigures(scan_, rates_, figures_)) {
    updateBestTransfers(best_, figures_, settings_.calcTopEff);
    reportTransfer(figures_.transfer);
  }
}

void Program::openReports() {
  // Both files are opened before either head is written, so a bad ANSI path stops the run with no
  // head in the plain report.
  plain_.open(settings_.outputAsciiPath, Subject::PlainReport);
  ansi_.open(settings_.outputAnsiPath, Subject::AnsiReport);
  plain_.writeHead();
  ansi_.writeHead();
  startEcho(console_);
}

void Program::reportTransfer(const TransferView& record) {
  // From the first on, a line without an anchor holds no marker: the scanner need not see it.
  if (countedTransfers_++ == 0) logLines_->passOverPlainLines(settings_.useAlias);
  if (record.userName.empty()) ++unnamedTransfers_;
  // The echo and both reports show the same fields.
  const TransferLayout layout = layOut(record);
  echoTransfer(console_, layout);
  plain_.writeRow(layout);
  ansi_.writeRow(layout);
}

void Program::finishReports() {
  plain_.writeTableEnd();
  ansi_.writeTableEnd();
  // The test for a value above 0 comes before the pointer is followed, so keep them together.
  // Without such a value, or with the key switched off, the section is left out and the footer
  // follows the table.
  if (best_.bestCpsValue > 0 && settings_.calcTopCps) {
    showBestSection(BestSectionKind::Rate, *best_.bestCps);
  }
  if (best_.bestEfficiencyValue > 0 && settings_.calcTopEff) {
    showBestSection(BestSectionKind::Efficiency, *best_.bestEfficiency);
  }
  plain_.writeFooter();
  ansi_.writeFooter();
  plain_.close();
  ansi_.close();
}

void Program::showBestSection(BestSectionKind kind, const TransferRecord& record) {
  plain_.writeBestSection(kind, record);
  ansi_.writeBestSection(kind, record);
  showBestBlock(console_, kind, record);
}

RunOutcome Program::reportError(const RunError& error) {
  console_.ignoreInterrupts();
  console_.writeLine("");
  console_.writeText(errorMessage(error.code));
  for (std::string_view piece :
       {" in ", "line ", "No line number in ", "module ", "TAVRIK  ", " at address "}) {
    console_.writeText(piece);
  }
  console_.writeText(errorAddress(error.step));
  console_.writeLine("");
  files_.closeAllFilesQuietly();
  Text shownName = upperCase(configFileName_);
  console_.writeNote(explainFailure(system_, error, {shownName, settings_, notes_}));
  if (error.step.subject == Subject::Configuration) writeOptionsNote();
  int signal = console_.promptForKeyIfInteractive();  // a signal then ends the process by itself
  console_.finish();
  return {255, signal};
}

void Program::writeOptionsNote() {
  const std::string note = explainOptionsIn(configFileName_);
  if (!note.empty()) console_.writeNote(note);
}

// Call this before closing files or finishing the console, as both callers do; after them it would
// come too late to spare any waiting.
void Program::giveUpWaitingWrites() {
  console_.ignoreInterrupts();
  console_.giveUpWaitingWrites();
  files_.giveUpWaitingWrites();
}

// Unlike a termination request, a break shows a mark and may wait for a key. The signal is
// whatever arrives during that wait; without one the run ends with exit code 0.
RunOutcome Program::stopOnBreak() {
  giveUpWaitingWrites();
  console_.writeAtCursor("*Break*");
  files_.closeAllFilesQuietly();
  int signal = console_.promptForKeyIfInteractive();
  console_.finish();
  return {0, signal};
}

}  // namespace

RunOutcome runProgram(System& system, TerminalHost& terminal, std::string_view commandLine) {
  if (textEquals(upperCase(commandLine), VersionSwitch)) return showVersion(terminal);
  Program program(system, terminal);
  return program.run(commandLine);
}

}  // namespace tavrik
