#include "scan/figures.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/bytes/byte_words.h"
#include "base/bytes/output_buffer.h"
#include "base/text/extended.h"
#include "base/text/text.h"
#include "scan/digit_words.h"

namespace tavrik {

namespace {

/// |value|, also for the lowest int64_t.
std::uint64_t magnitudeOf(std::int64_t value) {
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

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

/// numberOf a text of which bytes holds the first 8 bytes (or nothing when
/// it is longer): up to 8 plain digits, the usual form, are read as a word.
std::int64_t numberOf(std::string_view text, std::uint64_t bytes) {
  const std::size_t size = text.size();
  if (size - 1 < sizeof bytes && (nonDigits(bytes) & FirstBytes[size]) == 0) {
    return static_cast<std::int64_t>(digitsValue(bytes, size));
  }
  return numberOf(text);
}

}  // namespace

std::int64_t extendedEfficiency(std::int64_t cpsValue, std::int64_t baudValue) {
  const Extended tenth = Extended::fromInteger(baudValue) / Extended::fromInteger(10);
  const Extended share = Extended::fromInteger(cpsValue) / tenth;
  return (share * Extended::fromInteger(100)).roundToInteger();
}

// The extended steps round three times (the tenth, the share, the product),
// each to within 2^-64 of its value, so that their result lies within
// 4 * 2^-64 * |q| of the exact q = 1000 * cps / baud. Unless q is a half, it
// lies at least 1 / (2 * |baud|) from every half, which for |cps| <= 2^48 is
// more than that bound (8000 * 2^48 < 2^64): both then round q alike.
std::optional<std::int64_t> integerEfficiency(std::int64_t cpsValue, std::int64_t baudValue) {
  constexpr std::uint64_t ExactRates = std::uint64_t{1} << 48;
  const std::uint64_t cps = magnitudeOf(cpsValue);
  const std::uint64_t baud = magnitudeOf(baudValue);
  if (cps > ExactRates || baud == 0) return std::nullopt;
  const std::uint64_t thousandfold = cps * 1000;  // below 2^58
  const std::uint64_t whole = thousandfold / baud;
  const std::uint64_t twiceRest = thousandfold % baud * 2;  // below 2^64: baud is at most 2^63
  if (twiceRest == baud) return std::nullopt;  // a half: the extended steps may round either way
  const auto rounded = static_cast<std::int64_t>(whole + (twiceRest > baud ? 1 : 0));
  return (cpsValue < 0) != (baudValue < 0) ? -rounded : rounded;
}

namespace {

/// The efficiency of the rounded rate and line speed, the line speed not 0.
std::int64_t computeEfficiency(std::int64_t cpsValue, std::int64_t baudValue) {
  const std::optional<std::int64_t> exact = integerEfficiency(cpsValue, baudValue);
  return exact ? *exact : extendedEfficiency(cpsValue, baudValue);
}

/// Width of an efficiency text from -999 to 999.
constexpr std::size_t EfficiencyWidth = 4;

/// The texts of the efficiencies from 0 to 999, each a blank and its digits right-aligned in 4 bytes.
constexpr auto UsualEfficiencyTexts = [] {
  std::array<std::array<char, EfficiencyWidth>, 1000> texts{};
  for (std::size_t value = 0; value < texts.size(); ++value) {
    std::array<char, EfficiencyWidth>& text = texts[value];
    text = {' ', ' ', ' ', ' '};
    std::size_t at = EfficiencyWidth;
    for (std::size_t rest = value; at == EfficiencyWidth || rest != 0; rest /= 10) {
      text[--at] = static_cast<char>('0' + rest % 10);
    }
  }
  return texts;
}();

/// The number as integerToText writes it (a blank or the minus sign in
/// front of the digits), right-aligned to EfficiencyWidth bytes when it is shorter.
void putEfficiencyText(RateFigures& figures) {
  const std::int64_t value = figures.efficiencyValue;
  if (value >= 0 && value < static_cast<std::int64_t>(UsualEfficiencyTexts.size())) {
    std::memcpy(figures.efficiencyRoom.data(), UsualEfficiencyTexts[static_cast<std::size_t>(value)].data(),
                EfficiencyWidth);
    figures.efficiencySize = EfficiencyWidth;
    return;
  }
  std::uint64_t rest = magnitudeOf(figures.efficiencyValue);
  std::size_t digits = 1;
  for (std::uint64_t left = rest; left >= 10; left /= 10) ++digits;
  const std::size_t size = std::max(digits + 1, EfficiencyWidth);
  char* const room = figures.efficiencyRoom.data();
  char* at = room + size;
  do {
    *--at = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  *--at = figures.efficiencyValue < 0 ? '-' : ' ';
  while (at != room) *--at = ' ';
  figures.efficiencySize = static_cast<std::uint8_t>(size);
}

/// The bytes of a text of at most 8 (with readable, 8 may be read from its
/// first), or nothing for a longer text.
std::uint64_t firstBytesOf(std::string_view text, bool readable) {
  if (text.size() > sizeof(std::uint64_t)) return 0;
  return readable ? bytesOfReadable(text) : bytesOf(text);
}

/// The figures of a rate and a line speed: the efficiency (0 for a line speed of 0) and its text.
void figureOut(RateFigures& figures, std::int64_t cpsValue, std::int64_t baudValue) {
  figures.cpsValue = cpsValue;
  figures.efficiencyValue = baudValue == 0 ? 0 : computeEfficiency(cpsValue, baudValue);
  putEfficiencyText(figures);
}

}  // namespace

RateFigures workOutRate(std::string_view cps, std::string_view baud) {
  RateFigures figures;
  figureOut(figures, numberOf(cps, firstBytesOf(cps, false)), numberOf(baud, firstBytesOf(baud, false)));
  return figures;
}

const RateFigures& RateCache::figuresOf(std::string_view cps, std::string_view baud, bool readable) {
  std::int64_t baudValue;
  if (baud.size() > KeptBytes) {
    baudValue = numberOf(baud);
  } else {
    const std::uint64_t baudBytes = firstBytesOf(baud, readable);
    if (baudBytes != baudBytes_ || baud.size() != baudSize_) {
      baudBytes_ = baudBytes;
      baudSize_ = static_cast<std::uint8_t>(baud.size());
      baudValue_ = numberOf(baud, baudBytes);
    }
    baudValue = baudValue_;
  }
  figureOut(figures_, numberOf(cps, firstBytesOf(cps, readable)), baudValue);
  return figures_;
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
