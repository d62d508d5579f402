// LineDecoder: the lines of a file open for reading, cut by the line-end
// rules from the blocks that its source reads.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "base/interrupts.h"
#include "base/line_scan.h"
#include "base/shared_bytes.h"

namespace tavrik {

/// The longest line that a decoder gives: a longer one stops the run with
/// "Out of string space" instead of taking ever more memory.
constexpr std::size_t MaxLineLength = std::size_t{64} << 20;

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

/// Reads the lines of one source. Its first CR or LF byte decides how: when
/// it is an LF, every LF ends a line, together with a CR directly before it,
/// and any other CR stays in the line. Otherwise CR, CR LF and a CR at the end
/// end a line; an LF that does not directly follow a CR stays in the line, and
/// so does a CR directly after such LFs. Either way NUL is dropped, and Ctrl-Z
/// or the end of the data ends the last line, after which nothing is read. A
/// line that lies whole in the block and ends in CR LF is taken inline while
/// no signal waits.
class LineDecoder {
 public:
  /// Bytes read from the source in one go.
  static constexpr std::size_t Block = 128 * 1024;

  explicit LineDecoder(LineSource& source);
  LineDecoder(const LineDecoder&) = delete;
  LineDecoder& operator=(const LineDecoder&) = delete;

  /// Takes the next line without its line end (valid until the next call),
  /// or gives false when nothing is left to read.
  bool next(std::string_view& line);

  /// True when a source read by CR kept an LF inside a line: a line that
  /// ended in LF alone was read as part of the line before.
  bool heldLoneLineFeeds() const { return heldLoneLineFeeds_; }

  /// A hold on the buffer of the line taken last when text lies in it and
  /// makes up at least half of it (holding the rest costs no more than a
  /// copy of text would), or no hold at all.
  SharedBytes lineHolding(std::string_view text) const;

 private:
  /// Every line that the inline path leaves; never inlined, so that the loop
  /// around next keeps its registers.
  [[gnu::noinline]] bool nextOutOfLine(std::string_view& line);
  /// Puts the bytes that a read has brought in the block behind the cursor.
  void fillBlock(std::size_t count);
  bool refill();
  /// True when a byte is there to look at; reads the next block when needed.
  bool haveByte() { return next_ < end_ || refill(); }
  bool atEnd();
  /// Sends the next call out of line: the inline path finds the cursor at the NUL.
  void park();
  void unpark();
  /// Sets the end flag; nothing more is taken from the block.
  void markEnd();
  /// The next line of a source that is not at its end.
  std::string_view takeLine();
  void takeByteAfterCarriageReturn();
  std::string_view gatherLine();
  /// Adds bytes to the line being gathered; stops the run past MaxLineLength.
  void addToLine(const char* bytes, std::size_t count);

  LineSource& source_;
  /// The block read last; a NUL follows its bytes, and NulStopRoom bytes from it on may be read.
  std::unique_ptr<char[]> block_;
  /// The bytes of the block not yet taken.
  const char* next_;
  const char* end_;
  /// Where the cursor stands while it is parked at the NUL behind the block.
  const char* parkedAt_ = nullptr;
  bool endFlag_ = false;
  /// What ends a line, set by the first CR or LF byte.
  enum class LineEnds { Undecided, CarriageReturn, LineFeed } ends_ = LineEnds::Undecided;
  bool heldLoneLineFeeds_ = false;
  /// A line gathered out of line; a new buffer when a kept text shares the last one.
  SharedBytes line_;
};

inline bool LineDecoder::next(std::string_view& line) {
  const char* start = next_;
  const char* control = findLineControlBeforeNul(start);
  if (control[0] == '\r' && control[1] == '\n' && !interruptPending()) [[likely]] {
    line = std::string_view(start, static_cast<std::size_t>(control - start));
    next_ = control + 2;
    return true;
  }
  return nextOutOfLine(line);
}

}  // namespace tavrik
