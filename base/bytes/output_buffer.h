// OutputBuffer: bytes on their way to a descriptor, gathered in one
// page-aligned buffer and sent in whole blocks, so that the offsets of a file
// stay page-aligned. After bytes were sent before their block was full, the
// next block ends where a block of the file ends, its bytes lying in the
// buffer as they will in the file's pages. A piece of a block or more goes
// out straight from where it lies, so that a huge field is never copied.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "base/bytes/byte_words.h"

namespace tavrik {

/// Copies the bytes, at most Max of them, to out and gives the end of the
/// copy. Up to 32 bytes take two loads that may overlap instead of a call;
/// a smaller Max drops the branches for longer copies. Always inlined: a
/// call would cost more than the copy.
template <std::size_t Max = SIZE_MAX>
[[gnu::always_inline]] inline char* putBytes(char* out, std::string_view bytes) {
  const char* from = bytes.data();
  const std::size_t size = bytes.size();
  if (Max >= 8 && size >= 8 && size <= 16) {
    copyTwoWords<std::uint64_t>(out, from, size);
  } else if (Max >= 4 && size >= 4 && size < 8) {
    copyTwoWords<std::uint32_t>(out, from, size);
  } else if (size >= 2 && size < 4) {
    copyTwoWords<std::uint16_t>(out, from, size);
  } else if (size == 1) {
    *out = *from;
  } else if (Max > 16 && size > 16 && size <= 32) {
    copyTwoWords<std::array<char, 16>>(out, from, size);
  } else if (Max > 32 && size > 32) {
    std::memcpy(out, from, size);
  }
  return out + size;
}

class OutputBuffer {
 public:
  /// The size of every write but the last.
  static constexpr std::size_t Block = 64 * 1024;
  /// Bytes that may be put in place at the end of the buffer, whatever its fill.
  static constexpr std::size_t Room = 4 * 1024;

  OutputBuffer()
      : data_(static_cast<char*>(::operator new(Capacity, PageAlignment))),
        begin_(data_.get()),
        end_(data_.get()),
        blockEnd_(data_.get() + Block) {}

  std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }
  bool empty() const { return end_ == begin_; }
  /// True when the bytes reach the end of their block.
  bool full() const { return end_ >= blockEnd_; }
  std::string_view view() const { return {begin_, size()}; }
  /// Forgets the bytes, for a new output.
  void clear() { begin_ = end_ = data_.get(); }
  /// Forgets the bytes, which went out before their block was full: the
  /// output goes on where they end.
  void dropSent() { begin_ = end_ = data_.get() + (end_ - data_.get()) % Block; }

  /// Where up to Room bytes can be put; commit them after.
  char* end() { return end_; }
  void commit(std::size_t count) { end_ += count; }
  /// Commits the bytes put from end() up to end.
  void commitUpTo(char* end) { end_ = end; }

  /// Adds bytes; send(view) writes whole blocks out as they fill, and a long
  /// piece straight from its place.
  template <class Send>
  void append(std::string_view bytes, Send&& send) {
    sendFullBlock(send);
    while (!bytes.empty()) {
      if (begin_ == data_.get() && empty() && bytes.size() >= Block) {
        std::size_t whole = bytes.size() - bytes.size() % Block;
        send(bytes.substr(0, whole));
        bytes.remove_prefix(whole);
        continue;
      }
      std::size_t count = std::min(bytes.size(), static_cast<std::size_t>(blockEnd_ - end_));
      std::memcpy(end_, bytes.data(), count);
      end_ += count;
      bytes.remove_prefix(count);
      sendFullBlock(send);
    }
  }

  /// Sends the first block once it is full; what lies beyond it moves to the front.
  template <class Send>
  void sendFullBlock(Send&& send) {
    if (!full()) return;
    send(std::string_view(begin_, static_cast<std::size_t>(blockEnd_ - begin_)));
    // At most Room bytes lie past the block; saying so spares the compiler a
    // path that it cannot rule out and on which the size would wrap.
    const auto beyond = std::min(static_cast<std::size_t>(end_ - blockEnd_), Room);
    std::memmove(data_.get(), blockEnd_, beyond);
    begin_ = data_.get();
    end_ = begin_ + beyond;
  }

 private:
  static constexpr std::align_val_t PageAlignment{4096};
  static constexpr std::size_t Capacity = Block + Room;
  struct FreeAligned {
    void operator()(char* p) const { ::operator delete(p, PageAlignment); }
  };
  std::unique_ptr<char[], FreeAligned> data_;
  char* begin_;  // where the bytes begin: the output's place in its block
  char* end_;
  char* const blockEnd_;
};

}  // namespace tavrik
