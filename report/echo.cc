#include "report/echo.h"

#include <array>
#include <string_view>

#include "base/console/line_shape.h"
#include "base/text/text.h"

namespace tavrik {
namespace {

// As long as each of the titles it underlines, "Top CPS" and "Top Eff".
constexpr std::size_t UnderlineLength = 7;

// The words are those that a word-readable transfer may be read in.
constexpr LineShape<4> ProcessingLine({"Processing: ", " CPS: ", " Kilo: ", " Baud: ", ""}, LineEnd::Single, {},
                                      {32, 8, 8, 8});
// The direction and the efficiency text are the program's own.
constexpr LineShape<3> DirectionLine({"Dir: ", " Eff: ", " Prot: ", ""}, LineEnd::ThenEmptyLine,
                                     {true, true, false}, {8, 8, 16});
constexpr LineShape<1> UserLine({"User: ", ""});
constexpr LineShape<1> RateLine({" CPS: ", ""}, LineEnd::ThenEmptyLine);
// The second text follows the field directly: " 115" is shown as "Eff.:  115 %".
constexpr LineShape<1> EfficiencyLine({"Eff.: ", " %"}, LineEnd::ThenEmptyLine);

// The record's views were stored a moment ago: each is read by its parts.
std::array<std::string_view, 4> processingFields(const TransferView& record) {
  return {viewByParts(record.userName), viewByParts(record.cps), viewByParts(record.kilobytes),
          viewByParts(record.baud)};
}

std::array<std::string_view, 3> directionFields(const TransferView& record) {
  return {viewByParts(record.direction), viewByParts(record.efficiencyText), viewByParts(record.protocol)};
}

}  // namespace

void startEcho(Console& console) { console.setColor(ConsoleColor::BrightWhite); }

void echoTransfer(Console& console, const TransferView& record) {
  console.writeLinesOfFields(ProcessingLine, processingFields(record), DirectionLine, directionFields(record),
                             record.wordReadable);
}

void echoTransfer(Console& console, const TransferLayout& layout) {
  const TransferView& record = *layout.record;
  // A fixed layout holds every field within its column, and each column within the field's word here.
  if (!layout.fixed || !record.wordReadable) [[unlikely]] {
    echoTransfer(console, record);
    return;
  }
  console.writeLinesOfWords(ProcessingLine, processingFields(record), DirectionLine, directionFields(record));
}

void showBestBlock(Console& console, BestSectionKind kind, const TransferView& record) {
  bool rate = kind == BestSectionKind::Rate;
  // Sets the background as well, since startEcho leaves it as it was.
  console.setColor(ConsoleColor::LightBlue, ConsoleColor::Black);
  console.writeLine(rate ? "Top CPS" : "Top Eff");
  console.setColor(ConsoleColor::LightGreen, ConsoleColor::Black);
  // The count comes first, then the character: a run of seven box lines.
  console.writeLine(Text(UnderlineLength, BoxHorizontal));
  console.writeLine();
  console.setColor(ConsoleColor::Yellow, ConsoleColor::Black);
  console.writeLineOfFields(UserLine, {record.userName});
  if (rate) {
    console.writeLineOfFields(RateLine, {record.cps});
  } else {
    console.writeLineOfFields(EfficiencyLine, {record.efficiencyText});
  }
}

}  // namespace tavrik
