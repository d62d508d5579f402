#include "scan/extract.h"

namespace tavrik {

std::string_view extractBetween(std::string_view text, std::string_view startMarker,
                                std::size_t skip, std::string_view endMarker) {
  const std::size_t start = text.find(startMarker);
  if (start == std::string_view::npos) return {};
  const std::size_t fieldStart = start + startMarker.size() + skip;
  // The end marker is searched from the text's first byte, not from the field.
  const std::size_t end = text.find(endMarker);
  if (end == std::string_view::npos || end < fieldStart) return {};
  return text.substr(fieldStart, end - fieldStart);
}

}  // namespace tavrik
