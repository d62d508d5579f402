// Whole runs over a log: the console echo and both reports, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/e2e/harness.h"
#include "tests/escapes.h"

namespace tavrik::testing {
namespace {

/// Turns the box drawing of a UTF-8 text into the bytes of code page 437.
std::string cp437(std::string text) {
  // The map is a function-local static, so it is built on the first call, which comes from the
  // namespace-scope constant SeveralCallersReport before main runs.
  static const std::map<std::string, char> boxes = {
      {"│", '\xB3'}, {"─", '\xC4'}, {"┌", '\xDA'}, {"┬", '\xC2'}, {"┐", '\xBF'}, {"├", '\xC3'},
      {"┼", '\xC5'}, {"┤", '\xB4'}, {"└", '\xC0'}, {"┴", '\xC1'}, {"┘", '\xD9'}, {"■", '\xFE'}};
  for (const auto& [glyph, byte] : boxes) {
    // Each search starts again at the beginning of the text. It still ends: every replacement
    // removes one glyph, and no new glyph can arise, because every glyph starts with the byte E2
    // and none of the replacement bytes is E2.
    for (std::size_t at; (at = text.find(glyph)) != std::string::npos;) {
      // Three UTF-8 bytes shrink to one, so a table line takes one byte per column afterwards, as
      // it does in the report file.
      text.replace(at, glyph.size(), 1, byte);
    }
  }
  return text;
}

// Counts CR LF pairs, not lines of text: a lone LF or a last line without an end adds nothing. A
// report of "a\r\nb" counts as 1.
std::size_t lineCount(const std::string& report) {
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = report.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  return lines;
}

const std::string Configuration =
    "LOGPATH=host.log\r\nOUTPUTASCII=report.txt\r\nOUTPUTANSI=report.ans\r\n";

// The callers are chosen for their edge cases. MODEM KING's first result has 0 kilobytes and is
// not reported, while the 5000 kilobytes after it are. ODD names no protocol, so Zmodem stays in
// force from the download before, and a baud of 00 yields 0 percent.
const std::string SeveralCallers =
    "12:00:00 AB   User: JOHN DOE at 14400 baud\r\n"
    "12:00:01 AB Download [Zmodem] A.ZIP\r\n"
    "12:00:09 AB Downloads 350 kilobytes, 1650 cps\r\n"
    "12:01:00 AB NewUser: ANN LEE at 33600 baud\r\n"
    "12:01:05 AB Upload (Ymodem) B.ZIP\r\n"
    "12:01:09 AB Uploads 900 kilobytes, 3100 cps\r\n"
    "12:02:00 AB   User: MODEM KING at 115200 baud\r\n"
    "12:02:01 AB Download [Zmodem] C.ZIP\r\n"
    "12:02:09 AB Downloads 0 kilobytes, 0 cps\r\n"
    "12:02:19 AB Downloads 5000 kilobytes, 11000 cps\r\n"
    "12:03:00 AB   User: ODD at 00 baud\r\n"
    "12:03:09 AB Downloads 10 kilobytes, 50 cps\r\n";

// Efficiency is ten bits per byte against the baud rate, rounded: 1650 * 10 / 14400 gives 115%,
// 3100 * 10 / 33600 gives 92% and 11000 * 10 / 115200 gives 95%. The best rate and the best
// efficiency therefore fall to different callers, so a mix-up of the two summaries shows.
const std::string SeveralCallersReport = cp437(
    "                                ■ Tavrik v1.02a\r\n"
    "┌───────────────────────┬──────────┬───────┬──────────┬─────────┬──────┬──────┐\r\n"
    "│ User Name             │ Protocol │ Baud  │ K-Bytes  │ CPS     │ Dir  │ Eff. │\r\n"
    "├───────────────────────┼──────────┼───────┼──────────┼─────────┼──────┼──────┤\r\n"
    "│ JOHN DOE              │ Zmodem   │ 14400 │    350 K │    1650 │ Down │ 115% │\r\n"
    "│ ANN LEE               │ Ymodem   │ 33600 │    900 K │    3100 │ Upld │  92% │\r\n"
    "│ MODEM KING            │ Zmodem   │115200 │   5000 K │   11000 │ Down │  95% │\r\n"
    "│ ODD                   │ Zmodem   │    00 │     10 K │      50 │ Down │   0% │\r\n"
    "└───────────────────────┴──────────┴───────┴──────────┴─────────┴──────┴──────┘\r\n"
    "                          User with the best CPS rate\r\n"
    "┌───────────────────────┬──────────┬───────┬──────────┬─────────┬──────┬──────┐\r\n"
    "│ MODEM KING            │ Zmodem   │115200 │   5000 K │   11000 │ Down │  95% │\r\n"
    "└───────────────────────┴──────────┴───────┴──────────┴─────────┴──────┴──────┘\r\n"
    "                          User with the best Efficiency\r\n"
    "┌───────────────────────┬──────────┬───────┬──────────┬─────────┬──────┬──────┐\r\n"
    "│ JOHN DOE              │ Zmodem   │ 14400 │    350 K │    1650 │ Down │ 115% │\r\n"
    "└───────────────────────┴──────────┴───────┴──────────┴─────────┴──────┴──────┘\r\n"
    "             Tavrik v1.02a - file transfer report for dial-up hosts\r\n");

// Captured output carries the rule under each heading as raw code page 437 bytes (C4), not as
// UTF-8, so this text needs no pass through cp437.
const std::string SeveralCallersConsole =
    "Processing: JOHN DOE CPS: 1650 Kilo: 350 Baud: 14400\r\n"
    "Dir: Down Eff:  115 Prot: Zmodem\r\n"
    "\r\n"
    "Processing: ANN LEE CPS: 3100 Kilo: 900 Baud: 33600\r\n"
    "Dir: Upld Eff:   92 Prot: Ymodem\r\n"
    "\r\n"
    "Processing: MODEM KING CPS: 11000 Kilo: 5000 Baud: 115200\r\n"
    "Dir: Down Eff:   95 Prot: Zmodem\r\n"
    "\r\n"
    "Processing: ODD CPS: 50 Kilo: 10 Baud: 00\r\n"
    "Dir: Down Eff:    0 Prot: Zmodem\r\n"
    "\r\n"
    "Top CPS\r\n\xC4\xC4\xC4\xC4\xC4\xC4\xC4\r\n\r\n"
    "User: MODEM KING\r\n CPS: 11000\r\n\r\n"
    "Top Eff\r\n\xC4\xC4\xC4\xC4\xC4\xC4\xC4\r\n\r\n"
    "User: JOHN DOE\r\nEff.:  115 %\r\n\r\n";

TEST(Run, SeveralCallersGiveTheConsoleAndBothReportsExactly) {
  Sandbox sandbox;
  sandbox.write("tavrik.cfg", Configuration);
  sandbox.write("host.log", SeveralCallers);
  RunResult result = runTavrik(sandbox);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, startBanner() + SeveralCallersConsole + closingBanner());
  std::string plain = sandbox.read("REPORT.TXT");
  std::string ansi = sandbox.read("REPORT.ANS");
  EXPECT_EQ(plain, SeveralCallersReport);
  // Four transfer rows plus 14 fixed lines: the title, three lines of table head, the bottom rule,
  // four lines for each of the two summaries, and the footer.
  EXPECT_EQ(lineCount(plain), 4u + 14u);
  // Colour may add escapes to the ANSI report but must not change a character of its text.
  EXPECT_EQ(withoutEscapes(ansi), plain);
  // The two escapes take 5 and 4 bytes, which makes the 9; the 32 blanks are the title's indent.
  // Background and clearing must come before any text.
  EXPECT_EQ(ansi.substr(0, 9 + 32), "\x1b[40m\x1b[2J" + std::string(32, ' '));
  // Searching back from size - 3 passes over the line end in the last two bytes and finds the one
  // before the footer line; adding 2 gives the footer's first byte. Since find returns the first
  // reset, none may stand earlier.
  EXPECT_EQ(ansi.find("\x1b[0m"), ansi.rfind("\r\n", ansi.size() - 3) + 2)
      << "the only reset begins the footer line";
}

// The log's one result has 0 kilobytes, so it does not count although its cps is 10.
TEST(Run, NoCountedTransferGivesSixLinesAndNoSummary) {
  Sandbox sandbox;
  sandbox.write("tavrik.cfg", Configuration);
  sandbox.write("host.log", "12:00:00 AB   User: X Y at 2400 baud\r\n"
                            "12:00:09 AB Downloads 0 kilobytes, 10 cps\r\n");
  RunResult result = runTavrik(sandbox);
  // Nothing stands between the banners: neither an echo of the transfer nor a "Top" heading
  // without a user.
  EXPECT_EQ(result.output, startBanner() + closingBanner());
  // What remains is the title, the three lines of table head, the bottom rule and the footer.
  EXPECT_EQ(lineCount(sandbox.read("REPORT.TXT")), 6u);
  EXPECT_EQ(withoutEscapes(sandbox.read("REPORT.ANS")), sandbox.read("REPORT.TXT"));
}

TEST(Run, SwitchesDecideTheSections) {
  Sandbox sandbox;
  sandbox.write("tavrik.cfg", Configuration + "CALCTOPCPS=no\r\n");
  sandbox.write("host.log", SeveralCallers);
  RunResult result = runTavrik(sandbox);
  std::string plain = sandbox.read("REPORT.TXT");
  EXPECT_EQ(plain.find("best CPS"), std::string::npos);
  EXPECT_NE(plain.find("best Efficiency"), std::string::npos);
  // Leaving out one summary takes away its heading, two rules and row: 14 fixed lines become 10,
  // and the four transfers stay.
  EXPECT_EQ(lineCount(plain), 4u + 10u);
  EXPECT_EQ(result.output.find("Top CPS"), std::string::npos);
  EXPECT_NE(result.output.find("Top Eff"), std::string::npos);
}

// A Linux tool appending to a DOS log leaves lines that end in LF alone
// among the CR LF ones: each ends its line, so no row mixes two transfers.
TEST(Run, LinesEndingInLfAloneInACrLfLogEachGiveTheirTransfer) {
  // Two lines in the middle end in LF alone. A reader that split at CR LF only would join the
  // first result, the Upload line and the second result into one line.
  const std::string mixed =
      "12-23 14:02   User: JOHN DOE at 14400 baud\r\n"
      "12-23 14:03 Download [Zmodem] GAMES.ZIP\r\n"
      "12-23 14:05 Downloads 350 kilobytes, 1650 cps\n"
      "12-23 14:06 Upload (Ymodem-G) X.ARJ\n"
      "12-23 14:08 Uploads 120 kilobytes, 1532 cps\r\n";
  // This row appears three times in the report, because the first transfer wins both summaries:
  // 1650 cps against 1532, and 115% against 106%.
  const std::string row = "│ JOHN DOE              │ Zmodem   │ 14400 │    350 K │    1650 │ Down │ 115% │\r\n";
  const std::string rule = "┌───────────────────────┬──────────┬───────┬──────────┬─────────┬──────┬──────┐\r\n";
  const std::string end = "└───────────────────────┴──────────┴───────┴──────────┴─────────┴──────┴──────┘\r\n";
  const std::string report = cp437(
      "                                ■ Tavrik v1.02a\r\n" + rule +
      "│ User Name             │ Protocol │ Baud  │ K-Bytes  │ CPS     │ Dir  │ Eff. │\r\n"
      "├───────────────────────┼──────────┼───────┼──────────┼─────────┼──────┼──────┤\r\n" +
      row + "│ JOHN DOE              │ Ymodem-G │ 14400 │    120 K │    1532 │ Upld │ 106% │\r\n" + end +
      "                          User with the best CPS rate\r\n" + rule + row + end +
      "                          User with the best Efficiency\r\n" + rule + row + end +
      "             Tavrik v1.02a - file transfer report for dial-up hosts\r\n");
  const std::string console =
      "Processing: JOHN DOE CPS: 1650 Kilo: 350 Baud: 14400\r\n"
      "Dir: Down Eff:  115 Prot: Zmodem\r\n"
      "\r\n"
      "Processing: JOHN DOE CPS: 1532 Kilo: 120 Baud: 14400\r\n"
      "Dir: Upld Eff:  106 Prot: Ymodem-G\r\n"
      "\r\n"
      "Top CPS\r\n\xC4\xC4\xC4\xC4\xC4\xC4\xC4\r\n\r\n"
      "User: JOHN DOE\r\n CPS: 1650\r\n\r\n"
      "Top Eff\r\n\xC4\xC4\xC4\xC4\xC4\xC4\xC4\r\n\r\n"
      "User: JOHN DOE\r\nEff.:  115 %\r\n\r\n";
  Sandbox sandbox;
  sandbox.write("tavrik.cfg", "LOGPATH=mixed.log\r\nOUTPUTASCII=report.txt\r\nOUTPUTANSI=report.ans\r\n");
  sandbox.write("mixed.log", mixed);
  RunResult result = runTavrik(sandbox);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, startBanner() + console + closingBanner());
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(sandbox.read("REPORT.TXT"), report);
  // Kept in memory now, because the second run below writes its report under the same name.
  const std::string ansi = sandbox.read("REPORT.ANS");
  EXPECT_EQ(withoutEscapes(ansi), report);
  // The twin has the same lines with every end made CR LF. Only an LF without a CR before it gets
  // one, so the ends that are already right are not doubled. Calling back() is valid because the
  // log does not begin with LF.
  std::string crLfTwin;
  for (char c : mixed) {
    if (c == '\n' && crLfTwin.back() != '\r') crLfTwin += '\r';
    crLfTwin += c;
  }
  sandbox.write("mixed.log", crLfTwin);
  runTavrik(sandbox);
  EXPECT_EQ(ansi, sandbox.read("REPORT.ANS")) << "the ANSI report of the log's CR LF twin";
}

