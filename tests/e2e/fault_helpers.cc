/*
 * Builds the log text, configurations and expected console pieces that the fault tests use, and
 * cuts or counts texts by their CR LF line ends. Transfers are a pure function of their number, so
 * a test can feed a log in parts and still compare with a reference run over the whole.
 */
#include "tests/e2e/fault_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tavrik::testing {
namespace {

/// One log line padded with blanks to 64 bytes, so that an append of whole
/// lines never crosses a page of the file inside a line.
std::string paddedLine(const std::string& text) {
  std::string line = text;
  // Text past 62 characters would be cut here, since resize also shortens.
  line.resize(62, ' ');
  return line + "\r\n";
}

}  // namespace

bool dataLimitTellsNothing() {
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool sanitized = true;
#elif defined(__has_feature)
  constexpr bool sanitized = __has_feature(address_sanitizer);
#else
  constexpr bool sanitized = false;
#endif
  // A command of more than one word runs the binary through another program.
  return sanitized || tavrikCommand().size() > 1;
}

std::string configuration(const std::string& log, const std::string& plain,
                          const std::string& ansi) {
  return "LOGPATH=" + log + "\r\nOUTPUTASCII=" + plain + "\r\nOUTPUTANSI=" + ansi + "\r\n";
}

std::string transfer(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "CALLER%06d", i);
  return paddedLine(std::string("12:00:00 AB   User: ") + name + " at 14400 baud") +
         paddedLine("12:00:01 AB Download [Zmodem] FILE.ZIP") +
         paddedLine("12:00:09 AB Downloads " + std::to_string(1 + i % 5000) + " kilobytes, " +
                    std::to_string(100 + i * 7 % 3000) + " cps");
}

std::string transfers(int first, int count) {
  std::string log;
  for (int i = first; i < first + count; ++i) log += transfer(i);
  return log;
}

std::string errorReport(const std::string& message) {
  std::string text = "\r\n" + message + " in line No line number in module TAVRIK   at address ";
  // The leading CR LF is not counted and the address takes 9 columns: "File already open" makes
  // exactly 80 and stays on one line, "Out of string space" makes 82 and wraps.
  if (text.size() - 2 + 9 > 80) text += "\r\n";
  return text + "XXXX:XXXX\r\n";
}

std::string firstLines(const std::string& text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < count; ++i) {
    end = text.find("\r\n", end);
    // With fewer than count lines the whole text comes back, an unfinished last line included.
    if (end == std::string::npos) return text;
    end += 2;
  }
  return text.substr(0, end);
}

std::size_t lineCount(const std::string& text) {
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  return lines;
}

std::string lastLines(const std::string& text, std::size_t count) {
  // A count above the number of lines wraps around to a huge one, so the result is empty.
  return text.substr(firstLines(text, lineCount(text) - count).size());
}

std::size_t echoCount(const std::string& console) {
  std::size_t echoes = 0;
  for (std::size_t at = 0; (at = console.find("Processing: ", at)) != std::string::npos; ++at) {
    ++echoes;
  }
  return echoes;
}

bool allLinesEndInCrLf(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  // An empty text gives false.
  return text.ends_with("\r\n");
}

Reference referenceRun(const Sandbox& sandbox, const std::string& log,
                       const std::string& switches) {
  // ref.log stays in the sandbox, so a later run can read the same log.
  sandbox.write("ref.log", log);
  sandbox.write("ref.cfg", configuration("ref.log", "ref.txt", "ref.ans") + switches);
  RunResult result = runTavrik(sandbox, {"ref.cfg"});
  EXPECT_EQ(result.exitCode, 0) << "the reference run";
  return {result.output, sandbox.read("REF.TXT"), sandbox.read("REF.ANS")};
}

}  // namespace tavrik::testing
