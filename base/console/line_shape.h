// LineShape: the fixed texts of a console line whose fields vary, checked by
// the compiler and laid out so that the console moves them as whole words.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tavrik {

/// A fixed text of a console line, kept in a slot of its own so that it is
/// moved as whole words.
struct LineLabel {
  static constexpr std::size_t Slot = 16;
  std::array<char, Slot> bytes{};
  std::size_t size = 0;

  constexpr std::string_view text() const { return {bytes.data(), size}; }
};

/// What ends a console line of fields: its line end, or that and an empty line.
enum class LineEnd { Single, ThenEmptyLine };

/// A label before each field and one after the last, and the line's end. A
/// label holds at most LineLabel::Slot bytes and no byte below 0x20, which
/// the compiler checks. A field marked made is one that the program makes
/// itself and that never holds a byte below 0x20: it is copied without a
/// look at its bytes.
template <std::size_t Fields>
struct LineShape {
  std::array<LineLabel, Fields + 1> labels;
  std::size_t labelBytes = 0;  // of all labels together
  LineEnd end = LineEnd::Single;
  std::array<bool, Fields> made{};
  /// For fields that their caller says may be read as whole words: the
  /// bytes of each field's word, 8, 16 or 32.
  std::array<std::size_t, Fields> words{};

  consteval explicit LineShape(const std::array<std::string_view, Fields + 1>& texts,
                               LineEnd lineEnd = LineEnd::Single,
                               const std::array<bool, Fields>& madeFields = {},
                               const std::array<std::size_t, Fields>& fieldWords = {})
      : labels(), end(lineEnd), made(madeFields), words(fieldWords) {
    for (std::size_t word : words) {
      if (word != 0 && word != 8 && word != 16 && word != 32) throw "a word of 8, 16 or 32 bytes";
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (texts[i].size() > LineLabel::Slot) throw "a label longer than its slot";
      for (std::size_t at = 0; at < texts[i].size(); ++at) {
        if (static_cast<unsigned char>(texts[i][at]) < 0x20) throw "a control byte in a label";
        labels[i].bytes[at] = texts[i][at];
      }
      labels[i].size = texts[i].size();
      labelBytes += texts[i].size();
    }
  }
};

}  // namespace tavrik
