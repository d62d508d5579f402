// One vector pass over a block of a line file: the line ends, the anchors of
// the scanner's markers and the bytes that the line decoder must take slowly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tavrik {

/// How the lines of a file end, decided by its first CR or LF.
enum class LineEnds {
  CarriageReturn,  ///< a CR or an LF ends a line, and a CR takes an LF directly after it along
  LineFeed,        ///< an LF ends a line, with a CR directly before it; other CRs stay in the line
};

/// Bytes a step of the pass covers: one bit of a mask for each.
constexpr std::size_t BlockStep = 64;

/// What one step of a block holds; bit i stands for byte i of the step.
struct StepMarks {
  /// The first byte of each line end: a CR or an LF, the CR of a CR LF; in a
  /// CR file, not an LF at the first byte of a step, which stops instead. An
  /// end that is a CR always has a byte of the block after it.
  std::uint64_t ends;
  /// The first byte of each "r:" and "lo", and of each "s:" with aliases:
  /// a line without one holds no marker of the scanner.
  std::uint64_t anchors;
  /// Where the decoder leaves the marks for the byte-by-byte path: NUL,
  /// Ctrl-Z, in a CR file an LF not directly after a CR at the first byte of
  /// a step, and the block end (the place after the last byte). Marks of a
  /// line with a stop are not to be trusted; those after the line it ends in are.
  std::uint64_t stops;

  friend bool operator==(const StepMarks&, const StepMarks&) = default;
};

/// The marks that a block of size bytes fills: one for each step, and one
/// more for the block end when size is a multiple of the step.
constexpr std::size_t marksFor(std::size_t size) { return size / BlockStep + 1; }

struct BlockPassOptions {
  LineEnds lineEnds = LineEnds::CarriageReturn;
  bool aliases = false;  ///< whether "s:" anchors the alias marker
};

/// Fills marks[0, marksFor(size)) for the bytes block[0, size), for one kind
/// of line end, with or without aliases; reads no byte outside the block.
/// The byte before the block counts as neither CR nor LF.
using BlockPass = void (*)(const char* block, std::size_t size, StepMarks* marks);

/// One form of the pass: the portable one, or one for a vector unit.
struct BlockPassForm {
  std::string_view name;
  std::array<BlockPass, 4> passes;  ///< CR file without and with aliases, then LF file

  BlockPass passFor(BlockPassOptions options) const {
    return passes[(options.lineEnds == LineEnds::LineFeed ? 2 : 0) + (options.aliases ? 1 : 0)];
  }
};

/// The forms this processor runs, the portable one first and the fastest last.
std::span<const BlockPassForm> blockPassForms();

/// The pass for options of the fastest form this processor runs.
BlockPass blockPassFor(BlockPassOptions options);

}  // namespace tavrik
