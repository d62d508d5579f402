// Fuzzes textToNumber and roundToInteger with the fuzz bytes as the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text/text.h"

namespace {

[[noreturn]] void report(const char* what) {
  std::fprintf(stderr, "textToNumber: %s\n", what);
  std::abort();
}

bool isPassedOver(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// The first byte that is not passed over, or NUL.
char firstByteRead(std::string_view t) {
  for (char c : t) {
    if (!isPassedOver(c)) return c;
  }
  // Empty or wholly blank text gives NUL, which is no sign, so the negation check still runs on
  // it; a zero value passes because -0.0 equals 0.0.
  return '\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  double value = tavrik::textToNumber(text);
  // Comes before the comparisons because NaN is unequal even to itself and would be reported there
  // under the wrong cause.
  if (std::isnan(value)) report("not a number");
  if (tavrik::textToNumber(" " + text) != value) report("a leading blank changes the value");
  if (tavrik::textToNumber(text + "x") != value) report("a byte after the number changes it");
  char first = firstByteRead(text);
  // A second sign is not tested: "-5" would become "--5".
  bool signedAlready = first == '-' || first == '+' || first == '&';
  if (!signedAlready && tavrik::textToNumber("-" + text) != -value) {
    report("a minus sign does not negate the value");
  }
  auto rounded = static_cast<double>(tavrik::roundToInteger(value));
  // Below 1e15 doubles lie at most 0.125 apart, so halves are exact; 2.5 may round to 2 or 3.
  if (std::isfinite(value) && std::fabs(value) < 1e15 && std::fabs(value - rounded) > 0.5) {
    report("the rounding is more than one half off");
  }
  return 0;
}
