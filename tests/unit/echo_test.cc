#include "report/echo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

/// The echo of a transfer written a piece at a time, each piece on its own.
void echoPieceByPiece(Console& console, const TransferView& record) {
  for (std::string_view piece : {std::string_view("Processing: "), record.userName, std::string_view(" CPS: "),
                                 record.cps, std::string_view(" Kilo: "), record.kilobytes,
                                 std::string_view(" Baud: "), record.baud}) {
    console.writeText(piece);
  }
  console.writeLine();
  for (std::string_view piece : {std::string_view("Dir: "), record.direction, std::string_view(" Eff: "),
                                 record.efficiencyText, std::string_view(" Prot: "), record.protocol}) {
    console.writeText(piece);
  }
  console.writeLine();
  console.writeLine();
}

/// What the console writes while show runs, to a screen or redirected, after
/// text that leaves it at column 1 or further on.
std::string consoleOutput(bool screen, bool midLine, const std::function<void(Console&)>& show) {
  testing::FakeTerminal redirected;
  testing::FakeScreen terminal;
  testing::FakeTerminal& system = screen ? terminal : redirected;
  Console console(system);
  // A block of scrap fills the console's buffer, which then starts over on
  // the scrap: it shows wherever a line is not written whole.
  const std::string scrap(62, '#');
  for (int line = 0; line < 1024; ++line) console.writeLine(scrap);
  if (midLine) console.writeText(std::string(40, '.'));
  show(console);
  console.finish();
  const std::string& out = system.standardOutput;
  return out.substr(out.rfind(scrap) + scrap.size());
}

TEST(EchoTest, TheEchoFromTheLayoutIsThePieceByPieceEcho) {
  std::vector<TransferRecord> records(13, johnDoe());
  records[1] = TransferRecord{"", "", "", "", "", "", ""};
  // The widest fields that keep the table's fixed layout, and one byte more.
  records[2] = TransferRecord{std::string(22, 'U'), "ZmodemPlu", "115200", "1234567", "12345678", "Down ", " 1234567"};
  records[3] = TransferRecord{std::string(23, 'U'), "ZmodemPlus", "1152000", "12345678", "123456789", "Down!",
                              " 12345678"};
  records[4].efficiencyText = " 1000";
  records[5].userName = std::string(70, 'L');
  records[6].userName = std::string(300, 'L');
  records[7].protocol = std::string(60, 'P');
  records[8].userName = "JOHN\rDOE";
  records[9].protocol = "Z\nmodem";
  records[10].userName = "\x1B[2J\x07\x08\x7F\xFF";
  records[11].efficiencyText = "\t\x01";
  records[12].cps = "16\r\n50";
  for (const TransferRecord& record : records) {
    for (bool readable : {true, false}) {
      TransferView view = record;
      view.wordReadable &= readable;
      const TransferLayout layout = layOut(view);
      for (bool screen : {false, true}) {
        for (bool midLine : {false, true}) {
          EXPECT_EQ(consoleOutput(screen, midLine, [&](Console& console) { echoTransfer(console, layout); }),
                    consoleOutput(screen, midLine, [&](Console& console) { echoPieceByPiece(console, view); }))
              << record.userName.view() << " screen " << screen << " mid-line " << midLine << " readable "
              << readable;
        }
      }
    }
  }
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
