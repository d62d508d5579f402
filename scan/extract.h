// Cutting a field out of a text between two fixed marker texts.
#pragma once

#include <cstddef>
#include <string_view>

namespace tavrik {

/// Position of the first marker in text, as std::string_view::find gives it.
/// Blanks are the commonest bytes of a log line, so the search goes by the
/// marker's first byte that is not a blank.
std::size_t findMarker(std::string_view text, std::string_view marker);

/// The bytes of text from start + length up to end, where start and end are
/// the places of the two markers (npos for one that is absent); empty when
/// a marker is absent or end lies before the field's start.
std::string_view fieldBetween(std::string_view text, std::size_t start, std::size_t length,
                              std::size_t end);

/// The marker rule whole, as its tests hold it; the scanner puts the two steps above together itself.
/// The bytes of text after the first startMarker (plus skip bytes) up to the
/// first endMarker; empty when startMarker is absent, endMarker is absent or
/// endMarker first occurs before the field's start. The result views text.
std::string_view extractBetween(std::string_view text, std::string_view startMarker,
                                std::size_t skip, std::string_view endMarker);

}  // namespace tavrik
