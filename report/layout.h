// ReportLayout: the table that both reports show, its cells, rules, fixed
// texts, colour sequences and centring. Pure: it reads and writes nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "base/text/text.h"
#include "report/version.h"
#include "scan/transfer_record.h"

namespace tavrik {

/// Which best transfer a report section or console block shows; rate comes first.
enum class BestSectionKind { Rate, Efficiency };

inline constexpr std::string_view AnsiBlue = "\x1b[0;34m";
inline constexpr std::string_view AnsiBrightYellow = "\x1b[0;1;33m";
inline constexpr std::string_view AnsiBrightRed = "\x1b[0;1;31m";
inline constexpr std::string_view AnsiBold = "\x1b[0;1m";
inline constexpr std::string_view AnsiRed = "\x1b[0;31m";
inline constexpr std::string_view AnsiBrightCyan = "\x1b[0;1;36m";
inline constexpr std::string_view AnsiBrightGreen = "\x1b[0;1;32m";
inline constexpr std::string_view AnsiBrightBlue = "\x1b[0;1;34m";
inline constexpr std::string_view AnsiBrightMagenta = "\x1b[0;1;35m";
/// Black background, then the whole screen erased.
inline constexpr std::string_view AnsiClearScreen = "\x1b[40m\x1b[2J";
inline constexpr std::string_view AnsiReset = "\x1b[0m";

/// The horizontal box line (CP437 0xC4) of the rules and the console underline.
inline constexpr char BoxHorizontal = '\xC4';
/// The vertical box line (CP437 0xB3) before each cell and after the last.
inline constexpr std::string_view BoxVertical = "\xB3";

/// The block mark (CP437 0xFE), a blank, the product name and the version.
inline constexpr std::string_view TitleText = "\xFE Tavrik v" TAVRIK_VERSION;
/// The block mark alone, which the ANSI title colours apart.
inline constexpr std::string_view TitleMark = TitleText.substr(0, 1);
/// The title after its mark.
inline constexpr std::string_view TitleAfterMark = TitleText.substr(1);
inline constexpr std::string_view BestRateHeading = "User with the best CPS rate";
inline constexpr std::string_view BestEfficiencyHeading = "User with the best Efficiency";
/// The centred last line of both reports, also shown in the console banners.
inline constexpr std::string_view FooterText =
    "Tavrik v" TAVRIK_VERSION " - file transfer report for dial-up hosts";

inline constexpr std::size_t ColumnCount = 7;
/// Characters between two vertical lines, column by column.
inline constexpr std::array<std::size_t, ColumnCount> ColumnWidths{23, 10, 7, 10, 9, 6, 6};
/// Columns, their vertical lines included.
inline constexpr std::size_t TableWidth = 79;

namespace detail {
/// A rule of TableWidth characters: the left end, the columns' horizontal
/// lines with a junction between neighbours, the right end.
constexpr std::array<char, TableWidth> makeRule(char left, char junction, char right) {
  std::array<char, TableWidth> rule{};
  std::size_t at = 0;
  rule[at++] = left;
  for (std::size_t column = 0; column < ColumnCount; ++column) {
    if (column > 0) rule[at++] = junction;
    for (std::size_t i = 0; i < ColumnWidths[column]; ++i) rule[at++] = BoxHorizontal;
  }
  rule[at++] = right;
  return rule;
}
inline constexpr auto TopRuleBytes = makeRule('\xDA', '\xC2', '\xBF');
inline constexpr auto MiddleRuleBytes = makeRule('\xC3', '\xC5', '\xB4');
inline constexpr auto BottomRuleBytes = makeRule('\xC0', '\xC1', '\xD9');
}  // namespace detail

inline constexpr std::string_view TopRule{detail::TopRuleBytes.data(), TableWidth};
inline constexpr std::string_view MiddleRule{detail::MiddleRuleBytes.data(), TableWidth};
inline constexpr std::string_view BottomRule{detail::BottomRuleBytes.data(), TableWidth};

/// How a table line is framed: plain, or with its colours.
enum class Frame { Plain, Ansi };

/// The heading line: the column headings between vertical lines.
Text headingLine(Frame frame);
/// A transfer's row, built piece by piece: each field padded in its column
/// between the vertical lines; a field longer than its column is written whole.
Text rowLine(Frame frame, const TransferView& record);

/// A transfer laid out once for its echo and both of its rows; it views the record.
struct TransferLayout {
  const TransferView* record = nullptr;
  /// Every field within its column's limit, the efficiency text with at most
  /// MaxWideEfficiency bytes past its own: the row has the table's fixed
  /// layout, and plainRow holds its plain line.
  bool fixed = false;
  /// The bytes of the efficiency text past its column's 4, by which the row is longer.
  std::uint8_t wideEfficiency = 0;
  static constexpr std::size_t MaxWideEfficiency = 4;
  std::array<char, TableWidth + 16> plainRow;  // room for reads of whole 16-byte words
};
TransferLayout layOut(const TransferView& record);
/// A layout must not view a view that ends before it.
TransferLayout layOut(TransferView&& record) = delete;

/// Puts rowLine of the laid-out transfer at out, when it fits in room bytes.
/// Gives its length, or 0 (nothing put) when it does not fit.
std::size_t putRow(char* out, std::size_t room, Frame frame, const TransferLayout& layout);
/// Hands the pieces of rowLine to add, for a row too long to be put in one
/// room: its fields are never copied.
void forEachRowPiece(Frame frame, const TransferLayout& layout,
                     const std::function<void(std::string_view)>& add);

/// Blanks before a text of length characters to centre it on an 80-column
/// line: half of 80 minus length, ties to even, never below 0.
std::int64_t centringBlanks(std::int64_t length);
/// The blanks that centre text on an 80-column line.
Text centringPad(std::string_view text);
/// centringPad of text, then text.
Text centred(std::string_view text);
/// The heading of the best section of kind.
std::string_view bestSectionHeading(BestSectionKind kind);

}  // namespace tavrik
