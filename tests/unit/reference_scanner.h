// A scanner written straight from the line rules, one plain search per marker,
// and the check that holds the fast scanner to it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrik::testing {

/// The scanner's fields as texts of their own.
struct ReferenceScan {
  std::string userName;
  std::string baud;
  std::string protocol;
  std::string cps;
  std::string kilobytes;
  std::string direction;
};

/// Takes one log line into scan and answers whether it is a transfer line.
bool referenceScanLine(ReferenceScan& scan, std::string_view line, bool useAlias);

/// Scans the lines with scanLogLine and with referenceScanLine side by side;
/// names the first line whose answer or fields differ, or gives "".
std::string scanDifference(const std::vector<std::string_view>& lines, bool useAlias);

}  // namespace tavrik::testing
