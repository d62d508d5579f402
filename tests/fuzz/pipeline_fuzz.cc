// Fuzzes a whole run in memory: the fuzz bytes are the log (after a first byte
// that chooses the switches, the terminal and earlier reports), and both
// reports and the console text must keep the properties that pipelineFault checks.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/unit/memory_pipeline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string fault = tavrik::testing::pipelineFaultOfInput(input);
  if (!fault.empty()) {
    std::fprintf(stderr, "pipeline: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
