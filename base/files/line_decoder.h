// LineDecoder: the lines of a file open for reading, cut by the line-end
// rules from the blocks that its source reads.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "base/bytes/block_pass.h"
#include "base/bytes/byte_words.h"
#include "base/bytes/line_scan.h"
#include "base/bytes/shared_bytes.h"
#include "base/errors/interrupts.h"

namespace tavrik {

/// The longest line that a decoder gives: a longer one stops the run with
/// "Out of string space" instead of taking ever more memory.
constexpr std::size_t MaxLineLength = std::size_t{64} << 20;

/// Where the anchors that the block pass found in a line are: the marks of
/// its block, and the block's first byte.
struct LineAnchors {
  const StepMarks* marks = nullptr;  ///< null when the line was gathered and was not marked
  const char* block = nullptr;
};

/// Calls visit(offset), in order, for each anchor of a marked line.
template <class Visit>
void forEachAnchor(LineAnchors anchors, std::string_view line, Visit visit) {
  const auto from = static_cast<std::size_t>(line.data() - anchors.block);
  const StepMarks* step = anchors.marks + from / BlockStep;
  const std::size_t offset = from % BlockStep;
  const std::size_t end = offset + line.size();  // counted from the first byte of the line's first step
  std::uint64_t bits = step->anchors & (~std::uint64_t{0} << offset);
  for (std::size_t stepStart = 0;;) {
    for (; bits != 0; bits &= bits - 1) {
      const std::size_t at = stepStart + static_cast<std::size_t>(std::countr_zero(bits));
      if (at >= end) return;
      visit(at - offset);
    }
    stepStart += BlockStep;
    if (stepStart >= end) return;
    bits = (++step)->anchors;
  }
}

/// The anchors of a marked line shorter than a step, bit i for byte i of the
/// line. The step after the line's first is read even when the line does not
/// reach it: a decoder's marks hold one step more than a block fills.
inline std::uint64_t anchorsOfShortLine(LineAnchors anchors, std::string_view line) {
  const auto from = static_cast<std::size_t>(line.data() - anchors.block);
  const StepMarks* step = anchors.marks + from / BlockStep;
  const std::size_t offset = from % BlockStep;
  // Two shifts, so that a line at the start of its step shifts by 64 nowhere.
  const std::uint64_t bits = step[0].anchors >> offset | (step[1].anchors << 1) << (BlockStep - 1 - offset);
  return bits & ((std::uint64_t{1} << line.size()) - 1);
}

/// Bytes that may be read from any byte of a marked line, its end included,
/// whatever the line's length: its block has room after its bytes. A marked
/// line lies in its block, directly followed by its line end, a CR or an LF.
constexpr std::size_t MarkedLineReadable = 32;

/// A line that a decoder gives: its text without the line end, valid until the next call.
struct DecodedLine {
  std::string_view text;
  LineAnchors anchors;
  /// True when the text is known to hold no CR or LF: a marked line of a CR file.
  bool breakFree = false;
};

/// Where a decoder's bytes come from.
class LineSource {
 public:
  virtual ~LineSource() = default;
  /// Reads up to size bytes into bytes; 0 at the end of the data. A failure
  /// or a signal stops the run.
  virtual std::size_t read(char* bytes, std::size_t size) = 0;
  /// Stops the run: a line is longer than MaxLineLength.
  [[noreturn]] virtual void lineTooLong() = 0;
};

/// Reads the lines of one source. Every LF ends a line, together with a CR
/// directly before it. Its first CR or LF byte decides what any other CR
/// does: when it is an LF, such a CR stays in the line; otherwise it ends the
/// line, a CR at the end too. Either way NUL is dropped, and Ctrl-Z or the
/// end of the data ends the last line, after which nothing is read.
/// Each block is marked by the block pass once the line ends are known; a
/// line up to the first stop of its block is taken inline from the marks.
/// Signals are acted on at each block's end, which is a stop.
class LineDecoder {
 public:
  /// Bytes read from the source in one go.
  static constexpr std::size_t Block = 128 * 1024;