TEST(Run, ReportsAreReplacedAndRunsRepeatExactly) {
  Sandbox sandbox;
  sandbox.write("tavrik.cfg", Configuration);
  sandbox.write("host.log", SeveralCallers);
  // The old contents are longer than the plain report, whose 18 lines of at most 81 bytes stay
  // below 1500. A run that overwrote the file without truncating it would leave a tail of these
  // letters.
  sandbox.write("REPORT.TXT", std::string(5000, 'o'));
  sandbox.write("REPORT.ANS", std::string(5000, 'o'));
  runTavrik(sandbox);
  std::string plain = sandbox.read("REPORT.TXT");
  std::string ansi = sandbox.read("REPORT.ANS");
  EXPECT_EQ(plain, SeveralCallersReport);
  runTavrik(sandbox);
  EXPECT_EQ(sandbox.read("REPORT.TXT"), plain);
  EXPECT_EQ(sandbox.read("REPORT.ANS"), ansi);
}

// Both report names differ only in case and mean the same file, so the second open fails. The old
// text must survive, which means the plain report may not be emptied before the ANSI one is known
// to open.
TEST(Run, ARunThatCannotOpenItsAnsiReportLeavesTheOldPlainReport) {
  Sandbox sandbox;
  sandbox.write("tavrik.cfg", "LOGPATH=host.log\r\nOUTPUTASCII=report.txt\r\nOUTPUTANSI=Report.Txt\r\n");
  sandbox.write("host.log", SeveralCallers);
  sandbox.write("REPORT.TXT", "an old report\r\n");
  RunResult result = runTavrik(sandbox);
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_NE(result.output.find("File already open"), std::string::npos);
  EXPECT_EQ(sandbox.read("REPORT.TXT"), "an old report\r\n");
}

// The names of log and report differ here, so comparing names would not find the clash; the link
// makes them one file. Opening the report for writing would empty the log while it is being read.
TEST(Run, AReportThatReachesTheLogIsRefusedAndTheLogKept) {
  Sandbox sandbox;
  sandbox.write("tavrik.cfg", "LOGPATH=host.log\r\nOUTPUTASCII=report.txt\r\nOUTPUTANSI=link.ans\r\n");
  sandbox.write("host.log", SeveralCallers);
#ifdef _WIN32  // only administrators may make symbolic links; a hard link is the same file too
  std::filesystem::create_hard_link(sandbox.path("host.log"), sandbox.path("link.ans"));
#else
  // The target is relative, and a symbolic link resolves it from its own directory, so it reaches
  // the log beside it.
  std::filesystem::create_symlink("host.log", sandbox.path("link.ans"));
#endif
  RunResult result = runTavrik(sandbox);
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_NE(result.output.find("File already open"), std::string::npos);
  EXPECT_EQ(sandbox.read("host.log"), SeveralCallers);
}

}  // namespace
}  // namespace tavrik::testing
