#include "base/bytes/shared_bytes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

namespace tavrik {
namespace {

/// Growth beyond what is needed: a quarter, so that short buffers grow in few
/// steps, but never more than this, so that a long one has little room unused.
constexpr std::size_t MostSpareRoom = std::size_t{1} << 20;
constexpr std::size_t LeastSpareRoom = 64;

}  // namespace

SharedBytes::SharedBytes(std::string_view bytes) {
  resize(bytes.size());
  block_->size = bytes.size();
  if (!bytes.empty()) std::memcpy(this->bytes(), bytes.data(), bytes.size());
}

SharedBytes::~SharedBytes() {
  if (block_ != nullptr && --block_->holders == 0) std::free(block_);
}

bool SharedBytes::holds(std::string_view text) const {
  const std::less<const char*> before;
  const char* start = data();
  return block_ != nullptr && !before(text.data(), start) &&
         !before(start + size(), text.data() + text.size());
}

void SharedBytes::clear() {
  if (block_ != nullptr) block_->size = 0;
}

void SharedBytes::append(const char* more, std::size_t count) {
  if (count == 0) return;
  const std::size_t needed = size() + count;
  if (needed > capacity()) resize(needed + std::clamp(needed / 4, LeastSpareRoom, MostSpareRoom));
  std::memcpy(bytes() + block_->size, more, count);
  block_->size = needed;
}

void SharedBytes::fit() {
  if (block_ != nullptr && block_->capacity > block_->size) resize(block_->size);
}

void SharedBytes::resize(std::size_t capacity) {
  // realloc, not new and a copy: the heap can move a large block's pages instead of its bytes.
  void* grown = std::realloc(block_, sizeof(Block) + capacity);
  if (grown == nullptr) throw std::bad_alloc();
  const bool fresh = block_ == nullptr;
  block_ = static_cast<Block*>(grown);
  if (fresh) *block_ = {1, 0, 0};
  block_->capacity = capacity;
}

}  // namespace tavrik
