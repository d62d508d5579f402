/*
 * Copies a long field whole before scanning it, so its bytes are in place whatever the result.
 */
#include "base/console/field_copy.h"

#include "base/bytes/line_scan.h"

namespace tavrik {

[[gnu::noinline]] std::uint64_t putLongField(char* to, std::string_view field) {
  std::memcpy(to, field.data(), field.size());
  const char* end = field.data() + field.size();
  return findLineBreak(field.data(), end) == end ? NoControl : 0;
}

}  // namespace tavrik
