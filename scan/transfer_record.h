// The seven texts of one counted transfer, in the order of the report
// columns: as views while its line is reported, as a record of its own once
// it must outlast that line.
#pragma once

#include <string_view>

#include "base/text/text.h"
#include "scan/kept_text.h"

namespace tavrik {

/// The texts as views; they last only as long as what they view.
struct TransferView {
  std::string_view userName;
  std::string_view protocol;
  std::string_view baud;
  std::string_view kilobytes;
  std::string_view cps;
  std::string_view direction;
  std::string_view efficiencyText;
  /// Whether a field no longer than its word may be read as the whole word
  /// from its first byte, whatever its length (8 bytes, 16 for the protocol
  /// and 32 for the user name), and no field holds a CR or LF: the fields
  /// may then be moved as whole words without a look at their bytes.
  bool wordReadable = false;
};

/// The texts as copies of their own; a long one shares its buffer with the
/// text it was copied from.
struct TransferRecord {
  KeptText userName;
  KeptText protocol;
  KeptText baud;
  KeptText kilobytes;
  KeptText cps;
  KeptText direction;
  KeptText efficiencyText;

  /// Views of this record's texts; a short kept text lies in a room that may be read whole.
  operator TransferView() const {
    bool lineBreaks = false;
    for (const KeptText* text : {&userName, &protocol, &baud, &kilobytes, &cps, &direction, &efficiencyText}) {
      lineBreaks |= text->mayHoldLineBreak();
    }
    return {userName, protocol, baud, kilobytes, cps, direction, efficiencyText, !lineBreaks};
  }
};

/// A record holding copies of the viewed texts.
inline TransferRecord copyOf(const TransferView& view) {
  return {view.userName, view.protocol,  view.baud,          view.kilobytes,
          view.cps,      view.direction, view.efficiencyText};
}

}  // namespace tavrik
