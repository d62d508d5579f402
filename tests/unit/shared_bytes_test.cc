/*
 * Checks a shared byte buffer through its pointers, sizes and views: a copy keeps the same block
 * alive, appending preserves earlier bytes, and membership goes by address, not by equal content.
 */
#include "base/bytes/shared_bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavrik {
namespace {

TEST(SharedBytes, CopiesShareTheBytesAndOutliveTheFirstHolder) {
  auto first = std::make_unique<SharedBytes>(std::string_view("JOHN DOE"));
  const SharedBytes copy = *first;
  EXPECT_EQ(copy.data(), first->data());
  EXPECT_FALSE(copy.heldAlone());
  first.reset();
  EXPECT_TRUE(copy.heldAlone());
  EXPECT_EQ(copy.view(), "JOHN DOE");
}

TEST(SharedBytes, GrowsKeepingEveryByteAndFitsWithoutLosingOne) {
  SharedBytes bytes;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    // Lengths cycle through 0 to 96, so empty appends occur too: i = 97 gives length 0 again, and
    // i = 98 one 'U' (98 % 26 = 20).
    const std::string piece(static_cast<std::size_t>(i % 97), static_cast<char>('A' + i % 26));
    bytes.append(piece.data(), piece.size());
    expected += piece;
  }
  EXPECT_EQ(bytes.view(), expected);
  EXPECT_LE(bytes.capacity() - bytes.size(), std::size_t{1} << 20) << "little room unused";
  bytes.fit();
  EXPECT_EQ(bytes.capacity(), bytes.size());
  EXPECT_EQ(bytes.view(), expected);
}

TEST(SharedBytes, HoldsOnlyTextsWithinItsBytes) {
  const std::string other = "JOHN DOE";
  const SharedBytes bytes{std::string_view(other)};
  const std::string_view all = bytes.view();
  EXPECT_TRUE(bytes.holds(all));
  EXPECT_TRUE(bytes.holds(all.substr(2, 3)));
  EXPECT_FALSE(bytes.holds(other));
  // Starts at offset 4 of 8 bytes and spans 5, so it ends at 9, one beyond the block.
  EXPECT_FALSE(bytes.holds({all.data() + 4, 5})) << "reaches past the end";
  EXPECT_FALSE(SharedBytes().holds(other));
}

}  // namespace
}  // namespace tavrik
