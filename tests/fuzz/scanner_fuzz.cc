// Fuzzes the log line scanner against the reference scanner: the fuzz bytes
// are a sequence of lines split at LF, after a first byte whose low bit turns
// the aliases on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/unit/reference_scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool useAlias = (data[0] & 1) != 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string_view> lines;
  for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
    lines.push_back(rest.substr(0, end));
  }
  lines.push_back(rest);
  const std::string difference = tavrik::testing::scanDifference(lines, useAlias);
  if (!difference.empty()) {
    std::fprintf(stderr, "scanner: %s\n", difference.c_str());
    std::abort();
  }
  return 0;
}
