/*
 * Checks scanLogLine, which takes log lines one at a time into a state that outlives the line and
 * answers whether the line is a transfer. A table of cases with answers written by hand is run
 * through both this scanner and the plain reference scanner. With the reference tied to those
 * answers, the two are then compared on random lines, on odd lines picked by hand, and on usual
 * lines with bytes changed or cut off. These comparisons run with aliases on and off. The last
 * test checks that a pending signal does not stop a scan halfway.
 */
#include "scan/scanner.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstddef>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors/errors.h"
#include "base/errors/interrupts.h"
#include "tests/unit/reference_scanner.h"

namespace tavrik {
namespace {

// A 12-byte prefix standing for the time and flags that the log puts first.
const std::string P = "12:00:00 AB ";
// Must stay below P: objects at namespace scope in one source file are initialised in the order of
// their definitions, and this one copies P's bytes.
const std::string UserAbc = P + "  User: ABC at 300 baud";

/// The fields of the state after the last line.
using ScannedFields = testing::ReferenceScan;

// A case starts from an empty state and feeds its lines in order. The name becomes part of the
// gtest name, so it must be unique and made of letters, digits and underscores.
struct ScanCase {
  std::string name;
  // The first 12 bytes of a line are its prefix, and fields are cut from the remainder. In "ABCD
  // User: JOE at 9600 baud" the marker lies wholly in the prefix and still makes a user line, but
  // the remainder "JOE at 9600 baud" does not hold it, so the name comes out empty and the baud
  // rate is 9600. A "kilobytes, " that begins in the prefix makes no transfer line.
  std::vector<std::string> lines;
  // With aliases on, an alias replaces the user name and leaves the baud rate alone: after
  // UserAbc, " Alias: Zed" gives " Zed", its blank included, and still 300.
  bool useAlias;
  std::vector<bool> transferLines;  // the answer for each line
  // The texts stand in the order of ReferenceScan, with the CPS before the kilobytes, the reverse
  // of their order in a log line.
  ScannedFields expected;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of ScanCase. A
// failure then shows the case name instead of a dump of the object's bytes.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class ScanLogLineTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanLogLineTest, UpdatesTheState) {
  const ScanCase& c = GetParam();
  ScanState state;
  std::vector<bool> answers;
  // One state serves the whole case, so a line that sets no field must leave the earlier ones
  // standing: after a transfer, an empty line answers false and the kilobytes and CPS remain.
  for (const std::string& line : c.lines) answers.push_back(scanLogLine(state, line, c.useAlias));
  EXPECT_EQ(answers, c.transferLines);
  EXPECT_EQ(state.userName.view(), c.expected.userName);
  EXPECT_EQ(state.baud.view(), c.expected.baud);
  // The parenthesis form beats the bracket form whichever stands first: "Download [Zm] Upload
  // (Ym)" gives "Ym". Without the closing parenthesis the field is empty; it does not fall back to
  // "Zm".
  EXPECT_EQ(state.protocol.view(), c.expected.protocol);
  EXPECT_EQ(state.cps, c.expected.cps);
  EXPECT_EQ(state.kilobytes, c.expected.kilobytes);
  EXPECT_EQ(state.direction, c.expected.direction);
}

// Holds the reference to the same written answers. Without this, the comparisons further down
// would show that the two scanners agree, but not that they agree on the right fields.
TEST_P(ScanLogLineTest, TheReferenceScannerAgrees) {
  const ScanCase& c = GetParam();
  testing::ReferenceScan scan;
  std::vector<bool> answers;
  for (const std::string& line : c.lines) {
    answers.push_back(testing::referenceScanLine(scan, line, c.useAlias));
  }
  EXPECT_EQ(answers, c.transferLines);
  EXPECT_EQ(scan.userName, c.expected.userName);
  EXPECT_EQ(scan.baud, c.expected.baud);
  EXPECT_EQ(scan.protocol, c.expected.protocol);
  EXPECT_EQ(scan.cps, c.expected.cps);
  EXPECT_EQ(scan.kilobytes, c.expected.kilobytes);
  EXPECT_EQ(scan.direction, c.expected.direction);
}

// The cases work out what becomes of a field when markers are missing, doubled or out of order.
// The CPS field opens at the first comma and blank of the remainder, even ahead of the kilobytes:
// "Downloads, 12 kilobytes, 25 cps" gives "12 kilobytes, 25" and empty kilobytes. A transfer is an
// upload only with a blank before "Uploads", so "xUploads" gives "Down". A user line without " at
// " and " baud" empties both caller fields, while an alias shorter than three bytes changes
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanLogLineTest,
    ::testing::Values(
        ScanCase{"UserProtocolTransfer",
                 {UserAbc, P + "Upload [Xm] a.zip", P + "x Uploads 12 kilobytes, 25 cps"},
                 false,
                 {false, false, true},
                 {"ABC", "300", "Xm", "25", "12", "Upld"}},
        ScanCase{"RoadOfOneTransfer",
                 {"12:00:00 AB   User: JOHN DOE at 14400 baud",
                  "12:00:01 AB Download [Zmodem] A.ZIP",
                  "12:00:09 AB Downloads 350 kilobytes, 1650 cps"},
                 false,
                 {false, false, true},
                 {"JOHN DOE", "14400", "Zmodem", "1650", "350", "Down"}},
        ScanCase{"NoiseLinesKeepTheFields",
                 {UserAbc, P + "Connect: 2400", "", "x", P + "Hangup", P + "Files: 3, total"},
                 true,
                 {false, false, false, false, false, false},
                 {"ABC", "300", "", "", "", ""}},
        ScanCase{"TwelveByteLineHasNoRemainder",
                 {UserAbc, "kilobytes, 1", "  User: ABC "},
                 false,
                 {false, false, false},
                 {"", "", "", "", "", ""}},
        ScanCase{"ThirteenByteLineHasOneByteRemainder",
                 {UserAbc, "  User: ABC Z"},
                 false,
                 {false, false},
                 {"", "", "", "", "", ""}},
        ScanCase{"MarkerAtTheThirteenthByte",
                 {P + "kilobytes, 5 cps"},
                 false,
                 {true},
                 {"", "", "", "5", "", "Down"}},
        ScanCase{"MarkerReachingIntoThePrefix",
                 {"12:00:00 AB" "kilobytes, 5 cps", "12:00Downloa" "d [Zm] a.zip"},
                 false,
                 {false, false},
                 {"", "", "", "", "", ""}},
        ScanCase{"NewUserWithoutTwoBlanks",
                 {P + "NewUser: BOB at 2400 baud"},
                 false,
                 {false},
                 {"BOB", "2400", "", "", "", ""}},
        ScanCase{"UserMarkerAcrossThePrefixEnd",
                 {P + " User: BOB at 2400 baud"},
                 false,
                 {false},
                 {"BOB", "2400", "", "", "", ""}},
        ScanCase{"OneBlankBeforeUserIsNoUserLine",
                 {UserAbc, "12:00:00 ABC User: BOB at 2400 baud"},
                 false,
                 {false, false},
                 {"ABC", "300", "", "", "", ""}},
        ScanCase{"UserMarkerOnlyInThePrefix",
                 {UserAbc, "ABCD  User: JOE at 9600 baud"},
                 false,
                 {false, false},
                 {"", "9600", "", "", "", ""}},
        ScanCase{"UserLineWithoutEndMarkers",
                 {UserAbc, P + "  User: ABC"},
                 false,
                 {false, false},
                 {"", "", "", "", "", ""}},
        ScanCase{"MarkersOnlyInThePrefix",
                 {UserAbc, "kilobytes, 1 2 cps", "Download [X] file"},
                 false,
                 {false, false, false},
                 {"ABC", "300", "", "", "", ""}},
        ScanCase{"UploadsBlankIsTheLastPrefixByte",
                 {P + "Uploads 5 kilobytes, 10 cps"},
                 false,
                 {true},
                 {"", "", "", "10", "5", "Upld"}},
        ScanCase{"UploadsWithoutBlankIsDownload",
                 {P + "xUploads 5 kilobytes, 10 cps"},
                 false,
                 {true},
                 {"", "", "", "10", "5", "Down"}},
        ScanCase{"ParenthesisFormWins",
                 {P + "Download [Zm] Upload (Ym)"},
                 false,
                 {false},
                 {"", "", "Ym", "", "", ""}},
        ScanCase{"ParenthesisFormWinsWhenFirst",
                 {P + "Upload (Ym) Download [Zm]"},
                 false,
                 {false},
                 {"", "", "Ym", "", "", ""}},
        ScanCase{"ParenthesisFormWinsEvenWhenItsFieldIsEmpty",
                 {P + "Download [Zm] Upload (Ym"},
                 false,
                 {false},
                 {"", "", "", "", "", ""}},
        ScanCase{"BracketBeforeTheProtocolMarkerOpensTheField",
                 {P + "x (a) Download (Zm) y", P + "[b] Upload [Xm] y"},
                 false,
                 {false, false},
                 {"", "", "b", "", "", ""}},
        ScanCase{"FirstOfBothProtocolMarkersOpensTheField",
                 {P + "Upload (Um) Download (Dm)", P + "Download [Dm] Upload [Um]"},
                 false,
                 {false, false},
                 {"", "", "Dm", "", "", ""}},
        ScanCase{"BracketFormKeepsParentheses",
                 {P + "Download [a(b)c] x"},
                 false,
                 {false},
                 {"", "", "a(b)c", "", "", ""}},
        ScanCase{"AliasWithLeadingBlank",
                 {UserAbc, P + " Alias: Zed"},
                 true,
                 {false, false},
                 {" Zed", "300", "", "", "", ""}},
        ScanCase{"ThreeByteAlias",
                 {UserAbc, P + " Alias:Zed"},
                 true,
                 {false, false},
                 {"Zed", "300", "", "", "", ""}},
        ScanCase{"ShortAliasChangesNothing",
                 {UserAbc, P + " Alias: Z"},
                 true,
                 {false, false},
                 {"ABC", "300", "", "", "", ""}},
        ScanCase{"AliasIgnoredWithoutUseAlias",
                 {UserAbc, P + " Alias: Zed"},
                 false,
                 {false, false},
                 {"ABC", "300", "", "", "", ""}},
        ScanCase{"AliasMarkerInPrefixDropsSevenRemainderBytes",
                 {UserAbc, "12:00 Alias:" "1234567Zed"},
                 true,
                 {false, false},
                 {"Zed", "300", "", "", "", ""}},
        ScanCase{"AliasRemainderOfSevenBytes",
                 {UserAbc, "12:00 Alias:" "1234567"},
                 true,
                 {false, false},
                 {"ABC", "300", "", "", "", ""}},
        ScanCase{"AliasRemainderShorterThanSeven",
                 {UserAbc, "12:00 Alias:" "Zedd", "12:00 Alias:"},
                 true,
                 {false, false, false},
                 {"ABC", "300", "", "", "", ""}},
        ScanCase{"AliasOverridesUserOnTheSameLine",
                 {P + "  User: ABC at 300 baud Alias:"},
                 true,
                 {false},
                 {" ABC at 300 baud Alias:", "300", "", "", "", ""}},
        ScanCase{"LongFieldsThenShortOnes",
                 {P + "  User: " + std::string(40, 'N') + " at " + std::string(33, '9') + " baud",
                  P + "Upload [" + std::string(70, 'p') + "] a", P + "  User: AB at 12 baud",
                  P + "Upload [Q] a"},
                 false,
                 {false, false, false, false},
                 {"AB", "12", "Q", "", "", ""}},
        ScanCase{"LongFieldsKeptWhole",
                 {P + "  User: " + std::string(40, 'N') + " at " + std::string(33, '9') + " baud",
                  P + "Upload [" + std::string(70, 'p') + "] a"},
                 false,
                 {false, false},
                 {std::string(40, 'N'), std::string(33, '9'), std::string(70, 'p'), "", "", ""}},
        ScanCase{"TransferBeforeAnyUserLine",
                 {P + "Downloads 3 kilobytes, 4 cps"},
                 false,
                 {true},
                 {"", "", "", "4", "3", "Down"}},
        ScanCase{"EarlierCommaBlankInRemainder",
                 {P + "Downloads, 12 kilobytes, 25 cps"},
                 false,
                 {true},
                 {"", "", "", "12 kilobytes, 25", "", "Down"}},
        ScanCase{"CommaBlankRightBeforeKilobytes",
                 {P + "Downloads 5 , kilobytes, 9 cps"},
                 false,
                 {true},
                 {"", "", "", "kilobytes, 9", "5 ,", "Down"}},
        ScanCase{"CommaRightBeforeKilobytesIsNoCommaBlank",
                 {P + "Downloads 5,kilobytes, 9 cps"},
                 false,
                 {true},
                 {"", "", "", "9", "", "Down"}},
        ScanCase{"CpsMarkerBeforeTheCommaBlank",
                 {P + "Downloads 5 cps kilobytes, 9 cps"},
                 false,
                 {true},
                 {"", "", "", "", "5 cps", "Down"}},
        ScanCase{"CpsMarkerCutShortAtTheEnd",
                 {P + "Downloads 5 kilobytes, 9 cp"},
                 false,
                 {true},
                 {"", "", "", "", "5", "Down"}},
        ScanCase{"BlankCThatIsNoCpsMarker",
                 {P + "Downloads 5 kilobytes, 9 c cp cpx cps"},
                 false,
                 {true},
                 {"", "", "", "9 c cp cpx", "5", "Down"}},
        ScanCase{"LongTransferFieldsKeptWhole",
                 {P + "Downloads " + std::string(40, '7') + " kilobytes, " + std::string(33, '8') + " cps"},
                 false,
                 {true},
                 {"", "", "", std::string(33, '8'), std::string(40, '7'), "Down"}},
        ScanCase{"KiloThatEndsTheLineEndsTheKilobytes",
                 {P + "Downloads 5 xkilobytes, 9 cps kilo"},
                 false,
                 {true},
                 {"", "", "", "9", "5 xkilobytes, 9 cps", "Down"}},
        ScanCase{"ProtocolMarkersThatEndTheLine",
                 {P + "Upload [Xm] a", P + "Download ("},
                 false,
                 {false, false},
                 {"", "", "", "", "", ""}},
        ScanCase{"EmptyLineAfterTransferIsNoTransfer",
                 {P + "Downloads 3 kilobytes, 4 cps", "", "12:00:00 AB"},
                 false,
                 {true, false, false},
                 {"", "", "", "4", "3", "Down"}},
        ScanCase{"TransferKeepsEarlierCallersFields",
                 {UserAbc, P + "Upload [Xm] a.zip", P + "Uploads 1 kilobytes, 2 cps",
                  P + "Connect 9600", P + "Downloads 7 kilobytes, 8 cps"},
                 false,
                 {false, false, true, false, true},
                 {"ABC", "300", "Xm", "8", "7", "Down"}}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return info.param.name; });

/// Log lines of markers, pieces of markers, anchor pairs and stray bytes, with
/// the usual prefix or none (so that markers straddle its end), now and then
/// one of thousands of pieces.
class RandomLines {
 public:
  // A fixed seed repeats the same lines on every run with the same standard library, so a reported
  // difference can be reproduced. The distribution's results may differ between libraries.
  explicit RandomLines(unsigned seed) : random_(seed) {}

