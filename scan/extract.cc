#include "scan/extract.h"

#include <cstring>

#include "base/bytes/line_scan.h"

namespace tavrik {

std::size_t findMarker(std::string_view text, std::string_view marker) {
  if (marker.empty()) return 0;
  if (text.size() < marker.size()) return std::string_view::npos;
  std::size_t anchor = 0;
  while (anchor + 1 < marker.size() && marker[anchor] == ' ') ++anchor;
  const char* const begin = text.data();
  // Every place where the anchor byte of an occurrence can stand, the last included.
  const char* const last = begin + (text.size() - marker.size()) + anchor;
  for (const char* p = begin + anchor; p <= last; ++p) {
    p = static_cast<const char*>(std::memchr(p, marker[anchor], static_cast<std::size_t>(last - p) + 1));
    if (p == nullptr) break;
    const char* const start = p - anchor;
    if (sameBytes(start, marker.data(), marker.size())) return static_cast<std::size_t>(start - begin);
  }
  return std::string_view::npos;
}

std::string_view fieldBetween(std::string_view text, std::size_t start, std::size_t length,
                              std::size_t end) {
  if (start == std::string_view::npos || end == std::string_view::npos) return {};
  const std::size_t fieldStart = start + length;
  if (end < fieldStart) return {};
  // end is a marker's place, so the field lies within text.
  return {text.data() + fieldStart, end - fieldStart};
}

std::string_view extractBetween(std::string_view text, std::string_view startMarker,
                                std::size_t skip, std::string_view endMarker) {
  // The end marker is searched from the text's first byte, not from the field.
  return fieldBetween(text, findMarker(text, startMarker), startMarker.size() + skip,
                      findMarker(text, endMarker));
}

}  // namespace tavrik
