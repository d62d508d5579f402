#include "report/echo.h"

#include <string_view>

#include "base/line_shape.h"

namespace tavrik {
namespace {

constexpr int Black = 0;
constexpr int LightBlue = 9;
constexpr int LightGreen = 10;
constexpr int Yellow = 14;
constexpr int BrightWhite = 15;
constexpr std::size_t UnderlineLength = 7;

constexpr LineShape<4> ProcessingLine({"Processing: ", " CPS: ", " Kilo: ", " Baud: ", ""});
// The direction and the efficiency text are the program's own.
constexpr LineShape<3> DirectionLine({"Dir: ", " Eff: ", " Prot: ", ""}, LineEnd::ThenEmptyLine,
                                     {true, true, false});
constexpr LineShape<1> UserLine({"User: ", ""});
constexpr LineShape<1> RateLine({" CPS: ", ""}, LineEnd::ThenEmptyLine);
constexpr LineShape<1> EfficiencyLine({"Eff.: ", " %"}, LineEnd::ThenEmptyLine);

}  // namespace

void startEcho(Console& console) { console.setColor(BrightWhite); }

void echoTransfer(Console& console, const TransferView& record) {
  console.writeLineOfFields(ProcessingLine,
                            {record.userName, record.cps, record.kilobytes, record.baud});
  console.writeLineOfFields(DirectionLine, {record.direction, record.efficiencyText, record.protocol});
}

void showBestBlock(Console& console, BestSectionKind kind, const TransferView& record) {
  bool rate = kind == BestSectionKind::Rate;
  console.setColor(LightBlue, Black);
  console.writeLine(rate ? "Top CPS" : "Top Eff");
  console.setColor(LightGreen, Black);
  console.writeLine(Text(UnderlineLength, BoxHorizontal));
  console.writeLine();
  console.setColor(Yellow, Black);
  console.writeLineOfFields(UserLine, {record.userName});
  if (rate) {
    console.writeLineOfFields(RateLine, {record.cps});
  } else {
    console.writeLineOfFields(EfficiencyLine, {record.efficiencyText});
  }
}

}  // namespace tavrik
