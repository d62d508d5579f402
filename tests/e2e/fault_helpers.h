// Logs, configurations and report pieces for the fault tests, and the
// undisturbed run that a faulty run is held against.
#pragma once

#include <cstddef>
#include <string>

#include "tests/e2e/harness.h"

namespace tavrik::testing {

constexpr std::size_t ReportHeadLines = 4;
constexpr std::size_t BannerLines = 2;
constexpr std::size_t EchoLines = 3;
inline const std::string WithoutBestSections = "CALCTOPCPS=no\r\nCALCTOPEFF=no\r\n";

std::string configuration(const std::string& log, const std::string& plain,
                          const std::string& ansi);
/// The three lines of counted transfer number i: its caller, protocol and
/// figures, each padded to 64 bytes.
std::string transfer(int i);
std::string transfers(int first, int count);
/// The error report after whatever came before it, its address masked.
std::string errorReport(const std::string& message);
/// The first count lines of a text whose lines end in CR LF.
std::string firstLines(const std::string& text, std::size_t count);
std::size_t lineCount(const std::string& text);
/// The last count lines of a text whose lines end in CR LF.
std::string lastLines(const std::string& text, std::size_t count);
std::size_t echoCount(const std::string& console);
/// True when every CR is followed by an LF, every LF follows a CR and the text ends in CR LF.
bool allLinesEndInCrLf(const std::string& text);

/// True where a data limit (ulimit -d) tells nothing of a run's memory: a
/// sanitized build maps vast shadow memory, and an emulator holds the run
/// among its own memory.
bool dataLimitTellsNothing();

/// What an undisturbed run over a log gives, to hold a faulty run against.
struct Reference {
  std::string console;
  std::string plain;
  std::string ansi;
};

/// Runs over log as ref.log with the reports REF.TXT and REF.ANS.
Reference referenceRun(const Sandbox& sandbox, const std::string& log,
                       const std::string& switches = "");

}  // namespace tavrik::testing