  /// A source known to hold fewer than a block's bytes (expectedSize) is read
  /// into a block of its size, which grows to a whole one if the file does.
  explicit LineDecoder(LineSource& source, std::uint64_t expectedSize = Block);
  LineDecoder(const LineDecoder&) = delete;
  LineDecoder& operator=(const LineDecoder&) = delete;

  /// From the first line on, passes over every line in which the block pass
  /// finds no anchor: only lines that may hold a marker of the scanner are
  /// given. With aliases "s:" anchors a line too.
  void passOverPlainLines(bool aliases) {
    passOver_ = true;
    aliases_ = aliases;
  }
  /// Whether "s:" anchors a line too, for the blocks read from now on.
  void anchorAliases(bool aliases) { aliases_ = aliases; }

  /// Takes the next line (valid until the next call), or gives false when
  /// nothing is left to read.
  bool next(DecodedLine& line);

  /// The first bytes of the source as it gave them, up to LeadLength, a
  /// UTF-8 byte-order mark among them; known once the first line is asked for.
  std::string_view leadingBytes() const;
  static constexpr std::size_t LeadLength = 8;

  /// A hold on the buffer of the line taken last when text lies in it and
  /// makes up at least half of it (holding the rest costs no more than a
  /// copy of text would), or no hold at all.
  SharedBytes lineHolding(std::string_view text) const;

 private:
  /// Moves the cursor to the first line from it on that holds an anchor or a stop.
  void passOverLinesWithoutAnchors();
  /// Moves the inline path to the next step that holds an anchor or a stop; the
  /// ends of the steps passed are looked at only back from there, to set the cursor.
  void passOverStepsWithoutAnchors();
  /// Every line that the inline path leaves; never inlined, so that the loop
  /// around next keeps its registers.
  [[gnu::noinline]] bool nextOutOfLine(DecodedLine& line);
  /// Makes a block of size bytes, and its marks.
  void makeBlock(std::size_t size);
  /// Puts the bytes that a read has brought in the block behind the cursor.
  void fillBlock(std::size_t count);
  bool refill();
  /// Reads the first block, until LeadLength bytes are there or the data
  /// ends; keeps those bytes and passes over a UTF-8 byte-order mark.
  void takeLead();
  /// Marks a block read, once its first CR or LF has decided the line ends.
  void markBlock(std::size_t count);
  /// Points the inline path's marks at the cursor, or sends it out of line
  /// when the block has none.
  void followCursor();
  /// True when a byte is there to look at; reads the next block when needed.
  bool haveByte() { return next_ < end_ || refill(); }
  bool atEnd();
  /// Sets the end flag; nothing more is taken from the block.
  void markEnd();
  /// The next line of a source that is not at its end.
  std::string_view takeLine();
  void takeByteAfterCarriageReturn();
  std::string_view gatherLine();
  /// Adds bytes to the line being gathered; stops the run past MaxLineLength.
  void addToLine(const char* bytes, std::size_t count);

