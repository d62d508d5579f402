// tavrik in a real terminal: tmux, 80 columns by 25 rows, read back from the screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "tests/e2e/harness.h"

namespace tavrik::testing {
namespace {

// Only text that ends in LF becomes a row; a remainder without one is dropped. A failed capture
// gives an empty vector, which is why tests check the size before they index rows.
std::vector<std::string> rows(const std::string& screen) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(screen.substr(start, end - start));
  }
  return lines;
}

// One tmux session in which a script runs tavrik on a real terminal. Call start once, then poll
// with waitFor before reading the screen, since the script runs on its own meanwhile. Declare it
// after its Sandbox, so that the server is killed while the sandbox still exists.
class Terminal {
 public:
  explicit Terminal(const Sandbox& sandbox)
      // A server of its own each time: one that a test just killed may still be going away.
      : tmux_("tmux -L tavrik-test-" + std::to_string(getpid()) + "-" + std::to_string(++started_) +
              " -f " + sandbox.path("tmux.conf")) {
    // The file must exist before start, whose new-session launches the server that reads it. With
    // the status line on, tmux would take one of the 25 rows from the pane.
    sandbox.write("tmux.conf", "set -g status off\nset -g default-terminal screen\n");
  }
  // Also ends the script, which is usually still in its closing sleep. Without that sleep the pane
  // would close with the script, and its screen could no longer be read.
  ~Terminal() { std::system((tmux_ + " kill-server 2>/dev/null").c_str()); }

