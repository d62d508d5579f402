// Transfer figures: whether a transfer counts, its rate and efficiency, and the
// best transfers of the run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/text/extended.h"
#include "scan/scanner.h"
#include "scan/transfer_record.h"

namespace tavrik {

/// The number of a rate text, the efficiency of the rate at a line speed,
/// and the efficiency's text.
struct RateFigures {
  std::int64_t cpsValue = 0;
  std::int64_t efficiencyValue = 0;
  /// integerToText of the efficiency, right-aligned to 4 bytes when shorter.
  std::string_view efficiencyText() const { return {efficiencyRoom.data(), efficiencySize}; }

  /// Room for the text: the sign and up to 19 digits.
  std::array<char, 20> efficiencyRoom{};
  std::uint8_t efficiencySize = 0;
};

/// The figures of a rate text and a line speed text, worked out afresh: the
/// rate's number, and the rate as a percentage of one tenth of the line
/// speed's number (0 for a line speed of 0).
RateFigures workOutRate(std::string_view cps, std::string_view baud);

/// workOutRate, with the figures already worked out kept by their texts: a
/// log has few distinct pairs, and each one is read and divided out once.
class RateCache {
 public:
  RateCache();

  /// The figures of the pair; they stay as they are until the next call.
  /// With readable, 8 bytes from the first of each text may be read, whatever its length.
  const RateFigures& figuresOf(std::string_view cps, std::string_view baud, bool readable = false);

 private:
  /// Texts of at most a word's bytes, the usual ones, are remembered.
  static constexpr std::size_t KeptBytes = sizeof(std::uint64_t);
  /// One cache line: a log's many pairs come back far apart, when the line
  /// has long left the nearest cache, and a lookup reads only that one.
  struct alignas(64) Entry {
    std::uint64_t cpsBytes = 0;
    std::uint64_t baudBytes = 0;
    std::uint8_t cpsSize = KeptBytes + 1;  // no rate text: the entry holds nothing yet
    std::uint8_t baudSize = 0;
    RateFigures figures;
  };
  static_assert(sizeof(Entry) == 64);
  /// Two entries for each hash, the one used last first, so that two pairs
  /// of one hash do not push each other out in turn.
  using Pair = std::array<Entry, 2>;
  /// A log's pairs go in a table of a page until it has missed more pairs
  /// than it has hashes; then it takes the whole size, which a long log needs.
  static constexpr int SmallHashBits = 5;
  static constexpr int HashBits = 11;
  /// Counts a pair not found; true when the table has just grown to its whole size.
  [[gnu::noinline]] bool grewForAnotherPair();

  std::vector<Pair> pairs_;  // on the heap: the table is too big for a stack
  int hashShift_ = 64 - SmallHashBits;
  std::size_t pairsNotFound_ = 0;
  RateFigures unkept_;       // the figures of a pair with a longer text
};

/// One counted transfer: its texts, its rate, its line speed and its
/// efficiency in per cent. Its texts view the scanned line, the scanner's
/// state, fixed texts and the rate cache's figures: they last until the next
/// line is scanned, and a best transfer keeps them.
struct TransferFigures {
  TransferView transfer;
  /// The state that transfer views, when it came from one: a best record
  /// shares its texts instead of copying them.
  const ScanState* state = nullptr;
  std::int64_t cpsValue = 0;
  std::int64_t efficiencyValue = 0;
};

/// Answers whether the transfer in state counts (baud and kilobytes are not
/// the text "0"); only then fills figures, whose texts then view those of
/// state and of rates.
bool computeTransferFigures(const ScanState& state, RateCache& rates, TransferFigures& figures);

/// The best transfer by rate and by efficiency so far, with texts of their
/// own; empty at the start. Both may share one record.
struct BestTransfers {
  std::shared_ptr<const TransferRecord> bestCps = std::make_shared<const TransferRecord>();
  std::int64_t bestCpsValue = 0;
  std::shared_ptr<const TransferRecord> bestEfficiency = bestCps;
  std::int64_t bestEfficiencyValue = 0;
};

/// Takes a counted transfer into best; an equal value replaces the earlier
/// transfer. The efficiency is only kept when calcTopEff is set. Only a
/// transfer that becomes a best one has its texts kept, each long one shared
/// with the state or the line it came from.
void updateBestTransfers(BestTransfers& best, const TransferFigures& figures, bool calcTopEff);

}  // namespace tavrik
