#include "report/layout.h"

#include <algorithm>
#include <cstring>

#include "base/extended.h"
#include "base/output_buffer.h"

namespace tavrik {
namespace {

/// Where a column's blanks go around its field.
enum class Pad { Before, After, None };

struct Column {
  std::string_view heading;
  std::string_view TransferView::*field;
  std::string_view lead;  // fixed text before the field and its blanks
  Pad pad;
  std::size_t limit;      // the longest field that needs no more room
  std::string_view tail;  // fixed text after the field and its blanks
  std::string_view colour;
};

// The efficiency text arrives right-aligned to four characters, so it takes no blanks here.
constexpr std::array<Column, ColumnCount> Columns{{
    {" User Name             ", &TransferView::userName, " ", Pad::After, 22, "", AnsiBrightYellow},
    {" Protocol ", &TransferView::protocol, " ", Pad::After, 9, "", AnsiBold},
    {" Baud  ", &TransferView::baud, "", Pad::Before, 6, " ", AnsiRed},
    {" K-Bytes  ", &TransferView::kilobytes, "", Pad::Before, 7, " K ", AnsiBrightCyan},
    {" CPS     ", &TransferView::cps, "", Pad::Before, 8, " ", AnsiBrightGreen},
    {" Dir  ", &TransferView::direction, " ", Pad::After, 5, "", AnsiBrightBlue},
    {" Eff. ", &TransferView::efficiencyText, "", Pad::None, 4, "% ", AnsiBrightMagenta},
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

PaddedField padded(const Column& column, std::string_view field) {
  const std::size_t pad = field.size() < column.limit ? column.limit - field.size() : 0;
  return {field, column.pad == Pad::Before ? pad : 0, column.pad == Pad::After ? pad : 0};
}

using Fields = std::array<PaddedField, ColumnCount>;

/// Room for the longest separator: a separator is copied whole with the
/// blanks that fill its room, and what follows it overwrites them.
constexpr std::size_t SeparatorRoom = 32;

/// Fixed bytes of a table line, then blanks to the end of the room.
struct Separator {
  std::array<char, SeparatorRoom> bytes{};
  std::size_t size = 0;

  constexpr void add(std::string_view text) {
    for (char c : text) bytes.at(size++) = c;  // beyond the room at() throws: no build
  }
};

/// The fixed bytes of a table line: before the first field, between two
/// fields and after the last.
struct Separators {
  std::array<Separator, ColumnCount + 1> items{};
  std::size_t size = 0;  // of all of them together
};

/// The frame's bytes before the cell of column i (or after the last cell,
/// for i == ColumnCount); with recordCells each field stands between its
/// column's lead and tail.
constexpr Separators separatorsOf(Frame frame, bool recordCells) {
  Separators separators;
  for (std::size_t i = 0; i <= ColumnCount; ++i) {
    Separator& separator = separators.items[i];
    separator.bytes.fill(' ');
    if (recordCells && i > 0) separator.add(Columns[i - 1].tail);
    if (frame == Frame::Ansi) separator.add(AnsiBlue);
    separator.add(BoxVertical);
    if (frame == Frame::Ansi && i < ColumnCount) separator.add(Columns[i].colour);
    if (recordCells && i < ColumnCount) separator.add(Columns[i].lead);
    separators.size += separator.size;
  }
  return separators;
}

constexpr Separators PlainCellSeparators = separatorsOf(Frame::Plain, false);
constexpr Separators PlainRowSeparators = separatorsOf(Frame::Plain, true);
constexpr Separators AnsiCellSeparators = separatorsOf(Frame::Ansi, false);
constexpr Separators AnsiRowSeparators = separatorsOf(Frame::Ansi, true);

char* put(char* out, std::string_view text) { return putBytes(out, text); }

char* put(char* out, const Separator& separator) {
  std::memcpy(out, separator.bytes.data(), SeparatorRoom);
  return out + separator.size;
}

std::size_t fieldsSize(const Fields& fields) {
  std::size_t size = 0;
  for (const PaddedField& field : fields) size += field.before + field.text.size() + field.after;
  return size;
}

constexpr std::array<char, SeparatorRoom> SeparatorBlanks = [] {
  std::array<char, SeparatorRoom> blanks{};
  blanks.fill(' ');
  return blanks;
}();

/// Puts the fields between their separators, in a room of lineSize +
/// SeparatorRoom bytes. Each separator is copied with the blanks of its room,
/// so that pads before a field need no writing of their own; the blanks
/// after a field are copied from a run of blanks.
void putLine(char* out, const Separators& separators, const Fields& fields) {
  char* p = put(out, separators.items[0]);
  for (std::size_t i = 0; i < ColumnCount; ++i) {
    const PaddedField& field = fields[i];
    p = put(p + field.before, field.text);
    std::memcpy(p, SeparatorBlanks.data(), SeparatorRoom);  // every pad is shorter
    p = put(p + field.after, separators.items[i + 1]);
  }
}

void appendLine(Text& out, const Separators& separators, const Fields& fields) {
  const std::size_t size = separators.size + fieldsSize(fields);
  const std::size_t start = out.size();
  out.resize(start + size + SeparatorRoom, ' ');
  putLine(out.data() + start, separators, fields);
  out.resize(start + size);
}


Fields cellFields(const Cells& cells) {
  Fields fields;
  for (std::size_t i = 0; i < ColumnCount; ++i) fields[i].text = cells[i];
  return fields;
}

}  // namespace

Cells headingCells() {
  Cells cells;
  for (std::size_t i = 0; i < ColumnCount; ++i) cells[i] = Columns[i].heading;
  return cells;
}

RowFields rowFields(const TransferView& record) {
  RowFields row;
  for (std::size_t i = 0; i < ColumnCount; ++i) {
    row.fields[i] = padded(Columns[i], record.*Columns[i].field);
  }
  row.size = fieldsSize(row.fields);
  return row;
}

Cells formatCells(const TransferView& record) {
  const Fields fields = rowFields(record).fields;
  Cells cells;
  for (std::size_t i = 0; i < ColumnCount; ++i) {
    const PaddedField& field = fields[i];
    cells[i].append(Columns[i].lead).append(field.before, ' ').append(field.text);
    cells[i].append(field.after, ' ').append(Columns[i].tail);
  }
  return cells;
}

Text plainLine(const Cells& cells) {
  Text line;
  appendLine(line, PlainCellSeparators, cellFields(cells));
  return line;
}

Text ansiLine(const Cells& cells) {
  Text line;
  appendLine(line, AnsiCellSeparators, cellFields(cells));
  return line;
}

std::size_t putRow(char* out, std::size_t room, Frame frame, const RowFields& row) {
  const Separators& separators = frame == Frame::Plain ? PlainRowSeparators : AnsiRowSeparators;
  const std::size_t size = separators.size + row.size;
  if (size + SeparatorRoom > room) return 0;
  putLine(out, separators, row.fields);
  return size;
}

void forEachRowPiece(Frame frame, const RowFields& row,
                     const std::function<void(std::string_view)>& add) {
  const Separators& separators = frame == Frame::Plain ? PlainRowSeparators : AnsiRowSeparators;
  const std::string_view blanks(SeparatorBlanks.data(), SeparatorRoom);
  auto separator = [&](std::size_t i) {
    add(std::string_view(separators.items[i].bytes.data(), separators.items[i].size));
  };
  const Fields& fields = row.fields;
  separator(0);
  for (std::size_t i = 0; i < ColumnCount; ++i) {
    add(blanks.substr(0, fields[i].before));
    add(fields[i].text);
    add(blanks.substr(0, fields[i].after));
    separator(i + 1);
  }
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