  // The script goes into a file, so its text needs no quoting for tmux and is not echoed on the
  // screen, where waitFor could mistake it for output. Tests that need job control pass bash as
  // the shell.
  void start(const Sandbox& sandbox, const std::string& script, const std::string& shell = "sh") {
    sandbox.write("script.sh", script);
    std::system((tmux_ + " new-session -d -x 80 -y 25 -c " + sandbox.directory() + " '" + shell +
                 " script.sh'").c_str());
  }
  // The plain capture holds characters only and drops trailing blanks, so rows compare exactly.
  // With attributes, tmux writes the colours as escapes it derives from its own cells, not the
  // bytes that tavrik sent.
  std::string screen(bool withAttributes = false) {
    return commandOutput(tmux_ + " capture-pane -p " + (withAttributes ? "-e " : "") + "-t 0");
  }
  /// Waits until the screen shows text.
  bool waitFor(const std::string& text) {
    // 200 looks 50 ms apart allow at least ten seconds. Text that scrolls away between two looks
    // is missed, so wait for something that stays on the screen.
    for (int i = 0; i < 200; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void pressEnter() { type("Enter"); }
  // The argument follows tmux's rules: a key name such as C-z or Enter is sent as that key,
  // another word letter by letter.
  void type(const std::string& keys) {
    std::system((tmux_ + " send-keys -t 0 " + keys).c_str());
  }
  /// Writes bytes to the terminal as a program of the pane would.
  void writeToTerminal(const std::string& bytes) {
    // The answer ends in a line end, which must go before it can serve as a path. Writing to the
    // pane's own tty makes tmux draw the bytes; send-keys would deliver them as input instead.
    std::string tty = commandOutput(tmux_ + " display-message -p -t 0 '#{pane_tty}'");
    if (!tty.empty() && tty.back() == '\n') tty.pop_back();
    // The temporary stream closes at the end of the statement, so the bytes are flushed when the
    // function returns.
    std::ofstream(tty) << bytes;
  }
  /// Gives the window rows rows; false when the screen does not show them soon.
  bool resize(std::size_t rowCount) {
    // The loop below sees that tmux has the new size, within about two seconds. It does not show
    // that the program in the pane has acted on the change, so callers allow for that themselves.
    std::system((tmux_ + " resize-window -t 0 -y " + std::to_string(rowCount)).c_str());
    for (int i = 0; i < 100; ++i) {
      if (rows(screen()).size() == rowCount) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  // Shared by all objects, so two terminals of one process get different server names; the process
  // id keeps test processes that run side by side apart.
  static inline int started_ = 0;
  std::string tmux_;
};

// Tests skip when the tool is absent, so a machine without it does not report failures.
bool haveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// The script marks the screen first: text that must vanish, a last row that must stay, and the
// cursor on row 5. Then tavrik runs, and "read x" holds the screen still until the test has looked
// at it.
TEST(Terminal, ClearsShowsGlyphsKeepsTheLastRowAndResetsAtTheEnd) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  Sandbox sandbox;
  sandbox.write("tavrik.cfg", "LOGPATH=host.log\r\nOUTPUTASCII=a.txt\r\nOUTPUTANSI=a.ans\r\n");
  sandbox.write("host.log",
                "12:00:00 AB   User: JOHN DOE at 14400 baud\r\n"
                "12:00:01 AB Download [Zmodem] A.ZIP\r\n"
                "12:00:09 AB Downloads 350 kilobytes, 1650 cps\r\n");
  Terminal terminal(sandbox);
  terminal.start(sandbox,
                 "printf 'old text\\n\\033[25;1HLAST ROW KEPT\\033[5;1H'\n"
                 TAVRIK_COMMAND " tavrik.cfg\n"
                 "printf 'AFTER'\nread x\nseq 1 40\nsleep 60\n");
  ASSERT_TRUE(terminal.waitFor("AFTER")) << terminal.screen();
  std::vector<std::string> screen = rows(terminal.screen());
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(screen[0], "\u25A0 Tavrik v1.02a") << "cleared, then the banner as glyphs";
  EXPECT_EQ(screen[2], "Processing: JOHN DOE CPS: 1650 Kilo: 350 Baud: 14400");
  EXPECT_EQ(screen[3], "Dir: Down Eff:  115 Prot: Zmodem");
  EXPECT_EQ(screen[24], "LAST ROW KEPT") << "the last row is left alone";
  // The loop stops at the first row with the old text, so reaching the size means that no row has
  // it.
  std::size_t text = 0;
  while (text < screen.size() && screen[text].find("old text") == std::string::npos) ++text;
  EXPECT_EQ(text, screen.size()) << "the screen was cleared";
  // One transfer takes three rows after the two of the banner (indexes 2 to 4), which puts the
  // first heading on index 5.
  EXPECT_EQ(screen[5], "Top CPS");
  EXPECT_EQ(screen[19], "  Session Completed.");
  EXPECT_EQ(screen[20], "AFTER");

  std::string coloured = terminal.screen(true);
  EXPECT_NE(coloured.find("\x1b[93m"), std::string::npos) << "yellow block mark:\n" << coloured;
  // Only the stretch between the last banner line and the shell's own text is searched, so the
  // default colour must come back before tavrik hands over.
  std::size_t after = coloured.find("AFTER");
  std::size_t lastRule = coloured.rfind("Session Completed.");
  ASSERT_NE(after, std::string::npos);
  EXPECT_NE(coloured.substr(lastRule, after - lastRule).find("\x1b[39m"), std::string::npos)
      << "default colours after the end:\n" << coloured;

  // Enter ends the script's "read x" and lets seq print 40 lines, more than the screen holds.
  terminal.pressEnter();
  ASSERT_TRUE(terminal.waitFor("\n40\n"));
  screen = rows(terminal.screen());
  // The line end after 40 leaves the cursor on the empty last row. Were the last row still shut
  // out of scrolling, 40 would stand one row higher, above an empty row and the kept text.
  EXPECT_EQ(screen[23], "40") << "the whole screen scrolls again";
}

TEST(Terminal, RedirectedOutputStillClearsTheScreenButGetsNoEscapes) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  Sandbox sandbox;
  Terminal terminal(sandbox);
  // The old text has no line end, so the cursor stands behind it. AFTER can begin at column 1 of
  // row 1 only if tavrik clears the terminal itself and homes the cursor, although its standard
  // output is a file.
  terminal.start(sandbox, "printf 'old text'\n" TAVRIK_COMMAND " -h > out.txt 2>/dev/null\nprintf 'AFTER'\nsleep 60\n");
  ASSERT_TRUE(terminal.waitFor("AFTER"));
  EXPECT_EQ(terminal.screen().find("old text"), std::string::npos) << terminal.screen();
  EXPECT_EQ(rows(terminal.screen())[0], "AFTER") << "the cursor is left at row 1, column 1";
  EXPECT_EQ(terminal.screen(true).find("\x1b["), std::string::npos) << "no colours are left set";
  std::string out = sandbox.read("out.txt");
  // Neither escapes nor the bell may reach the file, yet the text itself must be there.
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out.find('\a'), std::string::npos);
  EXPECT_NE(out.find("Session Completed."), std::string::npos);
}

bool haveLess() { return std::system("command -v less >/dev/null 2>&1") == 0; }

/// The transfers of a log long enough that the run waits on a full pipe.
std::string manyTransfers(int count) {
  // Each transfer echoes about 90 bytes, so 3000 make some 270 KB, far more than a pipe usually
  // holds. The run then still has output to write while the pager shows its first page.
  std::string log;
  for (int i = 1; i <= count; ++i) {
    log += "12:00:00 AB   User: CALLER " + std::to_string(i) + " at 14400 baud\r\n"
           "12:00:01 AB Download [Zmodem] A.ZIP\r\n"
           "12:00:09 AB Downloads 350 kilobytes, 1650 cps\r\n";
  }
  return log;
}

TEST(Terminal, APagerReadingTheOutputDrawsOnTheWholeScreenFromItsFirstLine) {
  if (!haveTmux() || !haveLess()) GTEST_SKIP() << "tmux or less is not installed";
  Sandbox sandbox;
  sandbox.write("tavrik.cfg", "LOGPATH=host.log\r\nOUTPUTASCII=a.txt\r\nOUTPUTANSI=a.ans\r\n");
  sandbox.write("host.log", manyTransfers(3000));
  Terminal terminal(sandbox);
  // tavrik and less share the terminal here. Any clearing or print area that tavrik set up late
  // would disturb what the pager has drawn.
  terminal.start(sandbox, "printf 'old text'\n" TAVRIK_COMMAND " tavrik.cfg | LESSCHARSET=latin1 less -R\n"
                          "printf 'AFTER'\nsleep 60\n");
  ASSERT_TRUE(terminal.waitFor("Processing: CALLER 7 ")) << terminal.screen();
  std::vector<std::string> screen = rows(terminal.screen());
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_NE(screen[0].find("Tavrik v1.02a"), std::string::npos) << terminal.screen();
  EXPECT_EQ(screen[1], "  Tavrik v1.02a - file transfer report for dial-up hosts");
  EXPECT_EQ(screen[2], "Processing: CALLER 1 CPS: 1650 Kilo: 350 Baud: 14400");
  // Two banner rows and three rows for each transfer put caller n on index 2 + 3 * (n - 1), which
  // is 23 for caller 8. That is the last row above the prompt of less.
  EXPECT_EQ(screen[23], "Processing: CALLER 8 CPS: 1650 Kilo: 350 Baud: 14400")
      << "less fills every row but its prompt's:\n" << terminal.screen();
  // G makes less read to the end of its input, which drains the pipe and lets tavrik finish; q
  // then returns to the script.
  terminal.type("G");
  ASSERT_TRUE(terminal.waitFor("Session Completed.")) << terminal.screen();
  terminal.type("q");
  ASSERT_TRUE(terminal.waitFor("AFTER")) << terminal.screen();
  std::string coloured = terminal.screen(true);
  EXPECT_EQ(coloured.find("\x1b["), std::string::npos) << "no colours left on the terminal:\n" << coloured;
}

TEST(Terminal, AKeyEndsTheWaitAndStaysForTheNextReader) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  Sandbox sandbox;
  Terminal terminal(sandbox);
  // There is no tavrik.cfg, so the run shows its message and waits. The shell's read comes next on
  // the same terminal and must receive the key that ended the wait.
  terminal.start(sandbox, TAVRIK_COMMAND "\nread -r key\necho \"KEY=$key\"\nsleep 60\n");
  ASSERT_TRUE(terminal.waitFor("directory!"));
  auto typed = std::chrono::steady_clock::now();
  terminal.type("q");
  ASSERT_TRUE(terminal.waitFor("Session Completed."));
  // The limit lies below the full wait but leaves room for the 50 ms steps in which waitFor looks.
  EXPECT_LT(std::chrono::steady_clock::now() - typed, std::chrono::milliseconds(2500))
      << "the key ends the three-second wait early";
  // The shell reads whole lines, so the q left in the input reaches it only with Enter.
  terminal.pressEnter();
  EXPECT_TRUE(terminal.waitFor("KEY=q")) << terminal.screen();
}

