// Copying the fields and labels of a console line into the output buffer,
// a word at a time, with a look for line breaks on the way.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/bytes/byte_words.h"
#include "base/console/line_shape.h"

namespace tavrik {

/// The high bits of the bytes of a word, which all stay set in the fields'
/// blankOrAbove while they hold no byte below 0x20.
constexpr std::uint64_t NoControl = 0x80 * EveryByte;

/// Copies a field of more than 32 bytes to to; gives NoControl when it holds
/// no line break, else 0.
[[gnu::noinline]] std::uint64_t putLongField(char* to, std::string_view field);

/// Copies a field to to and gives the end of the copy. The words of the copy
/// are looked at on the way: a high bit of plain is cleared when the field
/// holds a byte below 0x20. Inlined in the lines, whose fields are short.
[[gnu::always_inline]] inline char* putField(char* to, std::string_view field, std::uint64_t& plain) {
  const char* from = field.data();
  const std::size_t size = field.size();
  // Copies the Word at offset at; words may overlap.
  const auto copyWord = [&]<class Word>(Word, std::size_t at) {
    Word word;
    std::memcpy(&word, from + at, sizeof word);
    std::memcpy(to + at, &word, sizeof word);
    return word;
  };
  if (size >= 4 && size < 8) {
    const std::uint64_t head = copyWord(std::uint32_t{}, 0);
    plain &= blankOrAbove(head | std::uint64_t{copyWord(std::uint32_t{}, size - 4)} << 32);
  } else if (size >= 8 && size <= 32) {
    plain &= blankOrAbove(copyWord(std::uint64_t{}, 0)) & blankOrAbove(copyWord(std::uint64_t{}, size - 8));
    if (size > 16) {
      plain &= blankOrAbove(copyWord(std::uint64_t{}, 8)) & blankOrAbove(copyWord(std::uint64_t{}, size - 16));
    }
  } else if (size < 4) {
    std::uint64_t bytes = NoControl;  // where the field has no byte
    for (std::size_t i = 0; i < size; ++i) {
      to[i] = from[i];
      bytes = bytes << 8 | static_cast<unsigned char>(from[i]);
    }
    plain &= blankOrAbove(bytes);
  } else {
    plain &= putLongField(to, field);
  }
  return to + size;
}

/// Moves the label as one word, or as its whole slot when it is longer.
inline char* putLabel(char* to, const LineLabel& label) {
  static_assert(LineLabel::Slot == 16, "a slot of two words");
  if (label.size > 8) {
    std::memcpy(to, label.bytes.data(), 16);
  } else if (label.size > 0) {
    std::memcpy(to, label.bytes.data(), 8);
  }
  return to + label.size;
}

}  // namespace tavrik
