/*
 * Checks the exact bytes that the echo of a transfer and the best blocks send to redirected
 * output. Each test builds on one sample record, changes at most the user name, and passes a
 * callback to redirectedOutput, which runs it on a fresh console and returns the text. The later
 * tests pin down where a long name makes the line break at 80 columns.
 */
#include "report/echo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/unit/fake_terminal.h"

namespace tavrik {
namespace {

// The efficiency has a blank in front, which is why the expected texts show two blanks before 115.
TransferRecord johnDoe() { return {"JOHN DOE", "Zmodem", "14400", "350", "1650", "Down", " 115"}; }

const std::string Underline(7, '\xC4');

/// What the console writes to redirected standard output while show runs.
std::string redirectedOutput(const std::function<void(Console&)>& show) {
  // The console must be finished before the return, since the text is taken from system while the
  // console still exists.
  testing::FakeTerminal system;
  Console console(system);
  show(console);
  console.finish();
  return system.standardOutput;
}

TEST(EchoTest, WorkedExampleTransfer) {
  std::string out = redirectedOutput([](Console& console) {
    startEcho(console);
    echoTransfer(console, johnDoe());
  });
  EXPECT_EQ(out,
            "Processing: JOHN DOE CPS: 1650 Kilo: 350 Baud: 14400\r\n"
            "Dir: Down Eff:  115 Prot: Zmodem\r\n"
            "\r\n");
}

TEST(EchoTest, BothBestBlocks) {
  std::string out = redirectedOutput([](Console& console) {
    showBestBlock(console, BestSectionKind::Rate, johnDoe());
    showBestBlock(console, BestSectionKind::Efficiency, johnDoe());
  });
  // The two blocks differ in more than the title: the rate's label begins with a blank, the
  // efficiency's does not and its value is followed by a per cent sign.
  EXPECT_EQ(out, "Top CPS\r\n" + Underline + "\r\n\r\nUser: JOHN DOE\r\n CPS: 1650\r\n\r\n" +
                     "Top Eff\r\n" + Underline + "\r\n\r\nUser: JOHN DOE\r\nEff.:  115 %\r\n\r\n");
}

TEST(EchoTest, APieceThatDoesNotFitTheRestOfTheLineBeginsANewOne) {
  TransferRecord record = johnDoe();
  // "Processing: " leaves 68 columns: the name moves down, and " CPS: " and
  // the rate then fill its line to column 80 exactly.
  record.userName = std::string(70, 'A');
  std::string out = redirectedOutput([&](Console& console) { echoTransfer(console, record); });
  EXPECT_EQ(out, "Processing: \r\n" + std::string(record.userName.view()) +
                     " CPS: 1650\r\n"
                     " Kilo: 350 Baud: 14400\r\n"
                     "Dir: Down Eff:  115 Prot: Zmodem\r\n"
                     "\r\n");
}

TEST(EchoTest, TheUserNameOfABlockMovesDownOnlyWhenItPassesColumn80) {
  struct Case {
    std::size_t length;
    std::string afterLabel;
  };
  // The label "User: " takes 6 columns, so 74 letters end at column 80 and stay, while 75 would
  // reach column 81 and move down.
  for (const Case& c : {Case{74, ""}, Case{75, "\r\n"}}) {
    TransferRecord record = johnDoe();
    record.userName = std::string(c.length, 'B');
    std::string out = redirectedOutput(
        [&](Console& console) { showBestBlock(console, BestSectionKind::Rate, record); });
    EXPECT_EQ(out, "Top CPS\r\n" + Underline + "\r\n\r\nUser: " + c.afterLabel + std::string(record.userName.view()) +
                       "\r\n CPS: 1650\r\n\r\n")
        << c.length;
  }
}

}  // namespace
}  // namespace tavrik
