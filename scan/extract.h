// Cutting a field out of a text between two fixed marker texts.
#pragma once

#include <cstddef>
#include <string_view>

namespace tavrik {

/// The bytes of text after the first startMarker (plus skip bytes) up to the
/// first endMarker; empty when startMarker is absent, endMarker is absent or
/// endMarker first occurs before the field's start. The result views text.
std::string_view extractBetween(std::string_view text, std::string_view startMarker,
                                std::size_t skip, std::string_view endMarker);

}  // namespace tavrik