  std::vector<std::string> take(std::size_t count) {
    std::vector<std::string> lines;
    while (lines.size() < count) lines.push_back(next());
    return lines;
  }

 private:
  std::string next() {
    // Three lines in ten get no prefix, so their first pieces fill the 12 bytes that the scanner
    // sets apart.
    std::string line = below(10) < 7 ? P : "";
    // About one line in 500 has 2000 to 5999 pieces; the others have 0 to 13. With no prefix and
    // no pieces the line is empty, which is a case worth having.
    const std::size_t pieces = below(500) == 0 ? 2000 + below(4000) : below(14);
    for (std::size_t i = 0; i < pieces; ++i) line += piece();
    return line;
  }

  std::string piece() {
    // No entry may be empty: below(0) would wrap around to the full range of size_t, and substr
    // would then throw.
    static const std::vector<std::string> Pieces = {
        "  User: ", "NewUser: ", "User:", " at ", " baud", " Alias:", "Download [", "Upload [",
        "Download (", "Upload (", "[", "]", "(", ")", "kilobytes, ", ", ", " cps", "loads ",
        " kilo", " Uploads ", "r:", "s:", "lo", "l", " ", "  ", ",", "ABC", "0", "14400", "Zmodem"};
    const std::string& whole = Pieces[below(Pieces.size())];
    // A quarter of the pieces are single bytes of any value, NUL included, a quarter are parts of
    // an entry, and half are whole entries, which keeps complete markers frequent enough to form
    // real lines.
    switch (below(4)) {
      case 0: return std::string(1, static_cast<char>(below(256)));
      case 1: {  // a piece of a marker, which must not be taken for it
        // The start lies within the entry and the length is at least 1, so the piece is not empty
        // and does not run past the end. For " cps" with from at 2, the result is "p" or "ps".
        const std::size_t from = below(whole.size());
        return whole.substr(from, 1 + below(whole.size() - from));
      }
      default: return whole;
    }
  }

