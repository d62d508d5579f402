#include "scan/figures.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <string_view>

#include "base/extended.h"

namespace tavrik {

namespace {

/// Longest run of plain digits whose number a double holds exactly.
constexpr std::size_t ExactDigits = 15;

/// textToNumber then roundToInteger; a field of plain digits, the usual form,
/// is read directly and gives the same number.
std::int64_t numberOf(std::string_view text) {
  if (text.empty() || text.size() > ExactDigits) return roundToInteger(textToNumber(text));
  std::int64_t value = 0;
  for (char c : text) {
    const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
    if (digit > 9) return roundToInteger(textToNumber(text));
    value = value * 10 + digit;
  }
  return value;
}

/// The portable computation in the 64-bit-significand format.
std::int64_t computeEfficiency(std::int64_t cpsValue, std::int64_t baudValue) {
  const Extended tenth = Extended::fromInteger(baudValue) / Extended::fromInteger(10);
  const Extended share = Extended::fromInteger(cpsValue) / tenth;
  return (share * Extended::fromInteger(100)).roundToInteger();
}

/// The number as integerToText writes it (a blank or the minus sign in
/// front of the digits), right-aligned to 4 bytes when it is shorter; it
/// ends at the end of room.
std::string_view efficiencyText(std::array<char, 20>& room, std::int64_t efficiencyValue) {
  constexpr std::ptrdiff_t Width = 4;
  char digits[20];
  const std::size_t count =
      static_cast<std::size_t>(std::to_chars(digits, std::end(digits), efficiencyValue).ptr - digits);
  char* const end = room.data() + room.size();
  char* start = end - count;
  std::memcpy(start, digits, count);
  if (efficiencyValue >= 0) *--start = ' ';
  while (end - start < Width) *--start = ' ';
  return {start, static_cast<std::size_t>(end - start)};
}

}  // namespace

std::int64_t EfficiencyCache::efficiencyOf(std::int64_t cpsValue, std::int64_t baudValue) {
  if (baudValue == 0) return 0;
  const auto mix = static_cast<std::uint64_t>(cpsValue) * 0x9E3779B97F4A7C15ULL ^
                   static_cast<std::uint64_t>(baudValue) * 0xC2B2AE3D27D4EB4FULL;
  Entry& entry = entries_[(mix >> 32) % entries_.size()];
  if (entry.baudValue != baudValue || entry.cpsValue != cpsValue) {
    entry = {cpsValue, baudValue, computeEfficiency(cpsValue, baudValue)};
  }
  return entry.efficiencyValue;
}

bool computeTransferFigures(const ScanState& state, TransferFigures& figures) {
  const std::string_view baud = state.baud;
  if (baud == "0" || state.kilobytes == "0") return false;
  // A caller's transfers share one line speed: its number is read once.
  if (baud != figures.baudText.view()) {
    figures.baudText.assign(baud);
    figures.baudValue = numberOf(baud);
  }
  figures.cpsValue = numberOf(state.cps);
  figures.efficiencyValue = figures.efficiencies.efficiencyOf(figures.cpsValue, figures.baudValue);
  figures.transfer = {state.userName, state.protocol, baud,
                      state.kilobytes, state.cps,     state.direction,
                      efficiencyText(figures.efficiencyRoom, figures.efficiencyValue)};
  return true;
}

void updateBestTransfers(BestTransfers& best, const TransferFigures& figures, bool calcTopEff) {
  const bool bestRate = figures.cpsValue >= best.bestCpsValue;
  const bool bestEfficiency = calcTopEff && figures.efficiencyValue >= best.bestEfficiencyValue;
  if (!bestRate && !bestEfficiency) return;
  // One copy, shared when the transfer is best in both.
  const auto record = std::make_shared<const TransferRecord>(copyOf(figures.transfer));
  if (bestRate) {
    best.bestCpsValue = figures.cpsValue;
    best.bestCps = record;
  }
  if (bestEfficiency) {
    best.bestEfficiencyValue = figures.efficiencyValue;
    best.bestEfficiency = record;
  }
}

}  // namespace tavrik
