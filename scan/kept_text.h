// A field text that the scanner keeps from one log line to the next.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrik {

/// A text of its own: a short one, the usual field, in a fixed room that
/// costs no allocation; a longer one in a string.
class KeptText {
 public:
  KeptText() = default;
  explicit KeptText(std::string_view text) { assign(text); }

  void assign(std::string_view text);

  std::string_view view() const { return {size_ <= ShortRoom ? room_.data() : long_.data(), size_}; }
  operator std::string_view() const { return view(); }

 private:
  static constexpr std::size_t ShortRoom = 32;
  std::array<char, ShortRoom> room_{};
  std::size_t size_ = 0;
  std::string long_;  // a text longer than the room
};

}  // namespace tavrik
