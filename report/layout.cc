#include "report/layout.h"

#include <algorithm>

#include "base/extended.h"

namespace tavrik {
namespace {

/// Where a column's blanks go around its field.
enum class Pad { Before, After, None };

struct Column {
  std::string_view heading;
  Text TransferRecord::*field;
  std::string_view lead;  // fixed text before the field and its blanks
  Pad pad;
  std::size_t limit;      // the longest field that needs no more room
  std::string_view tail;  // fixed text after the field and its blanks
  std::string_view colour;
};

// The efficiency text arrives right-aligned to four characters, so it takes no blanks here.
constexpr std::array<Column, ColumnCount> Columns{{
    {" User Name             ", &TransferRecord::userName, " ", Pad::After, 22, "", AnsiBrightYellow},
    {" Protocol ", &TransferRecord::protocol, " ", Pad::After, 9, "", AnsiBold},
    {" Baud  ", &TransferRecord::baud, "", Pad::Before, 6, " ", AnsiRed},
    {" K-Bytes  ", &TransferRecord::kilobytes, "", Pad::Before, 7, " K ", AnsiBrightCyan},
    {" CPS     ", &TransferRecord::cps, "", Pad::Before, 8, " ", AnsiBrightGreen},
    {" Dir  ", &TransferRecord::direction, " ", Pad::After, 5, "", AnsiBrightBlue},
    {" Eff. ", &TransferRecord::efficiencyText, "", Pad::None, 4, "% ", AnsiBrightMagenta},
}};

constexpr bool columnsMatchWidths() {
  for (std::size_t i = 0; i < ColumnCount; ++i) {
    const Column& c = Columns[i];
    if (c.heading.size() != ColumnWidths[i] ||
        c.lead.size() + c.limit + c.tail.size() != ColumnWidths[i]) {
      return false;
    }
  }
  return true;
}
static_assert(columnsMatchWidths());

void appendCell(Text& out, const Column& column, std::string_view field) {
  std::size_t pad = field.size() < column.limit ? column.limit - field.size() : 0;
  out += column.lead;
  if (column.pad == Pad::Before) out.append(pad, ' ');
  out += field;
  if (column.pad == Pad::After) out.append(pad, ' ');
  out += column.tail;
}

/// Appends a plain table line; cell(out, i) appends the cell of column i.
template <class AppendCell>
void appendPlain(Text& out, AppendCell cell) {
  out += BoxVertical;
  for (std::size_t i = 0; i < ColumnCount; ++i) {
    cell(out, i);
    out += BoxVertical;
  }
}

/// Appends an ANSI table line; cell(out, i) appends the cell of column i.
template <class AppendCell>
void appendAnsi(Text& out, AppendCell cell) {
  for (std::size_t i = 0; i < ColumnCount; ++i) {
    out += AnsiBlue;
    out += BoxVertical;
    out += Columns[i].colour;
    cell(out, i);
  }
  out += AnsiBlue;
  out += BoxVertical;
}

auto givenCell(const Cells& cells) {
  return [&cells](Text& out, std::size_t i) { out += cells[i]; };
}

auto recordCell(const TransferRecord& record) {
  return [&record](Text& out, std::size_t i) {
    appendCell(out, Columns[i], record.*Columns[i].field);
  };
}

}  // namespace

Cells headingCells() {
  Cells cells;
  for (std::size_t i = 0; i < ColumnCount; ++i) cells[i] = Columns[i].heading;
  return cells;
}

Cells formatCells(const TransferRecord& record) {
  Cells cells;
  for (std::size_t i = 0; i < ColumnCount; ++i) recordCell(record)(cells[i], i);
  return cells;
}

Text plainLine(const Cells& cells) {
  Text line;
  appendPlain(line, givenCell(cells));
  return line;
}

Text ansiLine(const Cells& cells) {
  Text line;
  appendAnsi(line, givenCell(cells));
  return line;
}

void appendPlainRow(Text& out, const TransferRecord& record) {
  appendPlain(out, recordCell(record));
}

void appendAnsiRow(Text& out, const TransferRecord& record) {
  appendAnsi(out, recordCell(record));
}

std::int64_t centringBlanks(std::int64_t length) {
  Extended half = Extended::fromInteger(80 - length) / Extended::fromInteger(2);
  return std::max<std::int64_t>(0, half.roundToInteger());
}

Text centringPad(std::string_view text) {
  return blanks(static_cast<std::size_t>(centringBlanks(static_cast<std::int64_t>(text.size()))));
}

Text centred(std::string_view text) { return concat(centringPad(text), text); }

std::string_view bestSectionHeading(BestSectionKind kind) {
  return kind == BestSectionKind::Rate ? BestRateHeading : BestEfficiencyHeading;
}

}  // namespace tavrik
