#include "report/echo.h"

#include <string_view>

namespace tavrik {
namespace {

constexpr int Black = 0;
constexpr int LightBlue = 9;
constexpr int LightGreen = 10;
constexpr int Yellow = 14;
constexpr int BrightWhite = 15;
constexpr std::size_t UnderlineLength = 7;

}  // namespace

void startEcho(Console& console) { console.setColor(BrightWhite); }

void echoTransfer(Console& console, const TransferView& record) {
  console.writeLineOfPieces({"Processing: ", record.userName, " CPS: ", record.cps, " Kilo: ",
                        record.kilobytes, " Baud: ", record.baud});
  console.writeLineOfPieces({"Dir: ", record.direction, " Eff: ", record.efficiencyText, " Prot: ",
                        record.protocol});
  console.writeLine();
}

void showBestBlock(Console& console, BestSectionKind kind, const TransferView& record) {
  bool rate = kind == BestSectionKind::Rate;
  console.setColor(LightBlue, Black);
  console.writeLine(rate ? "Top CPS" : "Top Eff");
  console.setColor(LightGreen, Black);
  console.writeLine(Text(UnderlineLength, BoxHorizontal));
  console.writeLine();
  console.setColor(Yellow, Black);
  console.writeLineOfPieces({"User: ", record.userName});
  if (rate) {
    console.writeLineOfPieces({" CPS: ", record.cps});
  } else {
    console.writeLineOfPieces({"Eff.: ", record.efficiencyText, " %"});
  }
  console.writeLine();
}

}  // namespace tavrik
