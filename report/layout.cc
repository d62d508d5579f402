#include "report/layout.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "base/bytes/byte_words.h"
#include "base/bytes/output_buffer.h"
#include "base/text/extended.h"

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

/// A field of a row and the blanks that stand around it in its cell.
struct PaddedField {
  std::string_view text;
  std::size_t before = 0;
  std::size_t after = 0;
};

constexpr PaddedField padded(const Column& column, std::string_view field) {
  const std::size_t pad = field.size() < column.limit ? column.limit - field.size() : 0;
  return {field, column.pad == Pad::Before ? pad : 0, column.pad == Pad::After ? pad : 0};
}

using Fields = std::array<PaddedField, ColumnCount>;

Fields paddedFields(const TransferView& record) {
  Fields fields;
  for (std::size_t i = 0; i < ColumnCount; ++i) fields[i] = padded(Columns[i], record.*Columns[i].field);
  return fields;
}

/// Room for the longest separator, read as two 16-byte words.
constexpr std::size_t SeparatorRoom = 32;

/// Fixed bytes of a table line.
struct Separator {
  std::array<char, SeparatorRoom> bytes{};
  std::size_t size = 0;

  constexpr void add(std::string_view text) {
    for (char c : text) bytes.at(size++) = c;  // beyond the room at() throws: no build
  }
  constexpr std::string_view view() const { return {bytes.data(), size}; }
};

/// The fixed bytes of a table line: before the first field, between two
/// fields and after the last.
using Separators = std::array<Separator, ColumnCount + 1>;

/// The frame's bytes before the cell of column i (or after the last cell,
/// for i == ColumnCount); with recordCells each field stands between its
/// column's lead and tail.
constexpr Separators separatorsOf(Frame frame, bool recordCells) {
  Separators separators;
  for (std::size_t i = 0; i <= ColumnCount; ++i) {
    Separator& separator = separators[i];
    if (recordCells && i > 0) separator.add(Columns[i - 1].tail);
    if (frame == Frame::Ansi) separator.add(AnsiBlue);
    separator.add(BoxVertical);
    if (frame == Frame::Ansi && i < ColumnCount) separator.add(Columns[i].colour);
    if (recordCells && i < ColumnCount) separator.add(Columns[i].lead);
  }
  return separators;
}

constexpr Separators PlainCellSeparators = separatorsOf(Frame::Plain, false);
constexpr Separators PlainRowSeparators = separatorsOf(Frame::Plain, true);
constexpr Separators AnsiCellSeparators = separatorsOf(Frame::Ansi, false);
constexpr Separators AnsiRowSeparators = separatorsOf(Frame::Ansi, true);

constexpr const Separators& cellSeparators(Frame frame) {
  return frame == Frame::Plain ? PlainCellSeparators : AnsiCellSeparators;
}
constexpr const Separators& rowSeparators(Frame frame) {
  return frame == Frame::Plain ? PlainRowSeparators : AnsiRowSeparators;
}

/// Enough for the widest pad: a column's limit.
constexpr std::string_view Blanks = "                      ";
static_assert(std::all_of(Columns.begin(), Columns.end(),
                          [](const Column& c) { return c.limit <= Blanks.size(); }));

/// Hands add the pieces of a line: the fields between their separators, with
/// their blanks; where a field starts goes to atField(i, offset) too.
template <class Add, class AtField>
constexpr void forEachPiece(const Separators& separators, const Fields& fields, Add&& add,
                            AtField&& atField) {
  std::size_t at = 0;
  auto piece = [&](std::string_view bytes) {
    add(bytes);
    at += bytes.size();
  };
  piece(separators[0].view());
  for (std::size_t i = 0; i < ColumnCount; ++i) {
    atField(i, at);
    piece(Blanks.substr(0, fields[i].before));
    piece(fields[i].text);
    piece(Blanks.substr(0, fields[i].after));
    piece(separators[i + 1].view());
  }
}

template <class Add>
constexpr void forEachPiece(const Separators& separators, const Fields& fields, Add&& add) {
  forEachPiece(separators, fields, add, [](std::size_t, std::size_t) {});
}

constexpr std::size_t lineSize(const Separators& separators, const Fields& fields) {
  std::size_t size = 0;
  forEachPiece(separators, fields, [&](std::string_view piece) { size += piece.size(); });
  return size;
}

/// Fields without text, each with the blanks of its whole room.
constexpr Fields blankFields() {
  Fields fields;
  for (std::size_t i = 0; i < ColumnCount; ++i) fields[i].before = Columns[i].limit;
  return fields;
}

/// The plain line of a row of blank fields, and where each field's room
/// starts: a row within the column limits is this line with only its field
/// bytes put over the blanks.
struct FixedLine {
  std::array<char, TableWidth> bytes{};
  std::array<std::size_t, ColumnCount> fieldAt{};
};

constexpr FixedLine plainFixedLine() {
  static_assert(lineSize(PlainRowSeparators, blankFields()) == TableWidth);
  FixedLine line;
  std::size_t size = 0;
  forEachPiece(
      PlainRowSeparators, blankFields(),
      [&](std::string_view piece) {
        for (char c : piece) line.bytes[size++] = c;
      },
      [&](std::size_t i, std::size_t at) { line.fieldAt[i] = at; });
  return line;
}

