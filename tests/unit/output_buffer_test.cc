#include "base/output_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrik {
namespace {

// Every length around the short copies' bounds: the copy is whole, and the
// bytes after it stay as they were.
TEST(PutBytes, CopiesEveryLengthWholeAndNothingBeyond) {
  std::string source;
  for (int i = 0; i < 40; ++i) source += static_cast<char>('A' + i);
  for (std::size_t size = 0; size <= source.size(); ++size) {
    std::string out(48, '.');
    char* end = putBytes(out.data(), std::string_view(source).substr(0, size));
    EXPECT_EQ(static_cast<std::size_t>(end - out.data()), size);
    EXPECT_EQ(out, source.substr(0, size) + std::string(48 - size, '.')) << size;
  }
}

}  // namespace
}  // namespace tavrik
