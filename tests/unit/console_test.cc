// The console on redirected output and on a terminal.
#include "base/console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/console/cp437.h"
#include "base/console/line_shape.h"
#include "base/errors/errors.h"
#include "tests/unit/fake_terminal.h"

namespace tavrik {
namespace {

using testing::FakeTerminal;
using testing::FakeScreen;

TEST(RedirectedConsole, PiecesThatDoNotFitBeginANewLine) {
  FakeTerminal system;
  {
    Console console(system);
    console.writeText(std::string(70, 'a'));
    console.writeText("0123456789");  // exactly the 10 columns left
    console.writeText("b");           // column 81: a line end first
    console.writeLine("");
    console.writeText(std::string(100, 'c'));  // longer than a line, at column 1: no break
    console.writeText("d");
    console.writeLine("");
  }
  EXPECT_EQ(system.standardOutput, std::string(70, 'a') + "0123456789\r\nb\r\n" +
                                       std::string(100, 'c') + "\r\nd\r\n");
}

TEST(RedirectedConsole, CarriageReturnAndLineFeedBecomeLineEndsWithNoColour) {
  FakeTerminal system;
  {
    Console console(system);
    console.setTextMode();
    console.clearScreen();
    console.setColor(ConsoleColor::Yellow, ConsoleColor::Black);
    console.writeText("a\rb\nc\x1b[0m\x07");
    console.writeText(std::string(79, 'x'));  // the column counts from the last line end
    console.playTone(100, 100);
  }
  EXPECT_EQ(system.standardOutput, "a\r\nb\r\nc\x1b[0m\x07\r\n" + std::string(79, 'x'));
}

TEST(RedirectedConsole, ColoursOutOfRangeAreIllegalFunctionCalls) {
  FakeTerminal system;
  Console console(system);
  for (auto [fg, bg] : {std::pair{32, 0}, std::pair{-1, 0}, std::pair{7, 16}}) {
    try {
      console.setColor(static_cast<ConsoleColor>(fg), static_cast<ConsoleColor>(bg));
      ADD_FAILURE() << fg << "," << bg;
    } catch (const RunError& error) {
      EXPECT_EQ(error.code, ErrorCode::IllegalFunctionCall);
    }
  }
  console.setColor(static_cast<ConsoleColor>(31), ConsoleColor::BrightWhite);  // bright white, blinking
  EXPECT_THROW(console.playTone(36, 1), RunError);
}

// A wait lasts the whole ticks of the 18.2 Hz clock nearest to its seconds,
// and a tick lasts 10000/182 ms, the milliseconds cut.
TEST(RedirectedConsole, WaitWithoutKeyboardLastsTheNearestWholeTicks) {
  struct Case {
    int seconds;
    std::int64_t milliseconds;  // ticks: 0, 18, 36, 55, 73, 91, 127, 182, 200, 1092, 65520, 596359
  };
  for (Case c : {Case{0, 0}, {1, 989}, {2, 1978}, {3, 3021}, {4, 4010}, {5, 5000}, {7, 6978},
                 {10, 10000}, {11, 10989}, {60, 60000}, {3600, 3600000}, {32767, 32766978}}) {
    FakeTerminal system;
    Console console(system);
    console.waitSecondsOrKey(c.seconds);
    EXPECT_EQ(system.clock, c.milliseconds) << c.seconds << " s";
  }
}

TEST(TerminalConsole, GlyphsColoursPrintAreaAndReset) {
  FakeScreen system;
  {
    Console console(system);
    console.setTextMode();
    console.setColor(ConsoleColor::LightBlue, ConsoleColor::Black);
    console.writeText("\xFE\xB3\x01\x1b");
  }
  const std::string& out = system.standardOutput;
  EXPECT_EQ(out.find("\x1b[1;24r"), 0u) << "every row but the last scrolls";
  EXPECT_NE(out.find("\x1b[0;94;40m"), std::string::npos) << "light blue is bright blue";
  EXPECT_NE(out.find("\xE2\x96\xA0\xE2\x94\x82\xE2\x98\xBA\xE2\x86\x90"), std::string::npos)
      << "each byte as its glyph, ESC included";
  EXPECT_EQ(out.substr(out.size() - 15), "\x1b[0m\x1b" "7\x1b[r\x1b" "8\x1b[0m");
}

TEST(TerminalConsole, ClearingLeavesTheLastRowAlone) {
  FakeScreen system;
  {
    Console console(system);
    console.clearScreen();
  }
  EXPECT_NE(system.standardOutput.find("\x1b[24;1H\x1b[2K"), std::string::npos);
  EXPECT_EQ(system.standardOutput.find("\x1b[25;1H"), std::string::npos);
}

TEST(TerminalConsole, LinesBreakAtEightyColumnsAndControlsNeverReachTheTerminalRaw) {
  FakeScreen system;
  {
    Console console(system);
    console.writeText(std::string(81, 'a') + "\t|\x0b\x0c\x1c");
  }
  std::string expected = std::string(80, 'a') + "\r\na       |";
  EXPECT_EQ(system.standardOutput.substr(0, expected.size()), expected);
  EXPECT_EQ(system.standardOutput.find_first_of("\x0b\x0c\x1c"), std::string::npos);
}

// Runs of ASCII between glyphs of several bytes, past the line's end and past
// the end of the console's output block, give each byte's glyph in turn.
TEST(TerminalConsole, LongTextGivesEachGlyphInTurn) {
  std::string text;
  for (int i = 0; text.size() < 70'000; ++i) text += std::string(i % 97, 'a' + i % 26) + "\xB3\xFE";
  std::string expected;
  int column = 1;
  for (char byte : text) {
    expected += cp437Glyph(static_cast<unsigned char>(byte));
    if (++column > 80) {
      expected += "\r\n";
      column = 1;
    }
  }
  FakeScreen system;
  {
    Console console(system);
    console.writeText(text);
  }
  EXPECT_NE(system.standardOutput.find(expected), std::string::npos);
}

// A line of fields gives what writing each label and field on its own
// gives, at every starting column, on both targets: near the end of the line,
// with line breaks, tabs and glyph controls inside a field, and with long
// fields; with labels and without, with an empty line after and without.

constexpr LineShape<2> BareTwo({"", "", ""});
constexpr LineShape<4> BareFour({"", "", "", "", ""});
constexpr LineShape<2> LabelledTwo({"User: ", " Eff.: ", " %"}, LineEnd::ThenEmptyLine);
constexpr LineShape<4> LabelledFour({"Processing: ", " CPS: ", " Kilo: ", " \xB3\xC4 ", ""});

/// The labels and fields in turn.
template <std::size_t Fields>
std::vector<std::string_view> piecesOf(const LineShape<Fields>& shape, const std::vector<std::string>& fields) {
  std::vector<std::string_view> pieces;
  for (std::size_t i = 0; i < Fields; ++i) {
    pieces.push_back(shape.labels[i].text());
    pieces.push_back(fields[i]);
  }
  pieces.push_back(shape.labels[Fields].text());
  return pieces;
}

/// What the console sends for a start of start columns, then the line of
/// fields; in one call or piece by piece.
/// With wordReadable, each field that fits lies at the start of a room of 32
/// bytes, the rest of which holds scrap: line breaks and bytes of the next field.
template <class Host, std::size_t Fields>
std::string lineOfFields(std::size_t start, const LineShape<Fields>& shape,
                         const std::vector<std::string>& fields, bool inOne, bool wordReadable = false) {
  Host system;
  std::array<std::array<char, 32>, Fields> rooms;
  {
    Console console(system);
    console.writeText(std::string(start, '.'));
    for (int round = 0; round < 2; ++round) {  // the second round starts at column 1
      if (inOne) {
        std::array<std::string_view, Fields> views;
        std::copy(fields.begin(), fields.end(), views.begin());
        for (std::size_t i = 0; wordReadable && i < Fields; ++i) {
          if (fields[i].size() > rooms[i].size()) continue;
          rooms[i].fill(i % 2 == 0 ? '\n' : 'z');
          std::copy(fields[i].begin(), fields[i].end(), rooms[i].begin());
          views[i] = {rooms[i].data(), fields[i].size()};
        }
        console.writeLineOfFields(shape, views, wordReadable);
      } else {
        std::vector<std::string_view> pieces = piecesOf(shape, fields);
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i) console.writeText(pieces[i]);
        console.writeLine(pieces.back());
        if (shape.end == LineEnd::ThenEmptyLine) console.writeLine();
      }
    }
  }
  return system.standardOutput;
}

template <std::size_t Fields>
void expectLinesOfFieldsFollowEachPiece(const LineShape<Fields>& shape, const std::vector<std::string>& fields) {
  for (std::size_t start : {0, 1, 5, 30, 40, 70, 78, 79, 80, 81, 85}) {
    EXPECT_EQ((lineOfFields<FakeTerminal>(start, shape, fields, true)),
              (lineOfFields<FakeTerminal>(start, shape, fields, false)))
        << "redirected, start " << start << ", " << fields[1];
    EXPECT_EQ((lineOfFields<FakeScreen>(start, shape, fields, true)),
              (lineOfFields<FakeScreen>(start, shape, fields, false)))
        << "terminal, start " << start << ", " << fields[1];
  }
}

TEST(Console, ALineOfFieldsFollowsTheRuleOfEachPiece) {
  const std::vector<std::vector<std::string>> cases = {
      {"Processing: ", "JOHN DOE", " CPS: ", "1650"},
      {"User: ", std::string(74, 'u')},
      {"User: ", std::string(75, 'u')},
      {"User: ", std::string(80, 'u')},
      {"Dir: ", "a\r\nb", " Eff: ", " 115"},
      {"Dir: ", "a\nb", " Eff: ", std::string(60, 'e')},
      {"x", "tab\there", "bell\x07", "ff\x0c-fs\x1c"},
      {"a", "\t\t\t\t\t", "bb", std::string(20, 'c')},
      {"\xB3\xC4", "\xFE\x80\xFF", "", std::string(70, '\xDB')},
      {"", "", "", ""},
      {std::string(200, 'l'), "", std::string(90, 'm'), "n"},
      {"JOHN DOE", "\r", "350", "14400"},
      {"JOHN DOE", "1650"},
      {"", ""},
      {"a\r\nb", std::string(40, 'e')},
      {"12345678901234567", "1650", "\n", "7"},
  };
  for (const auto& fields : cases) {
    if (fields.size() == 2) {
      expectLinesOfFieldsFollowEachPiece(BareTwo, fields);
      expectLinesOfFieldsFollowEachPiece(LabelledTwo, fields);
    } else {
      expectLinesOfFieldsFollowEachPiece(BareFour, fields);
      expectLinesOfFieldsFollowEachPiece(LabelledFour, fields);
    }
  }
}

// Fields that may be read as whole words go in as such: the line is the
// same as piece by piece, for every length up to a word and past it.
TEST(Console, ALineOfWordReadableFieldsFollowsTheRuleOfEachPiece) {
  constexpr LineShape<4> Words({"Processing: ", " CPS: ", " Kilo: ", " Baud: ", ""}, LineEnd::Single, {},
                               {32, 8, 8, 8});
  constexpr LineShape<3> MadeWords({"Dir: ", " Eff: ", " Prot: ", ""}, LineEnd::ThenEmptyLine,
                                   {true, true, false}, {8, 8, 16});
  for (std::size_t size = 0; size <= 34; ++size) {
    const std::string text(size, 'a');
    const std::string part = text.substr(0, std::min<std::size_t>(size, 9));
    const std::vector<std::string> four = {text, part, part, part.substr(0, size % 10)};
    const std::vector<std::string> three = {part, part.substr(0, 4), text.substr(0, std::min<std::size_t>(size, 17))};
    for (std::size_t start : {0, 1, 40, 75, 80}) {
      EXPECT_EQ((lineOfFields<FakeTerminal>(start, Words, four, true, true)),
                (lineOfFields<FakeTerminal>(start, Words, four, false)))
          << "redirected, start " << start << ", size " << size;
      EXPECT_EQ((lineOfFields<FakeScreen>(start, Words, four, true, true)),
                (lineOfFields<FakeScreen>(start, Words, four, false)))
          << "terminal, start " << start << ", size " << size;
      EXPECT_EQ((lineOfFields<FakeTerminal>(start, MadeWords, three, true, true)),
                (lineOfFields<FakeTerminal>(start, MadeWords, three, false)))
          << "redirected, start " << start << ", size " << size;
    }
  }
}

/// Views of fields, each that fits at the start of a room of 32 bytes whose
/// rest holds scrap: line breaks and bytes of the next field.
template <std::size_t Fields>
std::array<std::string_view, Fields> wordViews(const std::vector<std::string>& fields,
                                               std::array<std::array<char, 32>, Fields>& rooms) {
  std::array<std::string_view, Fields> views;
  for (std::size_t i = 0; i < Fields; ++i) {
    views[i] = fields[i];
    if (fields[i].size() > rooms[i].size()) continue;
    rooms[i].fill(i % 2 == 0 ? '\n' : 'z');
    std::copy(fields[i].begin(), fields[i].end(), rooms[i].begin());
    views[i] = {rooms[i].data(), fields[i].size()};
  }
  return views;
}

/// What the console sends for a start of start columns, then the two lines of
/// word-readable fields, twice: in one call or piece by piece.
template <class Host, std::size_t First, std::size_t Second>
std::string twoLinesOfFields(std::size_t start, const LineShape<First>& firstShape,
                             const std::vector<std::string>& first, const LineShape<Second>& secondShape,
                             const std::vector<std::string>& second, bool inOne) {
  Host system;
  std::array<std::array<char, 32>, First> firstRooms;
  std::array<std::array<char, 32>, Second> secondRooms;
  {
    Console console(system);
    console.writeText(std::string(start, '.'));
    for (int round = 0; round < 2; ++round) {  // the second round starts at column 1
      if (inOne) {
        console.writeLinesOfFields(firstShape, wordViews(first, firstRooms), secondShape,
                                   wordViews(second, secondRooms), true);
        continue;
      }
      for (const auto& [pieces, end] : {std::pair(piecesOf(firstShape, first), firstShape.end),
                                        std::pair(piecesOf(secondShape, second), secondShape.end)}) {
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i) console.writeText(pieces[i]);
        console.writeLine(pieces.back());
        if (end == LineEnd::ThenEmptyLine) console.writeLine();
      }
    }
  }
  return system.standardOutput;
}

// The two lines of a transfer's echo in one call are what each piece gives,
// when their fields lie within their words and the lines within the line,
// and when one field or the sum of a line does not.
TEST(Console, TwoLinesOfWordReadableFieldsFollowTheRuleOfEachPiece) {
  constexpr LineShape<4> Words({"Processing: ", " CPS: ", " Kilo: ", " Baud: ", ""}, LineEnd::Single, {},
                               {32, 8, 8, 8});
  constexpr LineShape<3> MadeWords({"Dir: ", " Eff: ", " Prot: ", ""}, LineEnd::ThenEmptyLine,
                                   {true, true, false}, {8, 8, 16});
  for (std::size_t size = 0; size <= 34; ++size) {
    for (std::size_t other : {0, 4, 8, 9}) {
      for (std::size_t protocol : {size % 17, std::size_t{17}}) {
        const std::string text(size, 'a');
        const std::string part(other, 'b');
        const std::vector<std::string> four = {text, part, part, part.substr(0, size % 9)};
        const std::vector<std::string> three = {part, "1000", std::string(protocol, 'p')};
        for (std::size_t start : {0, 1, 40, 80}) {
          EXPECT_EQ((twoLinesOfFields<FakeTerminal>(start, Words, four, MadeWords, three, true)),
                    (twoLinesOfFields<FakeTerminal>(start, Words, four, MadeWords, three, false)))
              << "redirected, start " << start << ", size " << size << ", other " << other << ", protocol "
              << protocol;
          EXPECT_EQ((twoLinesOfFields<FakeScreen>(start, Words, four, MadeWords, three, true)),
                    (twoLinesOfFields<FakeScreen>(start, Words, four, MadeWords, three, false)))
              << "terminal, start " << start << ", size " << size << ", other " << other << ", protocol "
              << protocol;
        }
      }
    }
  }
}

// A shape that gives a field no word reads nothing of it, even when the
// caller says its fields may be read as words: an empty field may view nothing.
TEST(Console, AFieldWithoutAWordIsNeverReadAsOne) {
  for (bool wordReadable : {false, true}) {
    FakeTerminal system;
    {
      Console console(system);
      console.writeLineOfFields(BareTwo, {std::string_view(), std::string_view()}, wordReadable);
      console.writeLineOfFields(LabelledTwo, {std::string_view(), std::string_view("1650")}, false);
    }
    EXPECT_EQ(system.standardOutput, "\r\nUser:  Eff.: 1650 %\r\n\r\n") << "wordReadable " << wordReadable;
  }
}

// Each byte of a field is looked at for a line break or a control byte,
// whatever its place and the field's length.
TEST(Console, ALineBreakAnywhereInAFieldTakesThePieceByPieceWay) {
  for (std::size_t size = 1; size <= 40; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (char control : {'\n', '\r', '\t'}) {
        std::string field(size, 'x');
        field[at] = control;
        const std::vector<std::string> fields = {field, "1650"};
        ASSERT_EQ((lineOfFields<FakeTerminal>(0, LabelledTwo, fields, true)),
                  (lineOfFields<FakeTerminal>(0, LabelledTwo, fields, false)))
            << "redirected, size " << size << ", at " << at << ", byte " << int(control);
        ASSERT_EQ((lineOfFields<FakeScreen>(0, LabelledTwo, fields, true)),
                  (lineOfFields<FakeScreen>(0, LabelledTwo, fields, false)))
            << "terminal, size " << size << ", at " << at << ", byte " << int(control);
      }
    }
  }
}

// The program's own field goes unlooked at; the field after it is still looked at.
TEST(Console, AFieldAfterAMadeOneIsStillLookedAt) {
  constexpr LineShape<2> MadeFirst({"Dir: ", " Prot: ", ""}, LineEnd::ThenEmptyLine, {true, false});
  const std::vector<std::string> protocols = {"Zmodem", "Z\rmodem", "Z\nm", "Z\tmodem", "\x07",
                                               std::string(70, 'p')};
  for (const std::string& protocol : protocols) {
    const std::vector<std::string> fields = {"Down", protocol};
    for (std::size_t start : {0, 40, 79}) {
      EXPECT_EQ((lineOfFields<FakeTerminal>(start, MadeFirst, fields, true)),
                (lineOfFields<FakeTerminal>(start, MadeFirst, fields, false)))
          << "redirected, start " << start << ", " << protocol;
      EXPECT_EQ((lineOfFields<FakeScreen>(start, MadeFirst, fields, true)),
                (lineOfFields<FakeScreen>(start, MadeFirst, fields, false)))
          << "terminal, start " << start << ", " << protocol;
    }
  }
}

}  // namespace
}  // namespace tavrik
