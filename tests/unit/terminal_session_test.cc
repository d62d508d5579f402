// The terminal session under the console: signals, the give-up of waiting
// writes, job control and the restore, driven through the console.
#include "base/console/terminal_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ostream>
#include <string>

#include "base/console/console.h"
#include "base/errors/errors.h"
#include "base/errors/interrupts.h"
#include "base/host/standard_streams.h"
#include "tests/unit/fake_terminal.h"

namespace tavrik {
namespace {

using testing::FakeTerminal;
using testing::FakeScreen;

/// Standard output a pipe whose reader stopped: each write waits until a
/// SIGTERM interrupts it.
class StuckPipe : public FakeTerminal {
 public:
  HostError writeStream(int fd, const char* data, std::size_t size, std::size_t* count) override {
    if (fd != StandardOutput) return FakeTerminal::writeStream(fd, data, size, count);
    noteSignal(SIGTERM);
    return HostError::Interrupted;
  }
};

// The run already ends and no longer acts on signals: a signal in a console
// write that waits gives the rest of the console up, whatever was waiting.
TEST(RedirectedSession, ASignalInAWaitingWriteAtTheEndGivesTheConsoleUp) {
  StuckPipe system;
  {
    Console console(system);
    console.ignoreInterrupts();
    for (int line = 0; line < 3000; ++line) console.writeLine(std::string(70, 'x'));
    console.writeText("*Break*");
  }
  EXPECT_EQ(pendingSignal.exchange(0), SIGTERM);
}

TEST(RedirectedSession, BreakKeyStopsTheNextStepUnlessTheRunIsEnding) {
  FakeTerminal system;
  Console console(system);
  pendingSignal = SIGINT;
  EXPECT_THROW(console.writeText("x"), BreakRequest);
  EXPECT_EQ(pendingSignal, 0) << "the signal is taken when it is acted on";
  console.ignoreInterrupts();
  pendingSignal = SIGINT;
  console.writeText("y");
  console.finish();
  EXPECT_EQ(system.standardOutput, "y");
  pendingSignal = 0;
}

/// A terminal on standard input and output whose output, once the run gives
/// up waiting writes, may have no room: Ctrl-S, or a reader behind.
class BusyTerminal : public FakeScreen {
 public:
  bool outputWaits = false;
  int keysAwaited = 0;
  bool isTerminal(int fd) override { return fd == StandardInput || fd == StandardOutput; }
  HostError writeStreamWithoutWaiting(int fd, const char* data, std::size_t size,
                                      std::size_t* count) override {
    if (fd == StandardOutput && outputWaits) return HostError::WouldBlock;
    return FakeScreen::writeStreamWithoutWaiting(fd, data, size, count);
  }
  void discardUnshownOutput(int fd) override {
    if (fd == StandardOutput) standardOutput += "<discarded>";
  }
  HostError writeWithin(int fd, const char* data, std::size_t size, int milliseconds,
                        std::size_t* count) override {
    EXPECT_LE(milliseconds, 100) << "an ending run waits little";
    if (fd == StandardOutput) standardOutput += "<within>";
    return FakeScreen::writeWithin(fd, data, size, milliseconds, count);
  }
  bool discardKeysAndAwaitOne(int) override {
    ++keysAwaited;
    return true;
  }
};

struct GivingUpCase {
  const char* name;
  bool outputWaits;
  std::string output;  // standard output after the text mode
  int keysAwaited;
};

void PrintTo(const GivingUpCase& c, std::ostream* out) { *out << c.name; }

class TerminalGivingUp : public ::testing::TestWithParam<GivingUpCase> {};

// The break key's ending: text that would wait is given up, the text the
// terminal holds unshown dropped, and the terminal given back in a bounded
// wait; a prompt that cannot show awaits no key.
TEST_P(TerminalGivingUp, GivesTheTerminalBackAndAwaitsAKeyOnlyUnderAShownPrompt) {
  BusyTerminal system;
  system.outputWaits = GetParam().outputWaits;
  int signal = -1;
  {
    Console console(system);
    console.setTextMode();
    system.standardOutput.clear();
    console.giveUpWaitingWrites();
    console.writeAtCursor("*Break*");
    signal = console.promptForKeyIfInteractive();
  }
  EXPECT_EQ(signal, 0);
  EXPECT_EQ(system.standardOutput, GetParam().output);
  EXPECT_EQ(system.keysAwaited, GetParam().keysAwaited);
}

INSTANTIATE_TEST_SUITE_P(
    Console, TerminalGivingUp,
    ::testing::Values(
        GivingUpCase{"OutputWaits", true,
                     "<discarded><within>\x1b[0m\x1b" "7\x1b[r\x1b" "8\x1b[0m", 0},
        GivingUpCase{"OutputFlows", false,
                     "*Break*\r\nHit any key to return to system\r\n"
                     "<within>\x1b[0m\x1b" "7\x1b[r\x1b" "8\x1b[0m",
                     1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RedirectedSession, TheStopKeyStopsTheJobAndAddsNothingToTheOutput) {
  FakeTerminal system;
  {
    Console console(system);
    console.setTextMode();
    console.writeText("a");
    pendingTerminalChanges = StopRequested | Resized;
    console.writeLine("b");
  }
  EXPECT_EQ(system.standardOutput, "<stopped>ab\r\n");
  EXPECT_EQ(pendingTerminalChanges, 0);
}

TEST(TerminalSession, TheTerminalIsGivenBackBeforeTheStopAndTakenAgainAfter) {
  struct Case {
    int changes;
    int rowsAfter;
    std::string between;  // what the change writes between "a" and "b"
  };
  const std::string back = "\x1b" "7\x1b[r\x1b" "8\x1b[0m";
  const std::string yellow = "\x1b[0;93;40m";
  auto again = [&](int printRows) {
    return "\x1b" "7\x1b[1;" + std::to_string(printRows) + "r\x1b" "8\x1b[A\x1b" "D" + yellow;
  };
  for (const Case& c : {Case{StopRequested, 25, back + "<stopped>" + again(24)},
                        Case{StopRequested | Continued, 25, back + "<stopped>" + again(24)},
                        Case{Continued, 25, again(24)},
                        Case{Resized, 40, again(39)},
                        Case{StopRequested | Resized, 12, back + "<stopped>" + again(11)}}) {
    FakeScreen system;
    {
      Console console(system);
      console.setTextMode();
      console.setColor(ConsoleColor::Yellow);
      console.writeLine("a");
      console.writeOut();
      system.standardOutput.clear();
      system.rows = c.rowsAfter;
      pendingTerminalChanges = c.changes;
      console.writeText("b");
      console.writeLine("c");
    }
    EXPECT_EQ(system.standardOutput.substr(0, c.between.size() + 2), c.between + "bc")
        << "changes " << c.changes;
  }
}

TEST(TerminalSession, TextThatWaitsForItsLineEndShowsOnlyAfterTheTerminalIsTakenAgain) {
  FakeScreen system;
  {
    Console console(system);
    console.setTextMode();
    console.writeText("waiting");
    pendingTerminalChanges = StopRequested;
    console.writeLine("!");
  }
  const std::string& out = system.standardOutput;
  EXPECT_LT(out.find("<stopped>"), out.find("waiting!\r\n"));
}


// After a new size the row below the print area may hold text the terminal
// drew before the print area moved: every end blanks it, in default colours.
TEST(TerminalSession, EveryEndAfterANewSizeBlanksTheLastRow) {
  const std::string back = "\x1b" "7\x1b[r\x1b" "8\x1b[0m";
  const std::string blank = "\x1b" "7\x1b[999;1H\x1b[2K\x1b" "8";
  for (bool resized : {false, true}) {
    for (bool givingUp : {false, true}) {
      FakeScreen system;
      {
        Console console(system);
        console.setTextMode();
        if (resized) pendingTerminalChanges = Resized;
        console.writeLine("a");
        if (givingUp) console.giveUpWaitingWrites();
        system.standardOutput.clear();
      }
      EXPECT_EQ(system.standardOutput, "a\r\n\x1b[0m" + back + (resized ? blank : ""))
          << "resized " << resized << ", giving up " << givingUp;
    }
  }
}

/// A terminal whose output is stopped (Ctrl-S): no write goes, and the wait
/// granted for the restore is noted.
class StoppedTerminal : public FakeScreen {
 public:
  int granted = -1;
  HostError writeStreamWithoutWaiting(int fd, const char* data, std::size_t size,
                                      std::size_t* count) override {
    if (fd == StandardOutput) return HostError::WouldBlock;
    return FakeScreen::writeStreamWithoutWaiting(fd, data, size, count);
  }
  HostError writeWithin(int fd, const char*, std::size_t, int milliseconds, std::size_t*) override {
    if (fd == StandardOutput) granted = milliseconds;
    clock += milliseconds;
    return HostError::WouldBlock;
  }
};

// Time spent ending the run after the signal (closing the files) comes out
// of the grace: the restore's wait ends at the same moment whatever came
// before it, and leaves room in the 100 ms for the exit.
TEST(TerminalSession, ASignalOnAStoppedTerminalEndsTheRunWithinItsGrace) {
  int endOfGrace = -1;
  for (int spent : {0, 1, 30, 89, 90, 200}) {
    StoppedTerminal system;
    system.clock = 1000;
    {
      Console console(system);
      console.setTextMode();
      console.writeLine("text that the terminal cannot take");
      console.giveUpWaitingWrites();
      system.clock += spent;
    }
    ASSERT_GE(system.granted, 0) << "spent " << spent;
    if (endOfGrace < 0) endOfGrace = spent + system.granted;
    EXPECT_EQ(system.granted, std::max(0, endOfGrace - spent)) << "spent " << spent;
  }
  EXPECT_GT(endOfGrace, 0) << "the restore gets a chance";
  EXPECT_LE(endOfGrace, 90) << "room is left for the exit";
}

}  // namespace
}  // namespace tavrik
