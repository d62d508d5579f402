// The log line scanner: the fields of the current caller and the last transfer.
#pragma once

#include <string_view>

#include "base/files/line_decoder.h"
#include "scan/kept_text.h"

namespace tavrik {

/// The scanner's fields carried from one log line to the next; empty at the start.
/// The fields of a transfer line are only read before the next line comes, so
/// they view that line (or a fixed text) instead of holding a copy.
struct ScanState {
  KeptText userName;
  KeptText baud;
  KeptText protocol;
  std::string_view cps;
  std::string_view kilobytes;
  std::string_view direction;
  /// Whether cps and kilobytes were cut from a usual transfer line that lies
  /// in its block: 8 bytes from the first of each may then be read.
  bool ratesInBlock = false;
  /// The decoder of the lines scanned, when known: long fields share its lines' buffers.
  const LineDecoder* lines = nullptr;

  void shareLinesOf(const LineDecoder& decoder) {
    lines = &decoder;
    for (KeptText* text : {&userName, &baud, &protocol}) text->shareLinesOf(&decoder);
  }
};

/// The direction text of a transfer, in a room that may be read as a whole word.
std::string_view directionText(bool upload);

/// Updates state from one log line (without its line end) and answers whether
/// the line is a transfer line. useAlias lets an alias line replace userName.
bool scanLogLine(ScanState& state, std::string_view line, bool useAlias);
/// scanLogLine of a decoded line, by the anchors the block pass found in it
/// where it has them; those of "s:" must have been found when useAlias is set.
bool scanLogLine(ScanState& state, const DecodedLine& line, bool useAlias);

}  // namespace tavrik