TEST(Terminal, ErrorReportAsksForAKeyWhenInputAndOutputAreTheTerminal) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  Sandbox sandbox;
  sandbox.write("tavrik.cfg", "LOGPATH=absent.log\r\n");
  Terminal terminal(sandbox);
  terminal.start(sandbox, TAVRIK_COMMAND "\necho \"STATUS=$?\"\nsleep 60\n");
  ASSERT_TRUE(terminal.waitFor("Hit any key to return to system")) << terminal.screen();
  // Keys typed during the short pause before the prompt are discarded.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  // The script prints STATUS as soon as tavrik ends, so its absence shows that the run is still
  // there.
  EXPECT_EQ(terminal.screen().find("STATUS="), std::string::npos) << "it waits for the key";
  terminal.type("x");
  EXPECT_TRUE(terminal.waitFor("STATUS=255")) << terminal.screen();
  EXPECT_NE(terminal.screen().find("File not found in line No line number in module TAVRIK"),
            std::string::npos);
}

class SignalAtTheKeyPrompt : public ::testing::TestWithParam<int> {};

// The process must die by the signal, not exit by itself with the error code 255, so that the
// calling shell learns the cause.
TEST_P(SignalAtTheKeyPrompt, EndsTheProcessByThatSignal) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  int signal = GetParam();
  Sandbox sandbox;
  sandbox.write("tavrik.cfg", "LOGPATH=absent.log\r\n");
  Terminal terminal(sandbox);
  // exec replaces the inner sh and keeps its process id, so the number written to the file is
  // tavrik's own.
  terminal.start(sandbox, "sh -c 'echo $$ >tavrik.pid; exec " TAVRIK_COMMAND "'\n"
                          "echo \"STATUS=$?\"\nsleep 60\n");
  ASSERT_TRUE(terminal.waitFor("Hit any key to return to system")) << terminal.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // past the short pause
  pid_t pid = std::stoi(sandbox.read("tavrik.pid"));
  // kill reaches this one process, while a typed Ctrl-C would go to the whole foreground group,
  // the script's shell included.
  ASSERT_EQ(kill(pid, signal), 0);
  // A shell reports a child killed by signal n as 128 + n: 130 for SIGINT, 143 for SIGTERM and 129
  // for SIGHUP.
  EXPECT_TRUE(terminal.waitFor("STATUS=" + std::to_string(128 + signal))) << terminal.screen();
}