constexpr FixedLine PlainFixedLine = plainFixedLine();
/// The length of an ANSI row within the column limits.
constexpr std::size_t AnsiFixedSize = lineSize(AnsiRowSeparators, blankFields());

/// Calls step(i) for each column i as a constant, so that the column's
/// offsets and sizes are constants of the code, while it gives true.
template <class Step>
bool allColumns(Step&& step) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return (step(std::integral_constant<std::size_t, I>{}) && ...);
  }(std::make_index_sequence<ColumnCount>{});
}

/// Whether a field keeps the fixed layout in its column: within the limit,
/// and an efficiency text filling its own (it takes no pad) or, the last on
/// the line, a few bytes more.
constexpr bool fitsFixedLine(const Column& column, std::string_view field) {
  if (column.pad != Pad::None) return field.size() <= column.limit;
  return field.size() - column.limit <= TransferLayout::MaxWideEfficiency;  // wraps when shorter
}

/// The longest field that keeps the fixed layout in its column.
constexpr std::size_t longestFixedField(const Column& column) {
  return column.limit + (column.pad == Pad::None ? TransferLayout::MaxWideEfficiency : 0);
}

/// The column of the efficiency text, the last one, which has no pad.
constexpr std::size_t EfficiencyColumn = ColumnCount - 1;
static_assert(Columns[EfficiencyColumn].pad == Pad::None);

/// The fixed line's bytes after the efficiency text, and room for a word's read.
constexpr std::array<char, 8> paddedEfficiencyTail() {
  std::array<char, 8> tail{};
  const std::size_t from = PlainFixedLine.fieldAt[EfficiencyColumn] + Columns[EfficiencyColumn].limit;
  for (std::size_t i = 0; i < tail.size(); ++i) tail[i] = from + i < TableWidth ? PlainFixedLine.bytes[from + i] : ' ';
  return tail;
}
constexpr std::array<char, 8> PaddedEfficiencyTail = paddedEfficiencyTail();
constexpr std::size_t EfficiencyTailSize = TableWidth - PlainFixedLine.fieldAt[EfficiencyColumn] -
                                           Columns[EfficiencyColumn].limit;
static_assert(EfficiencyTailSize <= PaddedEfficiencyTail.size());
static_assert(PlainFixedLine.fieldAt[EfficiencyColumn] + Columns[EfficiencyColumn].limit +
                  TransferLayout::MaxWideEfficiency + PaddedEfficiencyTail.size() <=
              sizeof(TransferLayout::plainRow));

/// Puts the bytes of the fixed line after a wide efficiency text that stands in plain.
void putEfficiencyTail(char* plain, std::size_t wide) {
  std::memcpy(plain + TableWidth - EfficiencyTailSize + wide, PaddedEfficiencyTail.data(),
              PaddedEfficiencyTail.size());
}

/// Where a field that keeps the fixed layout starts in the plain fixed line: left or right in its room.
constexpr std::size_t fixedFieldAt(std::size_t i, std::string_view field) {
  return PlainFixedLine.fieldAt[i] + (Columns[i].pad == Pad::Before ? Columns[i].limit - field.size() : 0);
}

/// Puts the fields over the blanks of the plain fixed line. Stops with
/// false at a field that does not keep the fixed layout.
bool layPlainLine(char* out, const TransferView& record) {
  std::memcpy(out, PlainFixedLine.bytes.data(), TableWidth);
  return allColumns([&](auto i) {
    constexpr const Column& column = Columns[i];
    const std::string_view field = record.*column.field;
    if (!fitsFixedLine(column, field)) return false;
    putBytes<longestFixedField(column)>(out + fixedFieldAt(i, field), field);
    return true;
  });
}

/// The bytes in which a field of each column is moved when its record is
/// word-readable: the words that TransferView::wordReadable lets be read.
constexpr std::array<std::size_t, ColumnCount> FieldWords{32, 16, 8, 8, 8, 8, 8};

/// The plain fixed line and blanks after it, from which a word puts back the
/// bytes that a field's word covered past the field.
constexpr std::array<char, TableWidth + 32> paddedFixedLine() {
  std::array<char, TableWidth + 32> line{};
  for (std::size_t i = 0; i < line.size(); ++i) line[i] = i < TableWidth ? PlainFixedLine.bytes[i] : ' ';
  return line;
}
constexpr std::array<char, TableWidth + 32> PaddedFixedLine = paddedFixedLine();

/// Copies Size bytes as 16-byte words, the last of which may overlap the one
/// before: a memcpy of the size may become a string move, which costs more.
template <std::size_t Size>
[[gnu::always_inline]] inline void copyInWords(char* out, const char* from) {
  static_assert(Size >= 16);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (std::memcpy(out + 16 * I, from + 16 * I, 16), ...);
  }(std::make_index_sequence<(Size - 1) / 16>{});
  std::memcpy(out + Size - 16, from + Size - 16, 16);
}

