#include "scan/figures.h"

#include <string_view>

#include "base/extended.h"

namespace tavrik {

namespace {

std::int64_t numberOf(std::string_view text) { return roundToInteger(textToNumber(text)); }

/// The rate as a percentage of one tenth of the line speed; 0 for a line speed of 0.
std::int64_t efficiencyOf(std::int64_t cpsValue, const TransferFigures& figures) {
  if (figures.baudValue == 0) return 0;
  const Extended share = Extended::fromInteger(cpsValue) / figures.baudTenth;
  return (share * Extended::fromInteger(100)).roundToInteger();
}

/// Right-aligns texts of 2 and 3 bytes to 4; others stay as they are.
void setEfficiencyText(Text& out, std::int64_t efficiencyValue) {
  const Text number = integerToText(efficiencyValue);
  const std::size_t padding = number.size() == 3 ? 1 : number.size() == 2 ? 2 : 0;
  out.assign(padding, ' ');
  out.append(number);
}

}  // namespace

bool computeTransferFigures(const ScanState& state, TransferFigures& figures) {
  if (state.baud == "0" || state.kilobytes == "0") return false;
  TransferRecord& record = figures.record;
  // A caller's transfers share one line speed: its figures are worked out once.
  if (state.baud != record.baud) {
    record.baud.assign(state.baud);
    figures.baudValue = numberOf(record.baud);
    figures.baudTenth = Extended::fromInteger(figures.baudValue) / Extended::fromInteger(10);
  }
  figures.cpsValue = numberOf(state.cps);
  figures.efficiencyValue = efficiencyOf(figures.cpsValue, figures);
  record.userName.assign(state.userName);
  record.protocol.assign(state.protocol);
  record.kilobytes.assign(state.kilobytes);
  record.cps.assign(state.cps);
  record.direction.assign(state.direction);
  setEfficiencyText(record.efficiencyText, figures.efficiencyValue);
  return true;
}

void updateBestTransfers(BestTransfers& best, const TransferFigures& figures, bool calcTopEff) {
  if (figures.cpsValue >= best.bestCpsValue) {
    best.bestCpsValue = figures.cpsValue;
    best.bestCps = figures.record;
  }
  if (calcTopEff && figures.efficiencyValue >= best.bestEfficiencyValue) {
    best.bestEfficiencyValue = figures.efficiencyValue;
    best.bestEfficiency = figures.record;
  }
}

}  // namespace tavrik
