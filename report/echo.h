// The console echo of each counted transfer and the blocks of the best
// transfers at the end of the scan.
#pragma once

#include "base/console/console.h"
#include "report/layout.h"
#include "scan/transfer_record.h"

namespace tavrik {

/// Sets the bright white foreground of the echo lines; the background stays.
void startEcho(Console& console);
/// Two lines naming the transfer's fields, then an empty line.
void echoTransfer(Console& console, const TransferView& record);
/// echoTransfer of a laid-out transfer's record.
void echoTransfer(Console& console, const TransferLayout& layout);
/// The kind's title, an underline, the record's user and its rate or
/// efficiency; leaves the console in yellow on black.
void showBestBlock(Console& console, BestSectionKind kind, const TransferView& record);

}  // namespace tavrik
