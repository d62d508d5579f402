// A field text that the scanner keeps from one log line to the next.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace tavrik {

/// Copies size bytes, at most 32, as two pieces of a fixed size that may
/// overlap: no call and no loop for a short field.
inline void copyShortBytes(char* to, const char* from, std::size_t size) {
  const auto copyTwo = [&](auto piece) {
    constexpr std::size_t Piece = sizeof piece;
    std::memcpy(&piece, from, Piece);
    std::memcpy(to, &piece, Piece);
    std::memcpy(&piece, from + size - Piece, Piece);
    std::memcpy(to + size - Piece, &piece, Piece);
  };
  if (size >= 16) {
    copyTwo(std::array<char, 16>{});
  } else if (size >= 8) {
    copyTwo(std::array<char, 8>{});
  } else if (size >= 4) {
    copyTwo(std::array<char, 4>{});
  } else if (size > 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

/// A text of its own: a short one, the usual field, in a fixed room that
/// costs no allocation and no call; a longer one in a string.
class KeptText {
 public:
  KeptText() = default;
  explicit KeptText(std::string_view text) { assign(text); }

  void assign(std::string_view text) {
    size_ = text.size();
    if (size_ <= ShortRoom) {
      copyShortBytes(room_.data(), text.data(), size_);
    } else {
      long_.assign(text);
    }
  }

  std::string_view view() const { return {size_ <= ShortRoom ? room_.data() : long_.data(), size_}; }
  operator std::string_view() const { return view(); }

 private:
  static constexpr std::size_t ShortRoom = 32;
  std::array<char, ShortRoom> room_{};
  std::size_t size_ = 0;
  /// Keeps its room once it has held a long text, as a string does.
  std::string long_;
};

}  // namespace tavrik
