// TransferRecord: the seven texts of one counted transfer, in the order of
// the report columns.
#pragma once

#include "base/text.h"

namespace tavrik {

struct TransferRecord {
  Text userName;
  Text protocol;
  Text baud;
  Text kilobytes;
  Text cps;
  Text direction;
  Text efficiencyText;
};

}  // namespace tavrik