INSTANTIATE_TEST_SUITE_P(Terminal, SignalAtTheKeyPrompt,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) {
                           return std::string(info.param == SIGINT    ? "Int"
                                              : info.param == SIGTERM ? "Term"
                                                                      : "Hup");
                         });

/// The log lines of one counted transfer.
std::string transferLines(const std::string& user, int cps) {
  return "12:00:00 AB   User: " + user + " at 14400 baud\r\n" +
         "12:00:01 AB Download [Zmodem] A.ZIP\r\n" +
         "12:00:09 AB Downloads 350 kilobytes, " + std::to_string(cps) + " cps\r\n";
}

// Every caller is 10 cps faster than the one before, so caller 13 has 1130 and the last is always
// the best. Consecutive blocks join without a seam: (1, 1) followed by (2, 12) is the same log as
// (1, 13), which lets tests feed it in parts and compare it whole.
std::string transferLines(int first, int count) {
  std::string log;
  for (int i = first; i < first + count; ++i) {
    log += transferLines("CALLER " + std::to_string(i), 1000 + 10 * i);
  }
  return log;
}

/// A sandbox whose tavrik.cfg reads the FIFO feed.log; ref.cfg reads ref.log,
/// the same log as a file, for the reports the run must give.
struct FifoRun {
  // Must stay before feed: members are initialized in the order of declaration, and feed's path
  // comes from the sandbox.
  Sandbox sandbox;
  FifoFeed feed{sandbox.path("feed.log")};

  FifoRun() {
    sandbox.write("tavrik.cfg", "LOGPATH=feed.log\r\nOUTPUTASCII=a.txt\r\nOUTPUTANSI=a.ans\r\n");
    // The reference run has output names of its own, so it cannot replace the reports it is
    // compared with.
    sandbox.write("ref.cfg", "LOGPATH=ref.log\r\nOUTPUTASCII=ref.txt\r\nOUTPUTANSI=ref.ans\r\n");
  }
  /// Runs tavrik on the whole log as a file and compares the reports of the FIFO run.
  void expectReportsOf(const std::string& log) {
    sandbox.write("ref.log", log);
    // The assertion returns from this function only, so a failed reference run skips the two
    // comparisons but not the rest of the caller.
    ASSERT_EQ(runTavrik(sandbox, {"ref.cfg"}).exitCode, 0);
    EXPECT_EQ(sandbox.read("a.txt"), sandbox.read("ref.txt"));
    EXPECT_EQ(sandbox.read("a.ans"), sandbox.read("ref.ans"));
  }
};

TEST(Terminal, TheStopKeyGivesTheWholeScreenBackAndTheRunGoesOnAfterFg) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  // While the FIFO stays open, tavrik meets no end of its log and waits in a read. The test can
  // therefore stop it at a known point.
  FifoRun run;
  Terminal terminal(run.sandbox);
  // set -m: the script runs tavrik as a job of its own, as an interactive shell does.
  terminal.start(run.sandbox,
                 "set -m\n" TAVRIK_COMMAND " tavrik.cfg\nseq 1 30\nprintf STOPPED\nread x\nfg\n"
                 "printf DONE\nsleep 60\n",
                 "bash");
  ASSERT_TRUE(run.feed.open(20)) << terminal.screen();
  run.feed.write(transferLines(1, 1));
  ASSERT_TRUE(terminal.waitFor("CALLER 1 CPS")) << terminal.screen();
  terminal.type("C-z");  // while tavrik waits in a read of its log
  ASSERT_TRUE(terminal.waitFor("STOPPED")) << "the job stops at once:\n" << terminal.screen();
  std::vector<std::string> screen = rows(terminal.screen());
  ASSERT_EQ(screen.size(), 25u);
  // The line end after 30 scrolls the screen, and STOPPED follows on the bottom row. With tavrik's
  // print area still in force, the shell could not get there.
  EXPECT_EQ(screen[23], "30") << "the shell scrolls the whole screen";
  EXPECT_EQ(screen[24], "STOPPED") << "and writes on the last row";
  EXPECT_EQ(terminal.screen(true).find("\x1b[93m", terminal.screen(true).find("30")),
            std::string::npos) << "the colours were reset";

  // Ends "read x", after which fg resumes the job.
  terminal.pressEnter();
  run.feed.write(transferLines(2, 12));
  // Closing the feed gives tavrik the end of its log; without it the run would never finish.
  run.feed.close();
  ASSERT_TRUE(terminal.waitFor("DONE")) << terminal.screen();
  screen = rows(terminal.screen());
  // The last transfer starts 18 rows above DONE, the same distance as in a run that was never
  // stopped.
  EXPECT_EQ(screen[5], "Processing: CALLER 13 CPS: 1130 Kilo: 350 Baud: 14400") << terminal.screen();
  EXPECT_EQ(screen[22], "  Session Completed.");
  EXPECT_EQ(screen[23], "DONE");
  EXPECT_EQ(screen[24], "") << "the print area leaves the last row alone again";
  // Stopping in the middle of a read must neither lose nor repeat a log line, so the reports equal
  // those of an unbroken run.
  run.expectReportsOf(transferLines(1, 13));
}

