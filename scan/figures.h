// Transfer figures: whether a transfer counts, its rate and efficiency, and the
// best transfers of the run.
#pragma once

#include <cstdint>

#include "base/extended.h"
#include "scan/scanner.h"
#include "scan/transfer_record.h"

namespace tavrik {

/// One counted transfer: its texts, its rate, its line speed and its
/// efficiency in per cent.
struct TransferFigures {
  TransferRecord record;
  std::int64_t cpsValue = 0;
  std::int64_t baudValue = 0;  // the number of record.baud
  Extended baudTenth;          // a tenth of baudValue, the divisor of the efficiency
  std::int64_t efficiencyValue = 0;
};

/// Answers whether the transfer in state counts (baud and kilobytes are not
/// the text "0"); only then fills figures, reusing the capacity of its texts.
bool computeTransferFigures(const ScanState& state, TransferFigures& figures);

/// The best transfer by rate and by efficiency so far; empty at the start.
struct BestTransfers {
  TransferRecord bestCps;
  std::int64_t bestCpsValue = 0;
  TransferRecord bestEfficiency;
  std::int64_t bestEfficiencyValue = 0;
};

/// Takes a counted transfer into best; an equal value replaces the earlier
/// transfer. The efficiency is only kept when calcTopEff is set.
void updateBestTransfers(BestTransfers& best, const TransferFigures& figures, bool calcTopEff);

}  // namespace tavrik
