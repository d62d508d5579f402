// A line source in memory that hands its bytes over in pieces, as a pipe may.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "base/errors/errors.h"
#include "base/files/line_decoder.h"

namespace tavrik::testing {

class PieceSource : public LineSource {
 public:
  /// No read gives more than pieceSize bytes; 0 lets a read fill the block.
  explicit PieceSource(std::string bytes, std::size_t pieceSize = 0)
      : bytes_(std::move(bytes)), pieceSize_(pieceSize) {}

  std::size_t read(char* into, std::size_t size) override {
    std::size_t count = std::min(bytes_.size() - taken_, pieceSize_ == 0 ? size : std::min(size, pieceSize_));
    std::memcpy(into, bytes_.data() + taken_, count);
    taken_ += count;
    ++reads;
    return count;
  }
  [[noreturn]] void lineTooLong() override {
    fail(ErrorCode::OutOfStringSpace, {Subject::Log, Action::Read});
  }
  /// Adds bytes that later reads find, as a file that grows.
  void append(std::string_view more) { bytes_ += more; }

  std::size_t reads = 0;

 private:
  std::string bytes_;
  std::size_t pieceSize_;
  std::size_t taken_ = 0;
};

}  // namespace tavrik::testing