/// Waits until the file holds text; its text, or "" when the run never wrote it.
std::string waitForFile(const Sandbox& sandbox, const std::string& name) {
  for (int i = 0; i < 200; ++i) {
    std::ifstream file(sandbox.path(name));
    std::string text;
    // The shell creates the file before echo writes to it, so an empty file means not yet. Only
    // the first line is returned, without its line end. The file is opened anew each time, so one
    // that does not exist yet is simply tried again.
    if (std::getline(file, text) && !text.empty()) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

struct StoppedOutputCase {
  const char* name;
  bool textWaiting;  // console text waits for the terminal as the break comes
};

class BreakWhileOutputIsStopped : public ::testing::TestWithParam<StoppedOutputCase> {};

// Ctrl-S stops the terminal's output: "*Break*" and the key prompt cannot show,
// so the run ends at once, as the break key says, instead of awaiting a key,
// whether or not console text was already waiting when the break came.
TEST_P(BreakWhileOutputIsStopped, EndsWithoutAwaitingAKey) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  const StoppedOutputCase& c = GetParam();
  FifoRun run;
  Terminal terminal(run.sandbox);
  // The exit status goes to a file because the screen cannot show it while output is stopped.
  terminal.start(run.sandbox, "sh -c 'echo $$ >tavrik.pid; exec " TAVRIK_COMMAND " tavrik.cfg'\n"
                              "echo $? >status\nprintf DONE\nsleep 60\n");
  ASSERT_TRUE(run.feed.open(20)) << terminal.screen();
  run.feed.write(transferLines(1, 1));
  ASSERT_TRUE(terminal.waitFor("CALLER 1 CPS")) << terminal.screen();
  terminal.type("C-s");
  // Gives the terminal time to act on Ctrl-S before more text or the signal arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The echo of this second transfer cannot leave, so the break finds it waiting.
  if (c.textWaiting) run.feed.write(transferLines(2, 1));
  // SIGINT sent, not Ctrl-C typed: a typed Ctrl-C starts the output again.
  ASSERT_EQ(kill(std::stoi(run.sandbox.read("tavrik.pid")), SIGINT), 0);
  EXPECT_EQ(waitForFile(run.sandbox, "status"), "0") << "the run waits for a key nobody sees";
  // Ctrl-Q starts the output again, and only then can the script's DONE appear.
  terminal.type("C-q");
  EXPECT_TRUE(terminal.waitFor("DONE")) << terminal.screen();
  terminal.type("Enter");  // a run that still waits for a key gets one
}

INSTANTIATE_TEST_SUITE_P(Terminal, BreakWhileOutputIsStopped,
                         ::testing::Values(StoppedOutputCase{"TextWaiting", true},
                                           StoppedOutputCase{"NothingWaiting", false}),
                         [](const auto& info) { return std::string(info.param.name); });

/// The console writes faster than the terminal shows: the signal finds output
/// that would wait, which is given up, yet the terminal gets its whole screen
/// and its colours back.
void expectTheWholeScreenBackAfter(int signal) {
  Sandbox sandbox;
  // Long enough that the run is still busy when the screen is first looked at.
  std::string log;
  // Blocks of 100 with consecutive numbers (1 to 100, 101 to 200 and so on) give 200,000
  // transfers, whose echo comes to some 18 MB or more.
  for (int i = 0; i < 2000; ++i) log += transferLines(1 + 100 * i, 100);
  sandbox.write("busy.log", log);
  sandbox.write("tavrik.cfg", "LOGPATH=busy.log\r\nOUTPUTASCII=a.txt\r\nOUTPUTANSI=a.ans\r\n");
  Terminal terminal(sandbox);
  terminal.start(sandbox, "sh -c 'echo $$ >tavrik.pid; exec " TAVRIK_COMMAND " tavrik.cfg'\n"
                          "echo $? >status\nseq 1 30\nprintf DONE\nsleep 60\n");
  ASSERT_TRUE(terminal.waitFor("Processing: CALLER")) << terminal.screen();
  // Sent as soon as the first transfers show, while the run is still writing.
  ASSERT_EQ(kill(std::stoi(sandbox.read("tavrik.pid")), signal), 0);
  // The status file appears only once the process is gone, and it must name the signal as the
  // cause of death.
  ASSERT_EQ(waitForFile(sandbox, "status"), std::to_string(128 + signal)) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor("DONE")) << terminal.screen();
  std::vector<std::string> screen = rows(terminal.screen());
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(screen[23], "30") << "the shell scrolls the whole screen:\n" << terminal.screen();
  EXPECT_EQ(screen[24], "DONE") << "and writes on the last row";
  std::string coloured = terminal.screen(true);
  EXPECT_EQ(coloured.find("\x1b[", coloured.find("\n1\n")), std::string::npos)
      << "the colours were reset";
}

