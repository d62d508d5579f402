/*
 * Pins the report table's text byte for byte: the rows and heading in plain and ANSI form, the
 * rules between them, and the centred title. The literal strings for one sample row anchor the
 * rest. Later tests take rowLine as the reference and hold the other writers to it: layOut
 * prepares a row once, then putRow writes it into a given room or forEachRowPiece hands it over in
 * parts. ANSI output must equal the plain output once its escapes are stripped.
 */
#include "report/layout.h"
#include "tests/escapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

// The efficiency text brings its own leading blank, since the row adds only "% " after it: " 115"
// becomes the six-byte cell " 115% ".
TransferRecord johnDoe() {
  return {"JOHN DOE", "Zmodem", "14400", "350", "1650", "Down", " 115"};
}

TEST(LayoutTest, WorkedExampleRow) {
  EXPECT_EQ(rowLine(Frame::Plain, johnDoe()),
            boxed("| JOHN DOE              | Zmodem   | 14400 |    350 K |    1650 | Down | 115% |"));
}

TEST(LayoutTest, HeadingLine) {
  EXPECT_EQ(headingLine(Frame::Plain),
            boxed("| User Name             | Protocol | Baud  | K-Bytes  | CPS     | Dir  | Eff. |"));
}

TEST(LayoutTest, WorkedExampleAnsiRow) {
  // Each escape starts with 0, which resets the attributes, so the bold of one cell does not carry
  // over into the next vertical line.
  const std::string blue = "\x1b[0;34m\xB3";
  std::string expected = blue + "\x1b[0;1;33m JOHN DOE              " +  //
                         blue + "\x1b[0;1m Zmodem   " +                  //
                         blue + "\x1b[0;31m 14400 " +                    //
                         blue + "\x1b[0;1;36m    350 K " +               //
                         blue + "\x1b[0;1;32m    1650 " +                //
                         blue + "\x1b[0;1;34m Down " +                   //
                         blue + "\x1b[0;1;35m 115% " + blue;
  Text line = rowLine(Frame::Ansi, johnDoe());
  EXPECT_EQ(line, expected);
  // The 79 visible bytes plus 114 of escapes: eight verticals with 7 bytes each make 56, and the
  // seven cell colours make 9+6+7+9+9+9+9 = 58.
  EXPECT_EQ(line.size(), 193u);
  EXPECT_EQ(withoutEscapes(line), rowLine(Frame::Plain, johnDoe()));
}

TEST(LayoutTest, AnsiHeadingLineIs193BytesWithThePlainCharacters) {
  Text line = headingLine(Frame::Ansi);
  EXPECT_EQ(line.size(), 193u);
  EXPECT_EQ(withoutEscapes(line), headingLine(Frame::Plain));
}

TEST(LayoutTest, RulesJoinWhereTheTableLinesHaveTheirVerticals) {
  const std::string heading = headingLine(Frame::Plain);
  struct Case {
    std::string_view rule;
    char left, junction, right;
  };
  for (const Case& c : {Case{TopRule, '\xDA', '\xC2', '\xBF'}, Case{MiddleRule, '\xC3', '\xC5', '\xB4'},
                        Case{BottomRule, '\xC0', '\xC1', '\xD9'}}) {
    // Must stop the test on a mismatch, because the loop below indexes the heading with positions
    // of the rule.
    ASSERT_EQ(c.rule.size(), heading.size());
    EXPECT_EQ(c.rule.front(), c.left);
    EXPECT_EQ(c.rule.back(), c.right);
    // The two ends are left out, as they carry corner or side pieces instead of junctions. Writing
    // i + 1 < size avoids a subtraction that would wrap for an empty rule.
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
  // The blanks are half of what 80 columns leave over. Length 15 leaves 65, and 32.5 goes down to
  // 32; length 13 leaves 67, and 33.5 goes up to 34. From 79 on the result is 0, never negative.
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
  // The limits are 22, 9, 6, 7, 8, 5 and 4 bytes. At its limit a field leaves no padding, only the
  // fixed blanks, "K" and "%" of its cell, so the line keeps its 79 bytes.
  TransferRecord full{std::string(22, 'U'), std::string(9, 'P'), "123456", "1234567",
                      "12345678", "Upxyz", "9999"};
  Text line = rowLine(Frame::Plain, full);
  EXPECT_EQ(line, boxed("| UUUUUUUUUUUUUUUUUUUUUU| PPPPPPPPP|123456 |1234567 K |12345678 | Upxyz|9999% |"));
  EXPECT_EQ(line.size(), 79u);
}

/// The cells of a plain table line, between its vertical lines.
std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  // Starts at 1 to step over the opening vertical; the closing one ends the last cell. A field
  // that itself holds \xB3 would be split, so callers must not use one.
  for (std::size_t at = 1, next; (next = line.find('\xB3', at)) != std::string::npos; at = next + 1) {
    cells.push_back(line.substr(at, next - at));
  }
  return cells;
}

