#include "scan/figures.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "base/extended.h"
#include "base/output_buffer.h"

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

/// Width of an efficiency text from -999 to 999.
constexpr std::ptrdiff_t EfficiencyWidth = 4;

/// The texts of the usual efficiencies, 0 to 999: a blank and the digits,
/// right-aligned to EfficiencyWidth bytes.
constexpr auto UsualEfficiencyTexts = [] {
  std::array<std::array<char, EfficiencyWidth>, 1000> texts{};
  for (std::size_t value = 0; value < texts.size(); ++value) {
    const auto digit = [&](std::size_t power) {
      return value >= power || power == 1 ? static_cast<char>('0' + value / power % 10) : ' ';
    };
    texts[value] = {' ', digit(100), digit(10), digit(1)};
  }
  return texts;
}();

/// The number as integerToText writes it (a blank or the minus sign in
/// front of the digits), right-aligned to 4 bytes when it is shorter; an
/// unusual one is put at the end of room.
std::string_view efficiencyText(std::array<char, 20>& room, std::int64_t efficiencyValue) {
  if (efficiencyValue >= 0 && efficiencyValue < std::ssize(UsualEfficiencyTexts)) {
    return {UsualEfficiencyTexts[static_cast<std::size_t>(efficiencyValue)].data(), EfficiencyWidth};
  }
  const Text number = integerToText(efficiencyValue);
  char* const end = room.data() + room.size();
  char* const digits = end - number.size();
  char* const start = std::min(digits, end - EfficiencyWidth);
  std::fill(start, digits, ' ');
  std::memcpy(digits, number.data(), number.size());
  return {start, static_cast<std::size_t>(end - start)};
}

}  // namespace

RateFigures RateCache::figuresOf(std::string_view cps, std::string_view baud) {
  const auto work = [&] {
    const std::int64_t cpsValue = numberOf(cps);
    const std::int64_t baudValue = numberOf(baud);
    return RateFigures{cpsValue, baudValue, baudValue == 0 ? 0 : computeEfficiency(cpsValue, baudValue)};
  };
  if (cps.size() > KeptBytes || baud.size() > KeptBytes) return work();
  std::uint64_t cpsBytes = 0;
  std::uint64_t baudBytes = 0;
  putBytes<KeptBytes>(reinterpret_cast<char*>(&cpsBytes), cps);
  putBytes<KeptBytes>(reinterpret_cast<char*>(&baudBytes), baud);
  const std::uint64_t hash =
      ((cpsBytes + cps.size()) * 0x9E3779B97F4A7C15ULL + baudBytes + (baud.size() << 59)) *
      0xC2B2AE3D27D4EB4FULL;
  Pair& pair = pairs_[hash >> (64 - HashBits)];
  const auto holds = [&](const Entry& entry) {
    return entry.cpsBytes == cpsBytes && entry.baudBytes == baudBytes && entry.cpsSize == cps.size() &&
           entry.baudSize == baud.size();
  };
  if (holds(pair[0])) return pair[0].figures;
  if (!holds(pair[1])) pair[1] = {cpsBytes, baudBytes, cps.size(), baud.size(), work()};
  std::swap(pair[0], pair[1]);
  return pair[0].figures;
}

bool computeTransferFigures(const ScanState& state, TransferFigures& figures) {
  const std::string_view baud = state.baud;
  if (baud == "0" || state.kilobytes == "0") return false;
  const RateFigures rate = figures.rates.figuresOf(state.cps, baud);
  figures.cpsValue = rate.cpsValue;
  figures.baudValue = rate.baudValue;
  figures.efficiencyValue = rate.efficiencyValue;
  figures.transfer = {state.userName, state.protocol, baud,
                      state.kilobytes, state.cps,     state.direction,
                      efficiencyText(figures.efficiencyRoom, figures.efficiencyValue)};
  return true;
}

namespace {

/// Makes the counted transfer the best one by rate, by efficiency or both.
void takeBest(BestTransfers& best, const TransferFigures& figures, bool bestRate,
              bool bestEfficiency) {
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

}  // namespace

void updateBestTransfers(BestTransfers& best, const TransferFigures& figures, bool calcTopEff) {
  const bool bestRate = figures.cpsValue >= best.bestCpsValue;
  const bool bestEfficiency = calcTopEff && figures.efficiencyValue >= best.bestEfficiencyValue;
  if (bestRate || bestEfficiency) takeBest(best, figures, bestRate, bestEfficiency);
}

}  // namespace tavrik
