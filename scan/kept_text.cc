#include "scan/kept_text.h"

#include "base/bytes/line_scan.h"
#include "base/bytes/output_buffer.h"

namespace tavrik {

namespace {

/// A buffer of no more than this is filled anew rather than let go, when nothing else shares it.
constexpr std::size_t ReusedCapacity = 4096;

}  // namespace

void KeptText::assign(std::string_view text) {
  assignWithoutLineBreak(text);
  // Only a short text is ever moved as words: a long one is not looked through.
  const char* end = text.data() + text.size();
  mayHoldLineBreak_ = text.size() > ShortRoom || findLineBreak(text.data(), end) != end;
}

void KeptText::assignWithoutLineBreak(std::string_view text) {
  mayHoldLineBreak_ = text.size() > ShortRoom;
  if (text.size() <= ShortRoom) {
    size_ = text.size();
    putBytes<ShortRoom>(room_.data(), text);
    if (long_) [[unlikely]] letGoOfLong();
  } else {
    assignLong(text);
  }
}

void KeptText::letGoOfLong() {
  if (long_.capacity() > ReusedCapacity) long_ = SharedBytes();
}

void KeptText::assignLong(std::string_view text) {
  SharedBytes line = lines_ != nullptr ? lines_->lineHolding(text) : SharedBytes();
  if (line) {
    long_ = std::move(line);
  } else if (long_.heldAlone() && long_.capacity() <= ReusedCapacity && !long_.holds(text)) {
    long_.clear();
    long_.append(text.data(), text.size());
    text = long_.view();
  } else {
    long_ = SharedBytes(text);
    text = long_.view();
  }
  longStart_ = text.data();
  size_ = text.size();
}

}  // namespace tavrik
