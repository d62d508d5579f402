#include "base/bytes/output_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

// Bytes sent before their block was full (a console written out before a
// wait): the later blocks end where the output's blocks end, every piece
// lying in the buffer as it lies in the file's pages, and no byte is lost.
TEST(OutputBuffer, AfterAnEarlySendBlocksEndWhereTheOutputsBlocksEnd) {
  OutputBuffer buffer;
  std::string output;
  std::vector<std::size_t> sizes;
  auto send = [&](std::string_view bytes) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes.data()) % 4096, output.size() % 4096);
    output += bytes;
    sizes.push_back(bytes.size());
  };
  std::string expected;
  auto add = [&](std::size_t count, char c) {
    const std::string bytes(count, c);
    buffer.append(bytes, send);
    expected += bytes;
  };
  add(76, 'a');
  send(buffer.view());
  buffer.dropSent();
  for (int i = 0; i < 300; ++i) add(1000, 'b');
  add(100, 'c');
  char* end = buffer.end();
  std::memcpy(end, "dd", 2);
  buffer.commit(2);
  expected += "dd";
  buffer.sendFullBlock(send);
  send(buffer.view());
  buffer.dropSent();
  EXPECT_EQ(output, expected);
  const std::size_t block = OutputBuffer::Block;
  const std::size_t rest = 76 + 300'000 + 100 + 2 - 4 * block;
  EXPECT_EQ(sizes, (std::vector<std::size_t>{76, block - 76, block, block, block, rest}));
}

}  // namespace
}  // namespace tavrik
