#include "report/layout.h"
#include "tests/escapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavrik {
namespace {

using testing::withoutEscapes;

/// The text with each '|' turned into the CP437 vertical box line.
std::string boxed(std::string text) {
  std::replace(text.begin(), text.end(), '|', '\xB3');
  return text;
}

TransferRecord johnDoe() {
  return {"JOHN DOE", "Zmodem", "14400", "350", "1650", "Down", " 115"};
}

TEST(LayoutTest, WorkedExampleRow) {
  EXPECT_EQ(plainLine(formatCells(johnDoe())),
            boxed("| JOHN DOE              | Zmodem   | 14400 |    350 K |    1650 | Down | 115% |"));
}

TEST(LayoutTest, HeadingLine) {
  EXPECT_EQ(plainLine(headingCells()),
            boxed("| User Name             | Protocol | Baud  | K-Bytes  | CPS     | Dir  | Eff. |"));
}

TEST(LayoutTest, WorkedExampleAnsiRow) {
  const std::string blue = "\x1b[0;34m\xB3";
  std::string expected = blue + "\x1b[0;1;33m JOHN DOE              " +  //
                         blue + "\x1b[0;1m Zmodem   " +                  //
                         blue + "\x1b[0;31m 14400 " +                    //
                         blue + "\x1b[0;1;36m    350 K " +               //
                         blue + "\x1b[0;1;32m    1650 " +                //
                         blue + "\x1b[0;1;34m Down " +                   //
                         blue + "\x1b[0;1;35m 115% " + blue;
  Text line = ansiLine(formatCells(johnDoe()));
  EXPECT_EQ(line, expected);
  EXPECT_EQ(line.size(), 193u);
  EXPECT_EQ(withoutEscapes(line), plainLine(formatCells(johnDoe())));
}

TEST(LayoutTest, AnsiHeadingLineIs193BytesWithThePlainCharacters) {
  Text line = ansiLine(headingCells());
  EXPECT_EQ(line.size(), 193u);
  EXPECT_EQ(withoutEscapes(line), plainLine(headingCells()));
}

TEST(LayoutTest, RulesJoinWhereTheTableLinesHaveTheirVerticals) {
  const std::string heading = plainLine(headingCells());
  struct Case {
    std::string_view rule;
    char left, junction, right;
  };
  for (const Case& c : {Case{TopRule, '\xDA', '\xC2', '\xBF'}, Case{MiddleRule, '\xC3', '\xC5', '\xB4'},
                        Case{BottomRule, '\xC0', '\xC1', '\xD9'}}) {
    ASSERT_EQ(c.rule.size(), heading.size());
    EXPECT_EQ(c.rule.front(), c.left);
    EXPECT_EQ(c.rule.back(), c.right);
    for (std::size_t i = 1; i + 1 < c.rule.size(); ++i) {
      EXPECT_EQ(c.rule[i], heading[i] == '\xB3' ? c.junction : '\xC4') << "column " << i;
    }
  }
}

TEST(LayoutTest, FixedTexts) {
  EXPECT_EQ(TitleText, "\xFE Tavrik v1.02a");
  EXPECT_EQ(TitleText.size(), 15u);
  EXPECT_EQ(std::string(TitleMark) + std::string(TitleAfterMark), TitleText);
  EXPECT_LE(FooterText.size(), 80u);
  EXPECT_EQ(bestSectionHeading(BestSectionKind::Rate), "User with the best CPS rate");
  EXPECT_EQ(bestSectionHeading(BestSectionKind::Efficiency), "User with the best Efficiency");
}

TEST(LayoutTest, CentringBlanksRoundHalvesToEven) {
  struct Case {
    std::int64_t length, blanks;
  };
  for (const Case& c : {Case{15, 32}, Case{16, 32}, Case{27, 26}, Case{29, 26}, Case{49, 16},
                        Case{13, 34}, Case{51, 14}, Case{0, 40}, Case{79, 0}, Case{80, 0},
                        Case{81, 0}, Case{83, 0}, Case{200, 0}}) {
    EXPECT_EQ(centringBlanks(c.length), c.blanks) << "length " << c.length;
  }
}

TEST(LayoutTest, CentredPutsTheBlanksFirst) {
  EXPECT_EQ(centred(TitleText), std::string(32, ' ') + std::string(TitleText));
  EXPECT_EQ(centred(std::string(90, 'x')), std::string(90, 'x'));
}

TEST(LayoutTest, FieldsAtTheirLimitsFillTheirCells) {
  TransferRecord full{std::string(22, 'U'), std::string(9, 'P'), "123456", "1234567",
                      "12345678", "Upxyz", "9999"};
  Text line = plainLine(formatCells(full));
  EXPECT_EQ(line, boxed("| UUUUUUUUUUUUUUUUUUUUUU| PPPPPPPPP|123456 |1234567 K |12345678 | Upxyz|9999% |"));
  EXPECT_EQ(line.size(), 79u);
}

TEST(LayoutTest, EmptyFieldsGiveBlankCells) {
  Cells cells = formatCells(TransferRecord{});
  EXPECT_EQ(cells[0], std::string(23, ' '));
  EXPECT_EQ(cells[1], std::string(10, ' '));
  EXPECT_EQ(cells[2], std::string(7, ' '));
  EXPECT_EQ(cells[3], "        K ");
  EXPECT_EQ(cells[4], std::string(9, ' '));
  EXPECT_EQ(cells[5], std::string(6, ' '));
  EXPECT_EQ(cells[6], "% ");
}

TEST(LayoutTest, FieldsBeyondTheirLimitsAreWrittenWholeWithoutPad) {
  struct Case {
    std::string TransferRecord::*field;
    std::string text;
    std::size_t column;
    std::string cell;
  };
  const Case cases[] = {
      {&TransferRecord::userName, std::string(25, 'U'), 0, " " + std::string(25, 'U')},
      {&TransferRecord::protocol, "ZmodemPlus8k", 1, " ZmodemPlus8k"},
      {&TransferRecord::baud, "1152000", 2, "1152000 "},
      {&TransferRecord::kilobytes, "123456789", 3, "123456789 K "},
      {&TransferRecord::cps, "123456789", 4, "123456789 "},
      {&TransferRecord::direction, "Upload", 5, " Upload"},
  };
  for (const Case& c : cases) {
    TransferRecord record = johnDoe();
    record.*c.field = c.text;
    Cells cells = formatCells(record);
    EXPECT_EQ(cells[c.column], c.cell) << c.text;
    Text line = plainLine(cells);
    EXPECT_EQ(line.size(), 79 + c.cell.size() - ColumnWidths[c.column]) << c.text;
    EXPECT_EQ(withoutEscapes(ansiLine(cells)), line) << c.text;
  }
}

TEST(LayoutTest, FiveCharacterEfficiencyWidensTheLastCell) {
  TransferRecord record = johnDoe();
  record.efficiencyText = " 1000";
  Text plain = plainLine(formatCells(record));
  EXPECT_EQ(plain.size(), 80u);
  EXPECT_EQ(plain.substr(71), boxed("| 1000% |"));
  Text ansi = ansiLine(formatCells(record));
  EXPECT_EQ(ansi.size(), 194u);
  EXPECT_EQ(withoutEscapes(ansi), plain);
}

// A row put in place lands in a room that holds scrap, not blanks, and needs
// no more room than its own length; a row too long for its room comes in pieces.
TEST(LayoutTest, RowsInPlaceAndInPiecesMatchTheLines) {
  std::vector<TransferRecord> records(7, johnDoe());
  records[1] = TransferRecord{"", "", "", "", "", "", ""};
  records[2].userName = std::string(22, 'U');
  records[2].cps = "1";
  records[3].userName = std::string(300, 'L');
  records[3].kilobytes = "123456789";
  records[4].efficiencyText = " 1000";
  records[5].efficiencyText = "15";
  records[6].protocol = "ZmodemPlus";
  for (const TransferRecord& record : records) {
    const TransferView view = record;
    const RowFields row = rowFields(view);
    for (Frame frame : {Frame::Plain, Frame::Ansi}) {
      const Cells cells = formatCells(record);
      const Text line = frame == Frame::Plain ? plainLine(cells) : ansiLine(cells);
      std::string room(1024, 'z');
      std::size_t size = putRow(room.data(), room.size(), frame, row);
      EXPECT_EQ(room.substr(0, size), line) << record.userName;
      EXPECT_EQ(room.substr(size), std::string(room.size() - size, 'z')) << record.userName;
      std::string exact(line.size(), 'z');
      EXPECT_EQ(putRow(exact.data(), exact.size(), frame, row), line.size()) << record.userName;
      EXPECT_EQ(exact, line) << record.userName;
      EXPECT_EQ(putRow(exact.data(), line.size() - 1, frame, row), 0u) << "a byte short";
      Text pieces;
      forEachRowPiece(frame, row, [&](std::string_view piece) { pieces += piece; });
      EXPECT_EQ(pieces, line) << record.userName;
    }
  }
}

}  // namespace
}  // namespace tavrik