TEST(LayoutTest, EmptyFieldsGiveBlankCells) {
  // Six cells keep their full width, with the "K" still in place. The efficiency cell shrinks to
  // two bytes, because its text is not padded.
  const std::vector<std::string> expected = {std::string(23, ' '), std::string(10, ' '), std::string(7, ' '),
                                             "        K ",        std::string(9, ' '),  std::string(6, ' '),
                                             "% "};
  EXPECT_EQ(cellsOf(rowLine(Frame::Plain, TransferRecord{})), expected);
}

TEST(LayoutTest, FieldsBeyondTheirLimitsAreWrittenWholeWithoutPad) {
  struct Case {
    // A pointer to member lets one loop overlong a different field of the sample record in each
    // case.
    KeptText TransferRecord::*field;
    std::string text;
    std::size_t column;
    std::string cell;
  };
  const Case cases[] = {
      {&TransferRecord::userName, std::string(25, 'U'), 0, std::string(1, ' ').append(25, 'U')},
      {&TransferRecord::protocol, "ZmodemPlus8k", 1, " ZmodemPlus8k"},
      {&TransferRecord::baud, "1152000", 2, "1152000 "},
      {&TransferRecord::kilobytes, "123456789", 3, "123456789 K "},
      {&TransferRecord::cps, "123456789", 4, "123456789 "},
      {&TransferRecord::direction, "Upload", 5, " Upload"},
  };
  for (const Case& c : cases) {
    TransferRecord record = johnDoe();
    record.*c.field = c.text;
    const Text line = rowLine(Frame::Plain, record);
    // Starting from the sample row's cells and replacing one proves that the overlong field leaves
    // its neighbours unchanged.
    std::vector<std::string> expected = cellsOf(rowLine(Frame::Plain, johnDoe()));
    expected[c.column] = c.cell;
    EXPECT_EQ(cellsOf(line), expected) << c.text;
    // The line grows by exactly the excess of the cell: "ZmodemPlus8k" makes a cell of 13 bytes
    // where the column has 10, so 79 becomes 82.
    EXPECT_EQ(line.size(), 79 + c.cell.size() - ColumnWidths[c.column]) << c.text;
    EXPECT_EQ(withoutEscapes(rowLine(Frame::Ansi, record)), line) << c.text;
  }
}

TEST(LayoutTest, FiveCharacterEfficiencyWidensTheLastCell) {
  TransferRecord record = johnDoe();
  record.efficiencyText = " 1000";
  Text plain = rowLine(Frame::Plain, record);
  EXPECT_EQ(plain.size(), 80u);
  // The last cell's opening vertical is at 71: the six cells before it take 65 bytes and their
  // verticals 6. Only what follows it may move.
  EXPECT_EQ(plain.substr(71), boxed("| 1000% |"));
  Text ansi = rowLine(Frame::Ansi, record);
  EXPECT_EQ(ansi.size(), 194u);
  EXPECT_EQ(withoutEscapes(ansi), plain);
}