  LineSource& source_;
  /// The block read last; a NUL follows its bytes, and NulStopRoom bytes from
  /// it on may be read, as may MarkedLineReadable bytes from any of its bytes.
  /// The source's first bytes are kept after that room.
  std::unique_ptr<char[]> block_;
  std::unique_ptr<StepMarks[]> marks_;
  std::size_t blockSize_ = 0;
  /// The bytes of the block not yet taken.
  const char* next_;
  const char* end_;
  /// The step of the inline path and its first byte, and the marks of that
  /// step from the cursor on: a stop anywhere sends a line out of line.
  const StepMarks* step_;
  const char* stepStart_;
  std::uint64_t endBits_ = 0;
  std::uint64_t anchorBits_ = 0;
  std::uint64_t stopBits_ = ~std::uint64_t{0};
  bool marked_ = false;  // whether marks_ holds the block's marks
  /// Whether the lines of the inline path hold no CR or LF: in a CR file
  /// each of them ends a line.
  bool breakFreeLines_ = false;
  bool endFlag_ = false;
  bool passOver_ = false;
  bool aliases_ = false;
  /// What ends a line, set by the first CR or LF byte.
  std::optional<LineEnds> lineEnds_;
  /// A line gathered out of line; a new buffer when a kept text shares the last one.
  SharedBytes line_;
  /// Whether the first block was read, and how many of its bytes are kept.
  bool leadTaken_ = false;
  std::array<char, LeadLength> lead_{};
  std::size_t leadLength_ = 0;
};

/// The byte after a line end at end: a CR takes an LF directly after it along.
inline const char* afterLineEnd(const char* end) {
  constexpr auto CarriageReturnLineFeed = std::uint16_t{'\r' | '\n' << 8};
  return end + 1 + (load<std::uint16_t>(end) == CarriageReturnLineFeed);
}

inline void LineDecoder::passOverStepsWithoutAnchors() {
  const StepMarks* const from = step_;
  const char* const fromStart = stepStart_;
  const StepMarks* step = step_;
  const char* start = stepStart_;
  std::uint64_t held;
  do {
    ++step;
    start += BlockStep;
    held = step->anchors | step->stops;
  } while (held == 0);  // the block end always stops
  step_ = step;
  stepStart_ = start;
  anchorBits_ = step->anchors;
  stopBits_ = step->stops;
  const std::uint64_t fromEnds = endBits_;
  const std::uint64_t before = (held & (0 - held)) - 1;
  const std::uint64_t ends = step->ends;
  if (const std::uint64_t passed = ends & before) {  // the usual case: a line end before the anchor
    next_ = afterLineEnd(start + (63 - std::countl_zero(passed)));
    endBits_ = ends & ~before;
    return;
  }
  endBits_ = ends;
  // The last line end before this step, found back from it; the first step's taken ends are gone.
  while (--step != from) {
    start -= BlockStep;
    if (step->ends != 0) {
      next_ = afterLineEnd(start + (63 - std::countl_zero(step->ends)));
      return;
    }
  }
  if (fromEnds != 0) next_ = afterLineEnd(fromStart + (63 - std::countl_zero(fromEnds)));
}

inline void LineDecoder::passOverLinesWithoutAnchors() {
  const std::uint64_t held = anchorBits_ | stopBits_;
  if (held == 0) {
    passOverStepsWithoutAnchors();
    return;
  }
  // The bits before the first anchor or stop.
  const std::uint64_t before = (held & (0 - held)) - 1;
  if (const std::uint64_t passed = endBits_ & before) {
    next_ = afterLineEnd(stepStart_ + (63 - std::countl_zero(passed)));
    endBits_ &= ~before;
  }
}

inline bool LineDecoder::next(DecodedLine& line) {
  if (passOver_) passOverLinesWithoutAnchors();
  const char* const start = next_;
  line.anchors = {marks_.get(), block_.get()};
  line.breakFree = breakFreeLines_;
  for (;;) {
    // The bits up to the first end of the step, or all of them when it has none.
    const std::uint64_t upToEnd = endBits_ ^ (endBits_ - 1);
    if ((stopBits_ & upToEnd) != 0) break;
    if (endBits_ != 0) {
      const char* const end = stepStart_ + std::countr_zero(endBits_);
      line.text = std::string_view(start, static_cast<std::size_t>(end - start));
      next_ = afterLineEnd(end);
      endBits_ &= ~upToEnd;
      anchorBits_ &= ~upToEnd;
      return true;
    }
    ++step_;
    stepStart_ += BlockStep;
    endBits_ = step_->ends;
    anchorBits_ = step_->anchors;
    stopBits_ = step_->stops;
  }
  return nextOutOfLine(line);
}

}  // namespace tavrik
