// A field text that the scanner keeps from one log line to the next.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "base/bytes/shared_bytes.h"
#include "base/files/line_decoder.h"

namespace tavrik {

/// A text of its own: a short one, the usual field, in a fixed room that
/// costs no allocation; a longer one in a buffer that copies share. Bound to
/// the decoder of the lines it comes from, a long text that makes up most of
/// its line shares the line's buffer instead of copying it.
class KeptText {
 public:
  KeptText() = default;
  /// A copy of anything that views as a text: a string, a literal, a view.
  template <class Text>
    requires std::is_convertible_v<const Text&, std::string_view>
  KeptText(const Text& text) {
    assign(text);
  }

  void assign(std::string_view text);
  /// assign of a text known to hold no CR or LF.
  void assignWithoutLineBreak(std::string_view text);
  /// assignWithoutLineBreak of a text from whose first byte, unless it is
  /// empty, ShortRoom bytes may be read: a short one is moved as one whole
  /// room, with no branch on its length.
  void assignReadableWithoutLineBreak(std::string_view text) {
    // One test for the long and the empty text, which may view nothing.
    if (text.size() - 1 >= ShortRoom || long_) [[unlikely]] return assignWithoutLineBreak(text);
    std::memcpy(room_.data(), text.data(), ShortRoom);
    size_ = text.size();
    mayHoldLineBreak_ = false;
  }
  /// Binds the text to the decoder whose lines later texts come from.
  void shareLinesOf(const LineDecoder* lines) { lines_ = lines; }

  /// A text of at most this many bytes lies in the room, which its view may read whole.
  static constexpr std::size_t ShortRoom = 32;

  /// False when the text is known to hold no CR or LF (a short one is looked at once).
  bool mayHoldLineBreak() const { return mayHoldLineBreak_; }

  std::string_view view() const { return {size_ <= ShortRoom ? room_.data() : longStart_, size_}; }
  operator std::string_view() const { return view(); }
  friend bool operator==(const KeptText& kept, std::string_view text) { return kept.view() == text; }

 private:
  // Out of line, so that a short text, the usual one, saves no registers.
  [[gnu::noinline]] void assignLong(std::string_view text);
  /// Lets go of the long text's buffer, unless it is small enough to be filled anew.
  [[gnu::noinline]] void letGoOfLong();

  std::array<char, ShortRoom> room_{};
  std::size_t size_ = 0;
  bool mayHoldLineBreak_ = false;  // a long text, or a short one with a CR or LF
  const char* longStart_ = nullptr;  // a text longer than the room, within long_
  SharedBytes long_;
  const LineDecoder* lines_ = nullptr;
};

}  // namespace tavrik