// A row put in place lands in a room that holds scrap, not blanks, and needs
// no more room than its own length; a row too long for its room comes in pieces.
TEST(LayoutTest, RowsInPlaceAndInPiecesMatchTheLines) {
  std::vector<TransferRecord> records(10, johnDoe());
  records[1] = TransferRecord{"", "", "", "", "", "", ""};
  records[2].userName = std::string(22, 'U');
  records[2].cps = "1";
  // Far past the limit, yet even the ANSI form of this row fits the 1024-byte room used below.
  records[3].userName = std::string(300, 'L');
  records[3].kilobytes = "123456789";
  records[4].efficiencyText = " 1000";
  records[5].efficiencyText = "15";
  records[6].protocol = "ZmodemPlus";
  // Efficiencies of 10000 % and more: the widest that keeps the fixed layout, and one more.
  records[7].efficiencyText = " 10000";
  records[8].efficiencyText = " 1234567";
  records[9].efficiencyText = " 12345678";
  for (const TransferRecord& record : records) {
    const TransferView view = record;
    const TransferLayout row = layOut(view);
    for (Frame frame : {Frame::Plain, Frame::Ansi}) {
      const Text line = rowLine(frame, record);
      std::string room(1024, 'z');
      std::size_t size = putRow(room.data(), room.size(), frame, row);
      EXPECT_EQ(room.substr(0, size), line) << record.userName.view();
      // The scrap behind the row must survive, which shows that putRow writes nothing past the
      // size it returns.
      EXPECT_EQ(room.substr(size), std::string(room.size() - size, 'z')) << record.userName.view();
      std::string exact(line.size(), 'z');
      EXPECT_EQ(putRow(exact.data(), exact.size(), frame, row), line.size()) << record.userName.view();
      EXPECT_EQ(exact, line) << record.userName.view();
      // A room that is too small is reported as 0, not as a shortened size. The bytes were
      // compared before this call, so the test leaves open what it does to them.
      EXPECT_EQ(putRow(exact.data(), line.size() - 1, frame, row), 0u) << "a byte short";
      Text pieces;
      forEachRowPiece(frame, row, [&](std::string_view piece) { pieces += piece; });
      EXPECT_EQ(pieces, line) << record.userName.view();
    }
  }
}

TEST(LayoutTest, RowsInPlaceMatchTheLinesForFieldsOfEveryLengthAroundTheLimits) {
  // The fixed seed repeats the same sequence in each run, so a round number in a failure message
  // leads back to its record.
  std::mt19937 random(11);
  const auto below = [&](std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
  };
  const auto field = [&](std::size_t limit) {
    // Lengths run from 0 to limit + 2, so empty, exactly full and overlong fields all come up.
    std::string text(below(limit + 3), ' ');
    // About a quarter of the bytes are drawn from all 256 values, NUL, ESC and \xB3 included, so
    // the row cannot depend on printable text or a terminator.
    for (char& c : text) c = static_cast<char>(below(4) == 0 ? below(256) : 'a' + below(26));
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    // Efficiency texts up to one byte past the widest that keeps the fixed layout.
    const TransferRecord record{field(22), field(9), field(6), field(7), field(8), field(5),
                                field(4 + TransferLayout::MaxWideEfficiency - 1)};
    TransferView view = record;
    // A record's kept texts may be read as whole words; odd rounds have them copied exactly.
    if (round % 2 == 1) view.wordReadable = false;
    const TransferLayout layout = layOut(view);
    for (Frame frame : {Frame::Plain, Frame::Ansi}) {
      std::string room(512, 'z');
      const std::size_t size = putRow(room.data(), room.size(), frame, layout);
      // Stops at the first difference, as one fault could otherwise repeat over thousands of
      // rounds.
      ASSERT_EQ(room.substr(0, size), rowLine(frame, view)) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace tavrik
