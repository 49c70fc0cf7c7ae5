/*
 * Checks who owns the bytes behind a Data: malloc'ed buffers taken over and handed back, separate
 * copies, moves, and copies from its own bytes or from nothing.
 */
#include "resources/Data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace ge {
namespace {

// The result has no terminating zero, so its length has to travel with it, and whoever ends up
// owning it must release it with free.
uint8_t* mallocCopy(const char* text) {
  size_t n = std::strlen(text);
  auto* p = static_cast<uint8_t*>(std::malloc(n));
  std::memcpy(p, text, n);
  return p;
}

TEST(Data, FastSetTakesOverAndTakeBufferHandsBack) {
  Data d;
  EXPECT_TRUE(d.isNull());
  uint8_t* bytes = mallocCopy("abc");
  d.fastSet(bytes, 3);
  EXPECT_EQ(d.getBytes(), bytes);
  EXPECT_EQ(d.getSize(), 3u);

  d.fastSet(mallocCopy("wxyz"), 4);  // frees the first buffer (ASan would see a leak)
  size_t size = 0;
  uint8_t* taken = d.takeBuffer(&size);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(std::memcmp(taken, "wxyz", 4), 0);
  EXPECT_TRUE(d.isNull());
  EXPECT_EQ(d.getSize(), 0u);
  std::free(taken);
}

TEST(Data, CopiesOwnTheirBytes) {
  Data a;
  a.copy(reinterpret_cast<const uint8_t*>("hello"), 5);
  Data b = a;
  EXPECT_NE(a.getBytes(), b.getBytes());
  EXPECT_EQ(a, b);
  a.clear();
  EXPECT_TRUE(a.isNull());
  EXPECT_EQ(std::memcmp(b.getBytes(), "hello", 5), 0);

  Data c = std::move(b);
  EXPECT_TRUE(b.isNull());  // NOLINT(bugprone-use-after-move): moved-from is empty by contract
  EXPECT_EQ(c.getSize(), 5u);
}

TEST(Data, CopyFromItsOwnBytesIsSafe) {
  Data d;
  d.copy(reinterpret_cast<const uint8_t*>("abcdef"), 6);
  // The source lies inside the buffer being replaced, so the old bytes must outlive the read: 3
  // bytes from offset 2 of "abcdef" are "cde".
  d.copy(d.getBytes() + 2, 3);
  ASSERT_EQ(d.getSize(), 3u);
  EXPECT_EQ(std::memcmp(d.getBytes(), "cde", 3), 0);
}

TEST(Data, CopyingNothingEmpties) {
  Data d;
  d.copy(reinterpret_cast<const uint8_t*>("x"), 1);
  d.copy(nullptr, 0);
  EXPECT_TRUE(d.isNull());
}

}  // namespace
}  // namespace ge
