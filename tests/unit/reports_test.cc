/*
 * Writes the plain and the ANSI report side by side from the same transfer records and checks the
 * files they leave on disk. The fixture asks for a temporary directory before a test and removes
 * it afterwards; its write() drives both report objects through one sequence of calls, closes them
 * and reads the files back. Tests look at the returned lines, which lack their CR LF, or at the
 * raw bytes kept in the fixture where line ends and escape sequences matter.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/files/file_table.h"
#include "report/ansi_report.h"
#include "report/plain_report.h"
#include "tests/escapes.h"
#include "tests/temporary_directory.h"
#include "tests/unit/fake_system.h"

namespace tavrik {
namespace {

using testing::withoutEscapes;

/// The lines of a file whose every line ends in CR LF.
std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // When no further CR LF is found, start stands just past the last one, so it equals the size
  // only if the bytes end in a line end. "a\r\nb" gives the line "a" and leaves start at 3 against
  // a size of 4, which fails the check below; empty bytes give no lines and pass.
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "bytes after the last line end";
  return lines;
}

std::string readFile(const std::filesystem::path& path) {
  // Binary mode keeps the CR LF pairs as they are on disk; text mode on Windows would turn them
  // into LF, and linesOf would find no line.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The last text fits the CPS times 1000 over the baud rate, rounded: 1650 * 1000 / 14400 is 114.6,
// hence 115.
TransferRecord johnDoe() { return {"JOHN DOE", "Zmodem", "14400", "350", "1650", "Down", " 115"}; }
TransferRecord slowUpload() { return {"ANNA", "Xmodem", "2400", "12", "180", "Up", "  75"}; }
TransferRecord fastBurst() { return {"Z", "HS/Link", "14400", "1", "14400", "Down", " 1000"}; }

// The conversion from a view to a string is explicit, so a view needs this to stand in a list of
// strings.
std::string text(std::string_view view) { return std::string(view); }

class ReportsTest : public ::testing::Test {
 protected:
  struct Reports {
    std::vector<std::string> plain;
    std::vector<std::string> ansi;
  };

  void SetUp() override {
    dir_ = testing::makeTemporaryDirectory("tavrik-reports-");
    // With an empty path the reports would land in the working directory; a fatal failure here
    // makes gtest skip the test body.
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  /// Both reports written in the program's order; a missing best record leaves its section out.
  Reports write(const std::vector<TransferRecord>& rows, const std::optional<TransferRecord>& bestRate,
                const std::optional<TransferRecord>& bestEfficiency) {
    testing::FakeSystem system;
    FileTable files(system);
    PlainReport plain(files);
    AnsiReport ansi(files);
    plain.open((dir_ / "PLAIN.TXT").string(), Subject::PlainReport);
    ansi.open((dir_ / "ANSI.ANS").string(), Subject::AnsiReport);
    plain.writeHead();
    ansi.writeHead();
    for (const TransferRecord& row : rows) {
      plain.writeRow(row);
      ansi.writeRow(row);
    }
    plain.writeTableEnd();
    ansi.writeTableEnd();
    // The best records are taken as given and not looked up in the rows: a test may pass johnDoe
    // with 1650 CPS although fastBurst has 14400.
    if (bestRate) {
      plain.writeBestSection(BestSectionKind::Rate, *bestRate);
      ansi.writeBestSection(BestSectionKind::Rate, *bestRate);
    }
    if (bestEfficiency) {
      plain.writeBestSection(BestSectionKind::Efficiency, *bestEfficiency);
      ansi.writeBestSection(BestSectionKind::Efficiency, *bestEfficiency);
    }
    plain.writeFooter();
    ansi.writeFooter();
    // Closing comes before reading, since lines may still wait in the writer until a flush or
    // close.
    plain.close();
    ansi.close();
    plainBytes_ = readFile(dir_ / "PLAIN.TXT");
    ansiBytes_ = readFile(dir_ / "ANSI.ANS");
    return {linesOf(plainBytes_), linesOf(ansiBytes_)};
  }

  std::filesystem::path dir_;
  std::string plainBytes_;
  std::string ansiBytes_;
};

TEST_F(ReportsTest, NoTransferGivesSixLines) {
  Reports reports = write({}, std::nullopt, std::nullopt);
  std::vector<std::string> expected{std::string(32, ' ') + "\xFE Tavrik v1.02a",
                                    text(TopRule),
                                    headingLine(Frame::Plain),
                                    text(MiddleRule),
                                    text(BottomRule),
                                    centred(FooterText)};
  EXPECT_EQ(reports.plain, expected);
  EXPECT_EQ(reports.ansi.size(), 6u);
}

// The 14 are four head lines, one table end, two sections of four lines (title, top rule, row,
// bottom rule) and the footer.
TEST_F(ReportsTest, TransfersWithBothSectionsGiveNPlus14Lines) {
  Reports reports = write({johnDoe(), slowUpload(), fastBurst()}, johnDoe(), fastBurst());
  const std::vector<std::string>& plain = reports.plain;
  ASSERT_EQ(plain.size(), 3u + 14u);
  EXPECT_EQ(reports.ansi.size(), 3u + 14u);
  EXPECT_EQ(plain[4], rowLine(Frame::Plain, johnDoe()));
  EXPECT_EQ(plain[5], rowLine(Frame::Plain, slowUpload()));
  EXPECT_EQ(plain[6], rowLine(Frame::Plain, fastBurst()));
  std::vector<std::string> sections(plain.begin() + 7, plain.end());
  std::vector<std::string> expected{text(BottomRule),
                                    std::string(26, ' ') + "User with the best CPS rate",
                                    text(TopRule),
                                    plain[4],
                                    text(BottomRule),
                                    std::string(26, ' ') + "User with the best Efficiency",
                                    text(TopRule),
                                    plain[6],
                                    text(BottomRule),
                                    centred(FooterText)};
  EXPECT_EQ(sections, expected);
}

TEST_F(ReportsTest, EfficiencySectionAloneFollowsTheTableEnd) {
  Reports reports = write({slowUpload()}, std::nullopt, slowUpload());
  ASSERT_EQ(reports.plain.size(), 1u + 10u);
  EXPECT_EQ(reports.plain[5], BottomRule);
  EXPECT_EQ(reports.plain[6], std::string(26, ' ') + "User with the best Efficiency");
}

// An overlong record and an empty one are among the rows, so both reports must treat such fields
// alike, down to the byte.
TEST_F(ReportsTest, AnsiWithoutSequencesIsThePlainReport) {
  TransferRecord tooLong{std::string(30, 'L'), "Zmodem-8k", "115200", "12345678", "1", "Down", "   1"};
  write({johnDoe(), tooLong, fastBurst(), TransferRecord{}}, fastBurst(), tooLong);
  EXPECT_EQ(withoutEscapes(ansiBytes_), plainBytes_);
}

TEST_F(ReportsTest, AnsiLineLengths) {
  Reports reports = write({johnDoe(), fastBurst()}, johnDoe(), fastBurst());
  std::vector<std::size_t> sizes;
  // Sizes count the escape sequences but not the CR LF. A section title has 9 bytes of colour, 26
  // blanks and 27 bytes of text, which makes 62. The fastBurst row has 194 bytes against 193 for
  // johnDoe, as " 1000" is one byte longer than " 115".
  for (const std::string& line : reports.ansi) sizes.push_back(line.size());
  std::size_t footer = 4 + static_cast<std::size_t>(centringBlanks(FooterText.size())) + FooterText.size();
  std::vector<std::size_t> expected{74, 86, 193, 86, 193, 194, 86,  //
                                    62, 86, 193, 86,                //
                                    64, 86, 194, 86, footer};
  EXPECT_EQ(sizes, expected);
}

TEST_F(ReportsTest, AnsiOpensWithTheScreenClearAndResetsOnlyInTheFooter) {
  Reports reports = write({johnDoe()}, johnDoe(), johnDoe());
  EXPECT_EQ(reports.ansi.front(), "\x1b[40m\x1b[2J" + std::string(32, ' ') +
                                      "\x1b[0;1;33m\xFE\x1b[0;1;31m Tavrik v1.02a");
  EXPECT_EQ(reports.ansi[1], "\x1b[0;34m" + text(TopRule));
  EXPECT_EQ(reports.ansi[6], "\x1b[0;1;33m" + std::string(26, ' ') + "User with the best CPS rate");
  const std::string reset = "\x1b[0m";
  EXPECT_EQ(reports.ansi.back(), reset + centred(FooterText));
  // The first reset must start the footer, the 2 being its CR LF. Colour sequences such as
  // "\x1b[0;34m" do not match, because a semicolon follows their 0.
  EXPECT_EQ(ansiBytes_.find(reset), ansiBytes_.size() - reports.ansi.back().size() - 2);
  EXPECT_EQ(ansiBytes_.find(reset, ansiBytes_.find(reset) + 1), std::string::npos);
}

// The second run is shorter, 6 lines after 16, so old bytes left at the end of a file would show
// in the line counts.
TEST_F(ReportsTest, WritingAgainReplacesTheReports) {
  write({johnDoe(), slowUpload()}, johnDoe(), slowUpload());
  Reports again = write({}, std::nullopt, std::nullopt);
  EXPECT_EQ(again.plain.size(), 6u);
  EXPECT_EQ(again.ansi.size(), 6u);
}

}  // namespace
}  // namespace tavrik