/// layPlainLine of a word-readable record, with no branch on a field's
/// length: each field goes in as its whole word, and a word of the fixed
/// line puts back what it covered past the field. The columns go left to
/// right, so that no word covers a field put before.
bool layPlainLineInWords(char* out, const TransferView& record) {
  copyInWords<TableWidth>(out, PlainFixedLine.bytes.data());
  return allColumns([&](auto i) {
    constexpr const Column& column = Columns[i];
    constexpr std::size_t word = FieldWords[i];
    static_assert(longestFixedField(column) <= word);
    static_assert(PlainFixedLine.fieldAt[i] + column.limit + word <= sizeof(TransferLayout::plainRow));
    const std::string_view field = record.*column.field;
    if (!fitsFixedLine(column, field)) return false;
    const std::size_t at = fixedFieldAt(i, field);
    std::memcpy(out + at, field.data(), word);
    std::memcpy(out + at + field.size(), PaddedFixedLine.data() + at + field.size(), word);
    return true;
  });
}

/// Copies a piece of Size bytes, at most 32: in two 16-byte words that may
/// overlap, or in one that may reach past the piece into the next one's room.
template <std::size_t Size>
char* putInWords(char* out, const char* from) {
  static_assert(Size <= 32);
  if constexpr (Size > 16) {
    copyTwoWords<std::array<char, 16>>(out, from, Size);
  } else {
    std::memcpy(out, from, 16);
  }
  return out + Size;
}

/// The ANSI line, its separators and the cells of the plain line (which has
/// room for whole words) one after another. A word that reaches past its
/// piece is overwritten by the next one; the last cell and the closing
/// vertical go in exactly, the last cell wide bytes longer for a wide efficiency.
void putAnsiLine(char* out, const char* plain, std::size_t wide) {
  allColumns([&](auto i) {
    constexpr const Separator& separator = AnsiCellSeparators[i];
    constexpr std::size_t cellAt = PlainFixedLine.fieldAt[i] - Columns[i].lead.size();
    static_assert(cellAt + 16 <= sizeof(TransferLayout::plainRow));
    out = putInWords<separator.size>(out, separator.bytes.data());
    if constexpr (i + 1 < ColumnCount) {
      out = putInWords<ColumnWidths[i]>(out, plain + cellAt);
    } else {
      constexpr std::size_t widest = ColumnWidths[i] + TransferLayout::MaxWideEfficiency;
      out = putBytes<widest>(out, {plain + cellAt, ColumnWidths[i] + wide});
    }
    return true;
  });
  putBytes(out, AnsiCellSeparators[ColumnCount].view());
}

Text lineOf(const Separators& separators, const Fields& fields) {
  Text line;
  forEachPiece(separators, fields, [&](std::string_view piece) { line += piece; });
  return line;
}

/// A row beyond the column limits, put piece by piece.
std::size_t putWideRow(char* out, std::size_t room, Frame frame, const TransferView& record) {
  const Fields fields = paddedFields(record);
  const std::size_t size = lineSize(rowSeparators(frame), fields);
  if (size > room) return 0;
  forEachPiece(rowSeparators(frame), fields, [&](std::string_view piece) { out = putBytes(out, piece); });
  return size;
}

}  // namespace

Text headingLine(Frame frame) {
  Fields fields;
  for (std::size_t i = 0; i < ColumnCount; ++i) fields[i].text = Columns[i].heading;
  return lineOf(cellSeparators(frame), fields);
}

Text rowLine(Frame frame, const TransferView& record) {
  return lineOf(rowSeparators(frame), paddedFields(record));
}

TransferLayout layOut(const TransferView& record) {
  TransferLayout layout;
  layout.record = &record;
  layout.fixed = record.wordReadable ? layPlainLineInWords(layout.plainRow.data(), record)
                                     : layPlainLine(layout.plainRow.data(), record);
  // An efficiency of 1000 % or more moves the end of the line to the right.
  const std::size_t wide = record.efficiencyText.size() - Columns[EfficiencyColumn].limit;
  if (layout.fixed && wide != 0) [[unlikely]] {
    putEfficiencyTail(layout.plainRow.data(), wide);
    layout.wideEfficiency = static_cast<std::uint8_t>(wide);
  }
  return layout;
}

std::size_t putRow(char* out, std::size_t room, Frame frame, const TransferLayout& layout) {
  if (!layout.fixed) return putWideRow(out, room, frame, *layout.record);
  const std::size_t wide = layout.wideEfficiency;
  const std::size_t size = (frame == Frame::Plain ? TableWidth : AnsiFixedSize) + wide;
  if (size > room) return 0;
  if (frame == Frame::Ansi) {
    putAnsiLine(out, layout.plainRow.data(), wide);
  } else if (wide == 0) [[likely]] {
    copyInWords<TableWidth>(out, layout.plainRow.data());
  } else {
    std::memcpy(out, layout.plainRow.data(), size);
  }
  return size;
}

void forEachRowPiece(Frame frame, const TransferLayout& layout,
                     const std::function<void(std::string_view)>& add) {
  forEachPiece(rowSeparators(frame), paddedFields(*layout.record), add);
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