class SignalOnABusyTerminal : public ::testing::TestWithParam<int> {};

// Whether the signal finds output waiting depends on the moment: a few runs.
TEST_P(SignalOnABusyTerminal, GivesTheWholeScreenBack) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  for (int run = 1; run <= 3; ++run) {
    // Names the run in a failure message. A failed assertion leaves only the helper, so the
    // remaining runs still take place.
    SCOPED_TRACE("run " + std::to_string(run));
    expectTheWholeScreenBackAfter(GetParam());
  }
}

INSTANTIATE_TEST_SUITE_P(Terminal, SignalOnABusyTerminal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) {
                           return std::string(info.param == SIGTERM ? "Term" : "Hup");
                         });

// A prompt that takes a single key needs the terminal without echo and line input. The stopped job
// must hand both back, and set up its own mode and prompt again when it continues.
TEST(Terminal, TheStopKeyAtTheKeyPromptGivesBackTheLineModeAndShowsThePromptAgain) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  Sandbox sandbox;
  sandbox.write("tavrik.cfg", "LOGPATH=absent.log\r\n");
  Terminal terminal(sandbox);
  terminal.start(sandbox,
                 "set -m\n" TAVRIK_COMMAND "\necho STOPPED\nread -r line\necho \"LINE=$line\"\nfg\n"
                 "echo \"STATUS=$?\"\nsleep 60\n",
                 "bash");
  ASSERT_TRUE(terminal.waitFor("Hit any key to return to system")) << terminal.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // past the short pause
  terminal.type("C-z");
  ASSERT_TRUE(terminal.waitFor("STOPPED")) << terminal.screen();
  // The letters show on the screen only if the terminal echoes again.
  terminal.type("typed");
  ASSERT_TRUE(terminal.waitFor("typed")) << "the shell's read echoes again:\n" << terminal.screen();
  terminal.pressEnter();
  ASSERT_TRUE(terminal.waitFor("LINE=typed")) << "and reads whole lines:\n" << terminal.screen();
  // bash prints the command as it resumes the job, so the prompt is expected right below that
  // line: a new prompt, not the one from before the stop.
  ASSERT_TRUE(terminal.waitFor("LINE=typed\n" TAVRIK_COMMAND "\nHit any key to return to system"))
      << "after fg the prompt stands again:\n" << terminal.screen();
  EXPECT_EQ(terminal.screen().find("STATUS="), std::string::npos) << "it waits for the key";
  terminal.type("x");
  EXPECT_TRUE(terminal.waitFor("STATUS=255")) << terminal.screen();
}

/// Joins the rows from first on up to the row that begins with stop.
std::string rowsUpTo(const std::vector<std::string>& screen, std::size_t first,
                     std::string_view stop, std::size_t* stopRow) {
  // Rows are joined without a separator, which puts a note that wrapped at column 80 together
  // again; empty rows add nothing. If no row begins with stop, stopRow becomes the number of rows,
  // which callers catch with their bound of 24.
  std::string joined;
  std::size_t row = first;
  for (; row < screen.size() && !screen[row].starts_with(stop); ++row) joined += screen[row];
  *stopRow = row;
  return joined;
}

struct NoteOnScreenCase {
  const char* name;
  std::string configuration;
  std::string log;
  const char* report;  // the error report's line
  std::string note;    // after "tavrik: "; "{DIR}" stands for the run's directory
};

// GoogleTest prints a parameter through this function, so a failure shows the case's name.
void PrintTo(const NoteOnScreenCase& c, std::ostream* out) { *out << c.name; }

class NoteOnScreen : public ::testing::TestWithParam<NoteOnScreenCase> {};

