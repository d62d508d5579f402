#include "base/files/line_decoder.h"

#include <algorithm>
#include <cstring>

namespace tavrik {
namespace {

/// Bytes after a block's room for its bytes: the NUL and the reads past it.
constexpr std::size_t BlockSlack = std::max(NulStopRoom, MarkedLineReadable);

/// A line that has to be gathered and grows past this is given back after use.
constexpr std::size_t KeptLineCapacity = 1024 * 1024;
constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char CtrlZ = '\x1A';
/// Editors that save "UTF-8" put it before the first line; it is no text of the file.
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

LineDecoder::LineDecoder(LineSource& source, std::uint64_t expectedSize) : source_(source) {
  // One byte more than expected, so that reading the whole file does not fill the block.
  makeBlock(expectedSize < Block ? (expectedSize / BlockStep + 1) * BlockStep : Block);
}

void LineDecoder::makeBlock(std::size_t size) {
  block_ = std::make_unique<char[]>(size + BlockSlack);
  marks_ = std::make_unique<StepMarks[]>(marksFor(size) + 1);
  blockSize_ = size;
  fillBlock(0);
  step_ = marks_.get();
  stepStart_ = block_.get();
}

void LineDecoder::fillBlock(std::size_t count) {
  block_[count] = '\0';
  next_ = block_.get();
  end_ = block_.get() + count;
  marked_ = false;
}

bool LineDecoder::refill() {
  // The last read filled a block smaller than a whole one: the file has grown.
  if (blockSize_ < Block && end_ == block_.get() + blockSize_) makeBlock(Block);
  fillBlock(0);
  std::size_t count = source_.read(block_.get(), blockSize_);
  fillBlock(count);
  markBlock(count);
  return count > 0;
}

void LineDecoder::takeLead() {
  leadTaken_ = true;
  char* const block = block_.get();
  std::size_t count = 0;
  // A pipe may give the first bytes a few at a time; a read of 0 is the end.
  for (std::size_t more = 1; more > 0 && count < LeadLength; count += more) {
    more = source_.read(block + count, blockSize_ - count);
  }
  leadLength_ = std::min(count, LeadLength);
  std::memcpy(lead_.data(), block, leadLength_);
  if (std::string_view(block, count).starts_with(Utf8ByteOrderMark)) {
    count -= Utf8ByteOrderMark.size();
    std::memmove(block, block + Utf8ByteOrderMark.size(), count);
  }
  fillBlock(count);
  markBlock(count);
  if (count == 0) markEnd();  // nothing is read after the end
}

void LineDecoder::markBlock(std::size_t count) {
  if (!lineEnds_) {
    const char* lineEnd = findLineBreak(block_.get(), end_);
    if (lineEnd == end_) return;  // the first line goes on: nothing decides yet
    lineEnds_ = *lineEnd == CarriageReturn ? LineEnds::CarriageReturn : LineEnds::LineFeed;
  }
  blockPassFor({*lineEnds_, aliases_})(block_.get(), count, marks_.get());
  marked_ = true;
  breakFreeLines_ = *lineEnds_ == LineEnds::CarriageReturn;
}

void LineDecoder::followCursor() {
  if (!marked_ || endFlag_) {
    stopBits_ = ~std::uint64_t{0};
    return;
  }
  const auto at = static_cast<std::size_t>(next_ - block_.get());
  step_ = &marks_[at / BlockStep];
  stepStart_ = block_.get() + at / BlockStep * BlockStep;
  const std::uint64_t fromCursor = ~std::uint64_t{0} << (at % BlockStep);
  endBits_ = step_->ends & fromCursor;
  anchorBits_ = step_->anchors & fromCursor;
  stopBits_ = step_->stops & fromCursor;
}

bool LineDecoder::atEnd() {
  if (!endFlag_ && (!haveByte() || *next_ == CtrlZ)) markEnd();
  return endFlag_;
}

void LineDecoder::markEnd() {
  endFlag_ = true;
  next_ = end_;
}

bool LineDecoder::nextOutOfLine(DecodedLine& line) {
  checkInterrupts();
  if (!leadTaken_) takeLead();
  if (atEnd()) {
    followCursor();
    return false;
  }
  // The first line comes this way, as the block is empty: its end decides the line ends.
  line = {takeLine(), {}};
  followCursor();
  // A huge gathered line is let go at the next call, which comes this way too.
  if (line_.capacity() > KeptLineCapacity) stopBits_ = ~std::uint64_t{0};
  return true;
}

std::string_view LineDecoder::takeLine() {
  // The last line is done with: a huge one holds no memory while the run goes on.
  if (line_.capacity() > KeptLineCapacity) line_ = SharedBytes();
  // The usual line lies whole in the block and ends in a CR with its next
  // byte there too, or in an LF.
  const char* start = next_;
  const char* special = findLineControlBeforeNul(start);
  if (special + 1 < end_ && *special == CarriageReturn && lineEnds_ != LineEnds::LineFeed) {
    lineEnds_ = LineEnds::CarriageReturn;
    std::string_view line(start, static_cast<std::size_t>(special - start));
    next_ = special + 1;
    takeByteAfterCarriageReturn();
    return line;
  }
  if (*special == LineFeed) {
    if (!lineEnds_) lineEnds_ = LineEnds::LineFeed;
    next_ = special + 1;
    return {start, static_cast<std::size_t>(special - start)};
  }
  std::string_view line = gatherLine();
  if (line_.capacity() > KeptLineCapacity) {
    line_.fit();  // a text that shares the line holds no unused room
    line = line_.view();
  }
  return line;
}

void LineDecoder::takeByteAfterCarriageReturn() {
  if (!haveByte()) {
    markEnd();  // nothing is read after the end, even if the file grows
    return;
  }
  char next = *next_;
  if (next == LineFeed) {
    ++next_;
  } else if (next == CtrlZ) {
    markEnd();
  }
}

std::string_view LineDecoder::gatherLine() {
  if (line_.heldAlone()) {
    line_.clear();
  } else {
    line_ = SharedBytes();
  }
  for (;;) {
    if (!haveByte()) {
      markEnd();
      return line_.view();
    }
    const char* start = next_;
    const char* special = findLineControlBeforeNul(start);
    addToLine(start, static_cast<std::size_t>(special - start));
    next_ = special;
    if (special == end_) continue;  // the NUL behind the block
    ++next_;
    switch (*special) {
      case CtrlZ:
        markEnd();
        return line_.view();
      case CarriageReturn:
        if (lineEnds_ == LineEnds::LineFeed) {
          if (!haveByte()) {  // a CR at the end stays in the line, and nothing is read after it
            addToLine(&CarriageReturn, 1);
            markEnd();
            return line_.view();
          }
          if (*next_ == LineFeed) {
            ++next_;
            return line_.view();
          }
          addToLine(&CarriageReturn, 1);  // not directly before an LF: part of the line
          break;
        }
        lineEnds_ = LineEnds::CarriageReturn;
        takeByteAfterCarriageReturn();
        return line_.view();
      case LineFeed:
        if (!lineEnds_) lineEnds_ = LineEnds::LineFeed;
        return line_.view();
      default:  // NUL is dropped
        break;
    }
  }
}

void LineDecoder::addToLine(const char* bytes, std::size_t count) {
  if (count > MaxLineLength - line_.size()) source_.lineTooLong();
  line_.append(bytes, count);
}

std::string_view LineDecoder::leadingBytes() const { return {lead_.data(), leadLength_}; }

SharedBytes LineDecoder::lineHolding(std::string_view text) const {
  if (!line_.holds(text) || text.empty() || 2 * text.size() < line_.size()) return {};
  return line_;
}

}  // namespace tavrik
