#include "scan/figures.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/bytes/byte_words.h"
#include "base/bytes/output_buffer.h"
#include "base/text/extended.h"
#include "base/text/text.h"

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
constexpr std::size_t EfficiencyWidth = 4;

/// The number as integerToText writes it (a blank or the minus sign in
/// front of the digits), right-aligned to EfficiencyWidth bytes when it is shorter.
void putEfficiencyText(RateFigures& figures) {
  const Text number = integerToText(figures.efficiencyValue);
  const std::size_t blanks = number.size() < EfficiencyWidth ? EfficiencyWidth - number.size() : 0;
  char* const room = figures.efficiencyRoom.data();
  std::fill_n(room, blanks, ' ');
  std::memcpy(room + blanks, number.data(), number.size());
  figures.efficiencySize = static_cast<std::uint8_t>(blanks + number.size());
}

}  // namespace

RateFigures workOutRate(std::string_view cps, std::string_view baud) {
  RateFigures figures;
  figures.cpsValue = numberOf(cps);
  const std::int64_t baudValue = numberOf(baud);
  figures.efficiencyValue = baudValue == 0 ? 0 : computeEfficiency(figures.cpsValue, baudValue);
  putEfficiencyText(figures);
  return figures;
}

namespace {

/// The bytes of a text of at most 8, the first lowest, and zeros after them.
std::uint64_t bytesOf(std::string_view text) {
  char bytes[8] = {};
  putBytes<8>(bytes, text);
  return loadWord(bytes);
}

/// The bits of a word that hold the first bytes of each count from 0 to 8.
constexpr std::array<std::uint64_t, 9> FirstBytes = [] {
  std::array<std::uint64_t, 9> masks{};
  for (std::size_t count = 1; count < masks.size(); ++count) masks[count] = masks[count - 1] << 8 | 0xFF;
  return masks;
}();

/// bytesOf a text of at most 8 bytes of which 8 may be read, with no branch on its length.
std::uint64_t bytesOfReadable(std::string_view text) { return loadWord(text.data()) & FirstBytes[text.size()]; }

}  // namespace

RateCache::RateCache() : pairs_(std::size_t{1} << SmallHashBits) {}

bool RateCache::grewForAnotherPair() {
  if (hashShift_ == 64 - HashBits || ++pairsNotFound_ <= pairs_.size()) return false;
  pairs_.assign(std::size_t{1} << HashBits, Pair{});
  hashShift_ = 64 - HashBits;
  return true;
}

const RateFigures& RateCache::figuresOf(std::string_view cps, std::string_view baud, bool readable) {
  if (cps.size() > KeptBytes || baud.size() > KeptBytes) return unkept_ = workOutRate(cps, baud);
  const std::uint64_t cpsBytes = readable ? bytesOfReadable(cps) : bytesOf(cps);
  const std::uint64_t baudBytes = readable ? bytesOfReadable(baud) : bytesOf(baud);
  // One multiply: the lookup waits for the hash. Texts that differ in their
  // sizes alone share a hash; the entries tell them apart.
  const std::uint64_t hash = (cpsBytes + std::rotl(baudBytes, 29)) * 0x9E3779B97F4A7C15ULL;
  Pair* pair = &pairs_[hash >> hashShift_];
  const auto holds = [&](const Entry& entry) {
    return entry.cpsBytes == cpsBytes && entry.baudBytes == baudBytes && entry.cpsSize == cps.size() &&
           entry.baudSize == baud.size();
  };
  if (holds((*pair)[0])) return (*pair)[0].figures;
  if (!holds((*pair)[1])) {
    if (grewForAnotherPair()) pair = &pairs_[hash >> hashShift_];
    (*pair)[1] = {cpsBytes, baudBytes, static_cast<std::uint8_t>(cps.size()), static_cast<std::uint8_t>(baud.size()),
                  workOutRate(cps, baud)};
  }
  std::swap((*pair)[0], (*pair)[1]);
  return (*pair)[0].figures;
}

namespace {

/// Whether the text is "0", from its size and first byte read apart: the
/// view may have been stored a moment ago (see viewByParts).
bool isZero(const std::string_view& text) { return text.size() == 1 && text[0] == '0'; }

}  // namespace

bool computeTransferFigures(const ScanState& state, RateCache& rates, TransferFigures& figures) {
  const std::string_view baud = state.baud;
  if (isZero(baud) || isZero(state.kilobytes)) return false;
  // A short line speed is a kept text, which lies in a room that may be read whole.
  const RateFigures& rate = rates.figuresOf(state.cps, baud, state.ratesInBlock);
  figures.cpsValue = rate.cpsValue;
  figures.efficiencyValue = rate.efficiencyValue;
  figures.state = &state;
  // Short kept texts lie in rooms of ShortRoom bytes, the efficiency text in one of 20;
  // the rates of a usual line are digits.
  const bool wordReadable = state.ratesInBlock && !state.userName.mayHoldLineBreak() &&
                            !state.protocol.mayHoldLineBreak() && !state.baud.mayHoldLineBreak();
  // Field by field: a whole new view would be made on the stack and copied
  // whole; the views of the line were stored a moment ago.
  TransferView& transfer = figures.transfer;
  transfer.userName = state.userName;
  transfer.protocol = state.protocol;
  transfer.baud = baud;
  transfer.kilobytes = viewByParts(state.kilobytes);
  transfer.cps = viewByParts(state.cps);
  transfer.direction = viewByParts(state.direction);
  transfer.efficiencyText = rate.efficiencyText();
  transfer.wordReadable = wordReadable;
  return true;
}

namespace {

/// The texts of the counted transfer kept: those of its state shared with
/// the state, those of its line with the line's buffer where it is long.
TransferRecord keptRecordOf(const TransferFigures& figures) {
  if (figures.state == nullptr) return copyOf(figures.transfer);
  const ScanState& state = *figures.state;
  const TransferView& transfer = figures.transfer;
  TransferRecord record{state.userName, state.protocol, state.baud, {}, {}, {}, {}};
  record.kilobytes.shareLinesOf(state.lines);
  record.kilobytes.assign(transfer.kilobytes);
  record.cps.shareLinesOf(state.lines);
  record.cps.assign(transfer.cps);
  record.direction.assign(transfer.direction);
  record.efficiencyText.assign(transfer.efficiencyText);
  return record;
}

/// Makes the counted transfer the best one by rate, by efficiency or both.
void takeBest(BestTransfers& best, const TransferFigures& figures, bool bestRate,
              bool bestEfficiency) {
  // One record, shared when the transfer is best in both.
  const auto record = std::make_shared<const TransferRecord>(keptRecordOf(figures));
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
