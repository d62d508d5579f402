// The examples of the manual page and of the README are real runs: run them
// again and compare the report they show. The error addresses that the manual
// lists are the program's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/console/cp437.h"
#include "base/errors/errors.h"
#include "tests/e2e/harness.h"

namespace tavrik::testing {
namespace {

// Reads in binary, so the bytes arrive unchanged, CR included. A file that cannot be opened gives
// an empty string and no failure here; the caller's own checks, such as the search for a heading,
// then fail.
std::string sourceFile(const std::string& name) {
  std::ifstream in(std::string(TAVRIK_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The lines of text without their line ends and trailing blanks.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline splits at LF alone and leaves the CR on the line, so "a \r\n" is cut back to "a" in
  // two steps. A final LF adds no empty line at the end.
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Brings the report's bytes to the encoding of the README and the rendered manual. CR and LF pass
// through as they are, because code page 437 has glyphs for these codes too and linesOf could then
// find no line ends.
std::string utf8FromCp437(const std::string& bytes) {
  std::string text;
  for (char c : bytes) {
    if (c == '\r' || c == '\n') {
      text += c;
    } else {
      // char may be signed: byte 0xFE would arrive as -2, and the cast makes it 254.
      text += cp437Glyph(static_cast<unsigned char>(c));
    }
  }
  return text;
}

// A line shorter than prefix compares as different; position 0 is valid even in an empty line, so
// compare does not throw.
bool startsWith(const std::string& line, const std::string& prefix) {
  return line.compare(0, prefix.size(), prefix) == 0;
}

/// What an example shows: the configuration file, the log and the plain report.
struct Example {
  std::vector<std::string> configuration;
  std::vector<std::string> log;
  std::vector<std::string> report;
};

/// Runs tavrik on configuration in sandbox and compares the plain report it
/// creates, whose name is all capitals, with the one shown.
void expectTheReportShown(const Sandbox& sandbox, const std::string& configuration,
                          const std::string& reportName, const std::vector<std::string>& report) {
  // An empty expectation means that the example was not found in its document. A failed ASSERT
  // leaves only this helper, and the calling test goes on.
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(runTavrik(sandbox, {configuration}).exitCode, 0);
  ASSERT_TRUE(sandbox.exists(reportName)) << "the report is created in capitals";
  // Both sides have been through linesOf, so trailing blanks and the kind of line end do not count
  // in the comparison.
  EXPECT_EQ(linesOf(utf8FromCp437(sandbox.read(reportName))), report);
}

/// Writes the example's files with CR LF line ends, runs tavrik on them and
/// compares the report it creates, REPORT.TXT, with the one shown.
void expectTheRunGivesTheReportShown(const Example& example) {
  ASSERT_FALSE(example.configuration.empty());
  ASSERT_FALSE(example.log.empty());
  Sandbox sandbox;
  std::string configuration, log;
  // linesOf took the line ends off, so they are put back here for both files.
  for (const std::string& line : example.configuration) configuration += line + "\r\n";
  for (const std::string& line : example.log) log += line + "\r\n";
  // The example's text is written unaltered: the configuration shown has to name this log and lead
  // to REPORT.TXT by itself, or the run fails.
  sandbox.write("board.cfg", configuration);
  sandbox.write("board.log", log);
  expectTheReportShown(sandbox, "board.cfg", "REPORT.TXT", example.report);
}

/// The lines from the first one that holds first to the first one after it
/// that holds last.
std::vector<std::string> linesBetween(const std::vector<std::string>& lines, std::size_t from,
                                      const std::string& first, const std::string& last) {
  std::vector<std::string> block;
  while (from < lines.size() && lines[from].find(first) == std::string::npos) ++from;
  for (; from < lines.size(); ++from) {
    block.push_back(lines[from]);
    // The size check keeps the opening line from closing the block, so one mark can serve as both
    // ends: "```", "x", "```" gives three lines. Without a closing mark the block runs to the last
    // line; without an opening one it is empty.
    if (block.size() > 1 && lines[from].find(last) != std::string::npos) break;
  }
  return block;
}

/// The runs of lines that begin with indent, indent taken off, from line from on.
std::vector<std::vector<std::string>> indentedBlocks(const std::vector<std::string>& lines,
                                                     std::size_t from,
                                                     const std::string& indent) {
  std::vector<std::vector<std::string>> blocks;
  bool inBlock = false;
  for (std::size_t i = from; i < lines.size(); ++i) {
    // An empty line is not indented and so ends a block, which makes an example with a gap in it
    // count as two. Indentation beyond indent stays in the text.
    bool indented = startsWith(lines[i], indent);
    if (indented && !inBlock) blocks.emplace_back();
    if (indented) blocks.back().push_back(lines[i].substr(indent.size()));
    inBlock = indented;
  }
  return blocks;
}

TEST(Manual, RendersWithoutWarningsAndItsExampleIsARealRun) {
  if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "no groff";
  const std::string page = TAVRIK_MANUAL;
  for (const char* device : {"utf8", "ascii"}) {
    // The order of the redirections matters: standard error goes to the pipe first, and only then
    // is standard output dropped. What is left to compare is the warnings alone.
    EXPECT_EQ(commandOutput("groff -man -ww -T" + std::string(device) + " " + page +
                            " 2>&1 >/dev/null"),
              "")
        << device;
  }
  // The -P options keep the terminal driver from marking bold and underlined text, so that a
  // heading comes out as its bare letters and can be compared whole.
  std::vector<std::string> lines =
      linesOf(commandOutput("groff -man -Tutf8 -P-cbou " + page + " 2>/dev/null"));
  std::size_t examples = 0;
  while (examples < lines.size() && lines[examples] != "EXAMPLES") ++examples;
  ASSERT_LT(examples, lines.size());
  // In the rendered page the examples stand 14 columns in. Blocks are taken by position:
  // configuration, log, command.
  auto blocks = indentedBlocks(lines, examples, std::string(14, ' '));
  ASSERT_GE(blocks.size(), 3u);
  // Checks the count as well as the command: an example added or split before this one would shift
  // the blocks.
  EXPECT_EQ(blocks[2], std::vector<std::string>{"tavrik board.cfg"});
  // The report is found by its first and last lines, both kept, and linesBetween takes no indent
  // off: it has to stand in the page just as the program writes it.
  expectTheRunGivesTheReportShown(
      {blocks[0], blocks[1],
       linesBetween(lines, examples, "\u25A0 Tavrik v1.02a", "file transfer report")});
}

TEST(Manual, NamesTheVersionThatTheProgramAndThePackagesCarry) {
  Sandbox sandbox;
  RunResult run = runTavrik(sandbox, {"--version"});
  ASSERT_TRUE(startsWith(run.output, "Tavrik v")) << run.output;
  // "Tavrik v" is 8 characters long, so "Tavrik v1.02a" followed by a line end gives "1.02a".
  std::string version = run.output.substr(8, run.output.find('\n') - 8);
  std::ifstream manual(TAVRIK_MANUAL, std::ios::binary);
  std::string title;
  // Only the first line is read, so the .TH line has to open the page, with nothing before it.
  std::getline(manual, title);
  EXPECT_EQ(title,
            ".TH TAVRIK 1 \"December 2026\" \"Tavrik v" + version + "\" \"User Commands\"");
  std::string binary = TAVRIK_BINARY;
  // The package settings are looked for beside the program, so the binary has to lie in the
  // directory where CPack's file is generated. Without that file the text is empty and the search
  // below fails.
  std::ifstream cpack(binary.substr(0, binary.find_last_of('/')) + "/CPackConfig.cmake");
  std::ostringstream settings;
  settings << cpack.rdbuf();
  EXPECT_NE(settings.str().find("set(CPACK_PACKAGE_VERSION \"" + version + "\")"),
            std::string::npos);
  std::string readme = sourceFile("README.md");
  for (std::string name : {"tavrik_" + version + "_amd64.deb", "tavrik_" + version + "_arm64.deb",
                           "tavrik-" + version + "-windows-x86_64.zip",
                           "tavrik-" + version + "-windows-i686.zip"}) {
    EXPECT_NE(readme.find(name), std::string::npos) << name;
  }
}

TEST(Manual, ListsEveryErrorAddressWithItsStep) {
  struct Listed {
    Step step;
    const char* words;
  };
  // The search goes from this table to the page, so a step added to the program needs a row of its
  // own here.
  const Listed steps[] = {
      {{Subject::Configuration, Action::Find}, "looking for the configuration file"},
      {{Subject::Configuration, Action::Open}, "opening the configuration file"},
      {{Subject::Configuration, Action::Read}, "reading the configuration file"},
      {{Subject::Configuration, Action::Close}, "closing the configuration file"},
      {{Subject::Log, Action::Open}, "opening the log"},
      {{Subject::Log, Action::Read}, "reading the log"},
      {{Subject::Log, Action::Close}, "closing the log"},
      {{Subject::PlainReport, Action::Open}, "creating the plain report"},
      {{Subject::PlainReport, Action::Write}, "writing the plain report"},
      {{Subject::PlainReport, Action::Close}, "closing the plain report"},
      {{Subject::AnsiReport, Action::Open}, "creating the ANSI report"},
      {{Subject::AnsiReport, Action::Write}, "writing the ANSI report"},
      {{Subject::AnsiReport, Action::Close}, "closing the ANSI report"},
      {{Subject::Console, Action::SetColor}, "setting a console colour"},
      {{Subject::Console, Action::PlayTone}, "sounding the tone"},
      {{Subject::Memory, Action::None}, "running out of memory"},
  };
  std::ifstream manual(TAVRIK_MANUAL, std::ios::binary);
  std::ostringstream page;
  page << manual.rdbuf();
  for (const Listed& listed : steps) {
    // Address and words must follow each other directly, so an address listed with another step's
    // words is not found. The entry may go on after the words.
    std::string entry = ".TP\n.B " + errorAddress(listed.step) + "\n" + listed.words;
    EXPECT_NE(page.str().find(entry), std::string::npos) << entry;
  }
}

TEST(Readme, TheFirstRunIsARealRun) {
  std::vector<std::string> lines = linesOf(sourceFile("README.md"));
  std::size_t section = 0;
  while (section < lines.size() && lines[section] != "### A first run") ++section;
  // The loop stops at the size of lines when no line equals the heading, and this check catches a
  // renamed section.
  ASSERT_LT(section, lines.size());
  auto blocks = indentedBlocks(lines, section, "    ");
  ASSERT_GE(blocks.size(), 2u);  // the configuration file, then the log
  std::vector<std::string> report = linesBetween(lines, section, "```", "```");
  // Two lines at least, the fences, are needed for the range below, which drops the first and the
  // last, to be a valid one.
  ASSERT_GE(report.size(), 2u);
  expectTheRunGivesTheReportShown(
      {blocks[0], blocks[1], std::vector<std::string>(report.begin() + 1, report.end() - 1)});
}

TEST(Readme, TheBundledExampleGivesTheReportShown) {
  std::vector<std::string> lines = linesOf(sourceFile("README.md"));
  std::size_t section = 0;
  while (section < lines.size() && lines[section] != "## What a report looks like") ++section;
  ASSERT_LT(section, lines.size());
  std::vector<std::string> report = linesBetween(lines, section, "```", "```");
  ASSERT_GE(report.size(), 2u);
  Sandbox sandbox;
  // Unlike the examples taken from the text, the bundled files are copied byte for byte, with the
  // line ends they have in the source tree.
  sandbox.write("tavrik.cfg", sourceFile("examples/tavrik.cfg"));
  sandbox.write("host.log", sourceFile("examples/host.log"));
  expectTheReportShown(sandbox, "tavrik.cfg", "TRANSFERS.TXT",
                       std::vector<std::string>(report.begin() + 1, report.end() - 1));
}

}  // namespace
}  // namespace tavrik::testing