  std::size_t below(std::size_t bound) {
    // The distribution includes both its ends, hence bound - 1: below(4) gives 0 to 3. The bound
    // must be at least 1.
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
  }

  std::mt19937 random_;
};

// The views point into the strings of lines, which must therefore outlive them and stay unchanged
// while they are in use.
std::vector<std::string_view> viewsOf(const std::vector<std::string>& lines) {
  return {lines.begin(), lines.end()};
}

// The parameter is the useAlias argument handed to both scanners.
class ScanLogLineByAlias : public ::testing::TestWithParam<bool> {};

TEST_P(ScanLogLineByAlias, AgreesWithTheReferenceOnRandomLines) {
  // The two alias settings use different seeds, so together they cover two sets of lines.
  const std::vector<std::string> lines = RandomLines(GetParam() ? 7 : 3).take(200'000);
  EXPECT_EQ(testing::scanDifference(viewsOf(lines), GetParam()), "");
  // The lines must make every kind of line, or the agreement says little.
  testing::ReferenceScan scan;
  // The reference runs over the lines once more here, because scanDifference gives back a text and
  // no counts.
  std::size_t transfers = 0;
  std::size_t protocols = 0;
  std::size_t users = 0;
  for (const std::string& line : lines) {
    // Copies are needed, since the scan is changed in place by the next call. A protocol or name
    // equal to the one before is not counted, so these two counts are lower bounds on the lines
    // that set such a field.
    const std::string protocol = scan.protocol;
    const std::string userName = scan.userName;
    transfers += testing::referenceScanLine(scan, line, GetParam());
    protocols += scan.protocol != protocol;
    users += scan.userName != userName;
  }
  // 1000 is half a percent of the 200,000 lines. If a change to the pieces or their odds makes a
  // kind of line rare, the test fails here instead of passing on noise.
  EXPECT_GT(transfers, 1000u);
  EXPECT_GT(protocols, 1000u);
  EXPECT_GT(users, 1000u);
}

TEST_P(ScanLogLineByAlias, AgreesWithTheReferenceOnHostileLines) {
  // Markers stand at the ends of lines, across the prefix end or in the wrong order. P cut to 10
  // bytes plus "  User: " puts the marker's two blanks in the last two prefix bytes. The text with
  // NUL bytes needs its length of 20, as a string built from the bare literal would end at the
  // first NUL and be empty.
  const std::vector<std::string> lines = {
      "", "12:00:00 AB", P, P + "x", "  User: ", P.substr(0, 10) + "  User: A at 1 baud",
      P + " Alias:", P + " Alias:ab", P + " Alias:abc", "12:00:00 A Alias: Zed", P + "Uploads kilobytes, ",
      P + "Download [x) Upload (y]", P + "] Download [a]", P + ") Upload (b)", P + "Upload [Upload [",
      P + " cps, kilobytes, 3 cps", P + "loads  kilo loads 1 kilobytes, 2 cps",
      "12:00:00 AB Uploads 1 kilobytes, 2 cps", P + std::string(5000, 'l') + "kilobytes, ",
      P + std::string(3000, ':') + "User: x at 2 baud", std::string("\0  User: \0 at \0 baud", 20),
      P + "NewUser: \xFF at 9 baud\xFF"};
  EXPECT_EQ(testing::scanDifference(viewsOf(lines), GetParam()), "");
}

/// The usual transfer, protocol and caller lines, cut from their anchors, and each
/// of them with every byte changed to one that may break the shape, and cut
/// short at every length: the cut must agree with the scanner's own search.
TEST_P(ScanLogLineByAlias, CutsUsualLinesAsTheScannerFindsThem) {
  // The date, time and blanks again take 12 bytes, so the words start at the thirteenth byte as
  // they do after P. Some lines lack a closing bracket, a name or a baud rate on purpose.
  const std::string usual[] = {
      "12-23 14:06 Downloads 229 kilobytes, 1353 cps", "12-23 14:19 Uploads 518 kilobytes, 1180 cps and on",
      "12-23 14:06 Download (Kermit) UTILS.TXT",        "12-23 14:17 Upload [Zmodem] UTILS.ARJ",
      "12-23 14:17 Upload (Ymodem-G] X)",               "12-23 14:17 Download [Xm",
      "12-23 14:17 Download (Xmodem-1K-Batch-Extra) F", "12-23 14:17 Upload [Zmodem-with-a-long-name",
      "12-23 14:06 Downloads 123456789012 kilobytes, 98765432 cps", "12-23 14:06 Uploads 12345678 kilobytes, 9 cps",
      "12-23 14:05 NewUser: SUSAN KOWALSKI at 14400 baud", "12-23 14:05   User: JO DOE at 2400 baud ok",
      "12-23 14:05   User: at 9 baud",                  "12-23 14:05 NewUser: X baud at 9 baud at 3 baud",
      "12-23 14:05   User: A at B",                     "12-23 14:05 NewUser: baud",
      // A blank before the transfer words, as some hosts write them.
      "12-23 14:06  Downloads 229 kilobytes, 1353 cps", "12-23 14:19  Uploads 518 kilobytes, 1180 cps, 2 errors",
      "12-23 14:06  Download (Kermit) UTILS.TXT",       "12-23 14:17  Upload [Zmodem] UTILS.ARJ"};
  std::vector<std::string> lines;
  for (const std::string& line : usual) {
    for (std::size_t at = 0; at < line.size(); ++at) {
      // The length 17 is given because the list holds a NUL, at which a view of the bare literal
      // would stop.
      for (const char byte : std::string_view(" lo:s()[]1x,/\0\rab", 17)) {
        lines.push_back(line);
        // The change goes into the copy just added; line itself stays whole for the next byte.
        lines.back()[at] = byte;
        // The unchanged line follows each changed copy, so the scanners meet the usual shape right
        // after a possibly broken one.
        lines.push_back(line);
      }
      // Cuts run from the empty line to one byte short of the whole, which was already added
      // above. A line of 25 bytes thus gives 25 * (2 * 17 + 1) = 875 lines.
      lines.push_back(line.substr(0, at));
    }
  }
  EXPECT_EQ(testing::scanDifference(viewsOf(lines), GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(Aliases, ScanLogLineByAlias, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // Names the two runs by what they do; by default gtest would number
                           // them 0 and 1.
                           return info.param ? "AliasesOn" : "AliasesOff";
                         });

TEST(ScanLogLine, LeavesASignalToTheLineLoop) {
  // Even a long line full of anchors is scanned whole: the reader acts on the signal before the next line.
  std::string line = P + "  User: ABC at 300 baud ";
  while (line.size() < (std::size_t{1} << 20)) line += "lo";
  ScanState state;
  // Set before the scan, so that a check for signals inside scanLogLine would find it and throw.
  // The line is over a megabyte of "lo" pairs, which gives such a check plenty of chances.
  pendingSignal = SIGTERM;
  EXPECT_NO_THROW(scanLogLine(state, line, true));
  // The name shows that the line was really scanned and not skipped because of the signal.
  EXPECT_EQ(state.userName.view(), "ABC");
  EXPECT_EQ(pendingSignal, SIGTERM) << "the signal still waits";
  // The scan must leave the signal in place, as this later check is what turns it into a
  // TerminationRequest; if the scan cleared it, the request to stop would be lost.
  EXPECT_THROW(checkInterrupts(), TerminationRequest);
}

}  // namespace
}  // namespace tavrik