TEST_P(NoteOnScreen, IsAConsoleLineOfItsOwnBeforeTheKeyPrompt) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  const NoteOnScreenCase& c = GetParam();
  Sandbox sandbox;
  sandbox.write("tavrik.cfg", c.configuration);
  sandbox.write("host.log", c.log);
  Terminal terminal(sandbox);
  // The last row is marked before tavrik starts, so a note or a scroll that strays there shows.
  terminal.start(sandbox, "printf '\\033[25;1HLAST ROW KEPT\\033[1;1H'\n" TAVRIK_COMMAND
                          "\necho \"STATUS=$?\"\nsleep 60\n");
  ASSERT_TRUE(terminal.waitFor("Hit any key to return to system")) << terminal.screen();
  std::vector<std::string> screen = rows(terminal.screen());
  ASSERT_EQ(screen.size(), 25u);
  std::size_t report = 0;
  while (report < screen.size() && screen[report] != c.report) ++report;
  // Without the report row, the rows after it would have no meaning, so the test stops here.
  ASSERT_LT(report, screen.size()) << terminal.screen();
  // The note's rows, up to the empty row before the prompt (a note of exactly 80
  // columns leaves one more empty row, as any such console line does).
  std::size_t prompt = 0;
  std::string note = rowsUpTo(screen, report + 1, "Hit any key to return to system", &prompt);
  std::string expected = c.note;
  // The sandbox directory is known only at run time, so the table carries a marker; 5 is the
  // length of "{DIR}".
  if (std::size_t at = expected.find("{DIR}"); at != std::string::npos) {
    expected.replace(at, 5, sandbox.directory());
  }
  EXPECT_EQ(note, "tavrik: " + expected) << terminal.screen();
  // Index 24 is the last row, so the prompt has to stand within the print area above it.
  ASSERT_LT(prompt, 24u) << terminal.screen();
  EXPECT_EQ(screen[prompt - 1], "") << "the prompt begins with a line end";
  EXPECT_EQ(screen[24], "LAST ROW KEPT") << "the note keeps off the last row";
  std::this_thread::sleep_for(std::chrono::milliseconds(800));  // past the pause before the prompt
  terminal.type("x");
  EXPECT_TRUE(terminal.waitFor("STATUS=255")) << terminal.screen();
}

// The first case fails before any transfer is echoed, with the print area nearly empty, and its
// empty host.log is not the file the configuration names. The second writes its report to
// /dev/full, where every write fails with a full disk; the error is reported at the close.
INSTANTIATE_TEST_SUITE_P(
    Terminal, NoteOnScreen,
    ::testing::Values(
        NoteOnScreenCase{"AtTheTopOfTheScreen", "LOGPATH=absent.log\r\n", "",
                         "File not found in line No line number in module TAVRIK   at address "
                         "0106:0002",
                         "LOGPATH=ABSENT.LOG in TAVRIK.CFG: no such file in {DIR}"},
        // 13 transfers fill the print area, so the report, the note and the prompt scroll it.
        NoteOnScreenCase{"AtTheBottomOfAScrolledPrintArea",
                         "LOGPATH=host.log\r\nOUTPUTASCII=/dev/full\r\nOUTPUTANSI=a.ans\r\n",
                         transferLines(1, 13),
                         "Disk full in line No line number in module TAVRIK   at address 0A5C:0005",
                         "closing /dev/full (OUTPUTASCII=/DEV/FULL in TAVRIK.CFG): the disk that "
                         "holds /dev/full is full"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Terminal, TheMissingConfigurationNoteIsAConsoleLineBeforeTheWait) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  Sandbox sandbox;
  Terminal terminal(sandbox);
  terminal.start(sandbox, "printf '\\033[25;1HLAST ROW KEPT\\033[1;1H'\n" TAVRIK_COMMAND
                          "\necho \"STATUS=$?\"\nsleep 60\n");
  ASSERT_TRUE(terminal.waitFor("directory!")) << terminal.screen();
  // The note is there during the wait, before the closing banner.
  ASSERT_TRUE(terminal.waitFor("tavrik: no configuration file")) << terminal.screen();
  // The closing banner must not be there yet, which proves that the note comes before the wait and
  // not after it.
  EXPECT_EQ(terminal.screen().find("Session Completed."), std::string::npos) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor("STATUS=1")) << terminal.screen();
  std::vector<std::string> screen = rows(terminal.screen());
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(screen[1], "directory!");
  EXPECT_EQ(screen[2], "");
  std::size_t banner = 0;
  // The note's length depends on the directory's path, so it may wrap over several rows. They are
  // joined up to the closing banner, whose block mark no row of the note begins with.
  EXPECT_EQ(rowsUpTo(screen, 3, "\u25A0 Tavrik v1.02a", &banner),
            "tavrik: no configuration file: looked for TAVRIK.CFG in " + sandbox.directory())
      << terminal.screen();
  EXPECT_LT(banner, 24u) << terminal.screen();
  EXPECT_EQ(screen[24], "LAST ROW KEPT") << "the note keeps off the last row";
}

struct ResizeCase {
  std::size_t rows;
  int transfersBefore;  // 8 fill the print area: the cursor stands on its bottom row
};

