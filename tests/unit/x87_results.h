// Results of the 64-bit-significand sweeps as the x87 extended format gives
// them, recorded once on x86-64 in tests/unit/x87_results.txt, so that a
// processor without that format can check its portable arithmetic against them.
#pragma once

#include <cstdint>
#include <string>

namespace tavrik::testing {

/// FNV-1a over 64-bit words: one short text for a long list of results.
class Digest {
 public:
  void add(std::uint64_t word);
  void add(double value);
  std::string hex() const;

 private:
  std::uint64_t state_ = 0xCBF29CE484222325;
};

/// The digest recorded for sweep, or "(not recorded)".
std::string recordedX87Digest(const std::string& sweep);

}  // namespace tavrik::testing
