/*
 * Folds results into a 64-bit FNV-1a state, low byte first whatever the processor's byte order,
 * and looks up recorded digests by sweep name.
 */
#include "tests/unit/x87_results.h"

#include <bit>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace tavrik::testing {

void Digest::add(std::uint64_t word) {
  for (int byte = 0; byte < 8; ++byte) {
    state_ ^= (word >> (8 * byte)) & 0xFF;
    state_ *= 0x100000001B3;
  }
}

void Digest::add(double value) { add(std::bit_cast<std::uint64_t>(value)); }

std::string Digest::hex() const {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(state_));
  return text;
}

std::string recordedX87Digest(const std::string& sweep) {
  std::ifstream in(TAVRIK_SOURCE_DIR "/tests/unit/x87_results.txt");
  // A file that cannot be opened gives no lines, so it ends in "(not recorded)" too.
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string name, digest;
    if (fields >> name >> digest && name == sweep) return digest;
  }
  return "(not recorded)";
}

}  // namespace tavrik::testing