// GoogleTest uses this to describe the parameter in its output.
std::ostream& operator<<(std::ostream& out, const ResizeCase& c) {
  return out << c.rows << " rows after " << c.transfersBefore << " transfers";
}

class TerminalResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(TerminalResize, ANewSizeMovesThePrintAreaAndKeepsTheLastRow) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  // The index of the new last row: 19 for 20 rows and 31 for 32.
  const std::size_t last = GetParam().rows - 1;
  FifoRun run;
  Terminal terminal(run.sandbox);
  terminal.start(run.sandbox, TAVRIK_COMMAND " tavrik.cfg\nprintf DONE\nsleep 60\n");
  ASSERT_TRUE(run.feed.open(20)) << terminal.screen();
  const int before = GetParam().transfersBefore;
  run.feed.write(transferLines(1, before));
  // Resizing only after the first part has been shown fixes where the cursor stands when the new
  // size arrives.
  ASSERT_TRUE(terminal.waitFor("CALLER " + std::to_string(before) + " CPS")) << terminal.screen();
  ASSERT_TRUE(terminal.resize(GetParam().rows)) << terminal.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // for the signal to be acted on
  // What a terminal leaves on its new last row when it draws text sent for
  // the old size before the new print area: an echo line in bright white.
  terminal.writeToTerminal("\x1b" "7\x1b[" + std::to_string(GetParam().rows) +
                           ";1H\x1b[97;44mDir: Down Eff:  115 Prot: Zmodem\x1b" "8");
  // Together with the first part this makes 13 transfers in each case, enough to scroll the print
  // area at either size.
  run.feed.write(transferLines(before + 1, 13 - before));
  run.feed.close();
  ASSERT_TRUE(terminal.waitFor("DONE")) << terminal.screen();
  std::vector<std::string> screen = rows(terminal.screen());
  ASSERT_EQ(screen.size(), GetParam().rows);
  EXPECT_EQ(screen[last - 2], "  Session Completed.") << terminal.screen();
  EXPECT_EQ(screen[last - 1], "DONE");
  EXPECT_EQ(screen[last], "") << "the last row stays out of the print area, blank at the end";
  const std::vector<std::string> coloured = rows(terminal.screen(true));
  ASSERT_EQ(coloured.size(), GetParam().rows);
  // A row can look blank and still hold a background colour. The stray line was drawn with code
  // 44, so the search covers the codes that begin with 4.
  EXPECT_EQ(coloured[last].find("\x1b[4"), std::string::npos) << "no colour is left on the last row";
  run.expectReportsOf(transferLines(1, 13));
}

// The terminal starts with 25 rows, so 20 shrinks it and 32 enlarges it, each with the cursor near
// the top and at the bottom.
INSTANTIATE_TEST_SUITE_P(SmallerAndLarger, TerminalResize,
                         ::testing::Values(ResizeCase{20, 1}, ResizeCase{20, 8},
                                           ResizeCase{32, 1}, ResizeCase{32, 8}));

TEST(Terminal, TheCauseGoesToRedirectedStandardErrorAndNotOnTheScreen) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  Sandbox sandbox;
  sandbox.write("tavrik.cfg", "LOGPATH=absent.log\r\n");
  Terminal terminal(sandbox);
  // Only standard error is redirected; input and output stay on the terminal, so the error report
  // and its prompt still appear there.
  terminal.start(sandbox, TAVRIK_COMMAND " 2>err.txt\necho \"STATUS=$?\"\nsleep 60\n");
  ASSERT_TRUE(terminal.waitFor("Hit any key to return to system")) << terminal.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  terminal.type("x");
  ASSERT_TRUE(terminal.waitFor("STATUS=255")) << terminal.screen();
  EXPECT_EQ(terminal.screen().find("tavrik:"), std::string::npos) << terminal.screen();
  // In the file, the cause is a single line that ends in LF, without the wrapping and empty rows
  // of the screen.
  EXPECT_EQ(sandbox.read("err.txt"),
            "tavrik: LOGPATH=ABSENT.LOG in TAVRIK.CFG: no such file in " + sandbox.directory() +
                "\n");
}

TEST(Terminal, VersionLeavesTheScreenAlone) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  Sandbox sandbox;
  Terminal terminal(sandbox);
  // The old text ends its line here, so the version must follow on the second row. Clearing the
  // screen or homing the cursor would change that.
  terminal.start(sandbox, "printf 'old text\\n'\n" TAVRIK_COMMAND " --version\nprintf 'AFTER'\nsleep 60\n");
  ASSERT_TRUE(terminal.waitFor("AFTER")) << terminal.screen();
  std::vector<std::string> screen = rows(terminal.screen());
  EXPECT_EQ(screen[0], "old text") << "not cleared";
  EXPECT_EQ(screen[1], "Tavrik v1.02a");
  EXPECT_EQ(screen[2], "AFTER");
}

}  // namespace
}  // namespace tavrik::testing
