#include "report/echo.h"

#include <initializer_list>
#include <string_view>

namespace tavrik {
namespace {

constexpr int Black = 0;
constexpr int LightBlue = 9;
constexpr int LightGreen = 10;
constexpr int Yellow = 14;
constexpr int BrightWhite = 15;
constexpr std::size_t UnderlineLength = 7;

/// Writes each piece on its own, so that a piece that does not fit on the
/// rest of the line begins a new one; the last piece ends the line.
void writePieces(Console& console, std::initializer_list<std::string_view> pieces) {
  const std::string_view* last = pieces.end() - 1;
  for (const std::string_view* piece = pieces.begin(); piece != last; ++piece) {
    console.writeText(*piece);
  }
  console.writeLine(*last);
}

}  // namespace

void startEcho(Console& console) { console.setColor(BrightWhite); }

void echoTransfer(Console& console, const TransferRecord& record) {
  writePieces(console, {"Processing: ", record.userName, " CPS: ", record.cps, " Kilo: ",
                        record.kilobytes, " Baud: ", record.baud});
  writePieces(console, {"Dir: ", record.direction, " Eff: ", record.efficiencyText, " Prot: ",
                        record.protocol});
  console.writeLine();
}

void showBestBlock(Console& console, BestSectionKind kind, const TransferRecord& record) {
  bool rate = kind == BestSectionKind::Rate;
  console.setColor(LightBlue, Black);
  console.writeLine(rate ? "Top CPS" : "Top Eff");
  console.setColor(LightGreen, Black);
  console.writeLine(Text(UnderlineLength, BoxHorizontal));
  console.writeLine();
  console.setColor(Yellow, Black);
  writePieces(console, {"User: ", record.userName});
  if (rate) {
    writePieces(console, {" CPS: ", record.cps});
  } else {
    writePieces(console, {"Eff.: ", record.efficiencyText, " %"});
  }
  console.writeLine();
}

}  // namespace tavrik
