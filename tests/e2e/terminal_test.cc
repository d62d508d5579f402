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

std::string capture(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

std::vector<std::string> rows(const std::string& screen) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(screen.substr(start, end - start));
  }
  return lines;
}

class Terminal {
 public:
  explicit Terminal(const Sandbox& sandbox)
      : tmux_("tmux -L tavrik-test-" + std::to_string(getpid()) + " -f " +
              sandbox.path("tmux.conf")) {
    sandbox.write("tmux.conf", "set -g status off\nset -g default-terminal screen\n");
  }
  ~Terminal() { std::system((tmux_ + " kill-server 2>/dev/null").c_str()); }

  void start(const Sandbox& sandbox, const std::string& script) {
    sandbox.write("script.sh", script);
    std::system((tmux_ + " new-session -d -x 80 -y 25 -c " + sandbox.directory() +
                 " 'sh script.sh'").c_str());
  }
  std::string screen(bool withAttributes = false) {
    return capture(tmux_ + " capture-pane -p " + (withAttributes ? "-e " : "") + "-t 0");
  }
  /// Waits until the screen shows text.
  bool waitFor(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void pressEnter() { type("Enter"); }
  void type(const std::string& keys) {
    std::system((tmux_ + " send-keys -t 0 " + keys).c_str());
  }

 private:
  std::string tmux_;
};

bool haveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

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
  std::size_t text = 0;
  while (text < screen.size() && screen[text].find("old text") == std::string::npos) ++text;
  EXPECT_EQ(text, screen.size()) << "the screen was cleared";
  EXPECT_EQ(screen[5], "Top CPS");
  EXPECT_EQ(screen[19], "  Session Completed.");
  EXPECT_EQ(screen[20], "AFTER");

  std::string coloured = terminal.screen(true);
  EXPECT_NE(coloured.find("\x1b[93m"), std::string::npos) << "yellow block mark:\n" << coloured;
  std::size_t after = coloured.find("AFTER");
  std::size_t lastRule = coloured.rfind("Session Completed.");
  ASSERT_NE(after, std::string::npos);
  EXPECT_NE(coloured.substr(lastRule, after - lastRule).find("\x1b[39m"), std::string::npos)
      << "default colours after the end:\n" << coloured;

  terminal.pressEnter();
  ASSERT_TRUE(terminal.waitFor("\n40\n"));
  screen = rows(terminal.screen());
  EXPECT_EQ(screen[23], "40") << "the whole screen scrolls again";
}

TEST(Terminal, RedirectedOutputStillClearsTheScreenButGetsNoEscapes) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  Sandbox sandbox;
  Terminal terminal(sandbox);
  terminal.start(sandbox, "printf 'old text'\n" TAVRIK_COMMAND " -h > out.txt\nprintf 'AFTER'\nsleep 60\n");
  ASSERT_TRUE(terminal.waitFor("AFTER"));
  EXPECT_EQ(terminal.screen().find("old text"), std::string::npos) << terminal.screen();
  std::string out = sandbox.read("out.txt");
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out.find('\a'), std::string::npos);
  EXPECT_NE(out.find("Session Completed."), std::string::npos);
}

TEST(Terminal, AKeyEndsTheWaitAndStaysForTheNextReader) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  Sandbox sandbox;
  Terminal terminal(sandbox);
  terminal.start(sandbox, TAVRIK_COMMAND "\nread -r key\necho \"KEY=$key\"\nsleep 60\n");
  ASSERT_TRUE(terminal.waitFor("directory!"));
  auto typed = std::chrono::steady_clock::now();
  terminal.type("q");
  ASSERT_TRUE(terminal.waitFor("Session Completed."));
  EXPECT_LT(std::chrono::steady_clock::now() - typed, std::chrono::milliseconds(2500))
      << "the key ends the three-second wait early";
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
  EXPECT_EQ(terminal.screen().find("STATUS="), std::string::npos) << "it waits for the key";
  terminal.type("x");
  EXPECT_TRUE(terminal.waitFor("STATUS=255")) << terminal.screen();
  EXPECT_NE(terminal.screen().find("File not found in line No line number in module TAVRIK"),
            std::string::npos);
}

class SignalAtTheKeyPrompt : public ::testing::TestWithParam<int> {};

TEST_P(SignalAtTheKeyPrompt, EndsTheProcessByThatSignal) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  int signal = GetParam();
  Sandbox sandbox;
  sandbox.write("tavrik.cfg", "LOGPATH=absent.log\r\n");
  Terminal terminal(sandbox);
  terminal.start(sandbox, "sh -c 'echo $$ >tavrik.pid; exec " TAVRIK_BINARY "'\n"
                          "echo \"STATUS=$?\"\nsleep 60\n");
  ASSERT_TRUE(terminal.waitFor("Hit any key to return to system")) << terminal.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // past the short pause
  pid_t pid = std::stoi(sandbox.read("tavrik.pid"));
  ASSERT_EQ(kill(pid, signal), 0);
  EXPECT_TRUE(terminal.waitFor("STATUS=" + std::to_string(128 + signal))) << terminal.screen();
}

INSTANTIATE_TEST_SUITE_P(Terminal, SignalAtTheKeyPrompt,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) {
                           return std::string(info.param == SIGINT    ? "Int"
                                              : info.param == SIGTERM ? "Term"
                                                                      : "Hup");
                         });

}  // namespace
}  // namespace tavrik::testing
