// The seven texts of one counted transfer, in the order of the report
// columns: as views while its line is reported, as a record of its own once
// it must outlast that line.
#pragma once

#include <string_view>

#include "base/text.h"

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
};

/// The texts as copies of their own.
struct TransferRecord {
  Text userName;
  Text protocol;
  Text baud;
  Text kilobytes;
  Text cps;
  Text direction;
  Text efficiencyText;

  /// Views of this record's texts.
  operator TransferView() const {
    return {userName, protocol, baud, kilobytes, cps, direction, efficiencyText};
  }
};

/// A record holding copies of the viewed texts.
inline TransferRecord copyOf(const TransferView& view) {
  return {Text(view.userName), Text(view.protocol),  Text(view.baud),          Text(view.kilobytes),
          Text(view.cps),      Text(view.direction), Text(view.efficiencyText)};
}

}  // namespace tavrik
