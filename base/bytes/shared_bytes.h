// SharedBytes: bytes on the heap that several holders share without a copy.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace tavrik {

/// A counted hold on a heap buffer of bytes. Copies share the buffer; while
/// it has more than one holder nobody changes it, so each view of it stays
/// valid as long as its holder. The buffer grows in place where the heap can
/// move its pages, so that a long line is never held twice while it grows.
class SharedBytes {
 public:
  SharedBytes() = default;
  /// A buffer of its own holding a copy of bytes, with no room to spare.
  explicit SharedBytes(std::string_view bytes);
  SharedBytes(const SharedBytes& other) noexcept : block_(other.block_) {
    if (block_ != nullptr) ++block_->holders;
  }
  SharedBytes(SharedBytes&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  SharedBytes& operator=(SharedBytes other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~SharedBytes();

  explicit operator bool() const { return block_ != nullptr; }
  const char* data() const { return block_ != nullptr ? bytes() : nullptr; }
  std::size_t size() const { return block_ != nullptr ? block_->size : 0; }
  std::size_t capacity() const { return block_ != nullptr ? block_->capacity : 0; }
  std::string_view view() const { return {data(), size()}; }
  /// True when no other holder shares the buffer: only then may it change.
  bool heldAlone() const { return block_ == nullptr || block_->holders == 1; }
  /// True when text lies within the bytes.
  bool holds(std::string_view text) const;

  // Changes for a holder that holds the buffer alone.
  void clear();
  /// Adds count bytes; throws std::bad_alloc when the heap has no room.
  void append(const char* more, std::size_t count);
  /// Gives back the room beyond the bytes.
  void fit();

 private:
  struct Block {
    std::size_t holders;
    std::size_t size;
    std::size_t capacity;
  };
  char* bytes() const { return reinterpret_cast<char*>(block_ + 1); }
  void resize(std::size_t capacity);

  Block* block_ = nullptr;
};

}  // namespace tavrik
