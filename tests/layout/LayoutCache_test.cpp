// The document cache: keyed by content, so changed files and files of the
// same name elsewhere are read afresh while repeated reads skip the parse.

#include "layout/LayoutCache.h"

#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "resources/FileUtils.h"

namespace layout_test {
namespace {

using namespace ge;

std::string nodeDoc(int tag) {
  return R"({"version": 1, "root": {"class": "Node", "properties": {"tag": )" + std::to_string(tag) + "}}}";
}

TEST(LayoutCacheTest, SameBytesShareOneDocumentOtherBytesDoNot) {
  LayoutCache& cache = LayoutCache::getInstance();
  cache.clear();
  auto first = cache.getDocument(nodeDoc(1), "a.json");
  auto again = cache.getDocument(std::string(nodeDoc(1)), "b.json");
  auto other = cache.getDocument(nodeDoc(2), "a.json");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  EXPECT_EQ(cache.size(), 2u);
  cache.clear();
}

TEST(LayoutCacheTest, BadBytesAreNotRemembered) {
  LayoutCache& cache = LayoutCache::getInstance();
  cache.clear();
  LogSink previous = setLogSink([](LogPriority, std::string_view, std::string_view) {});
  EXPECT_EQ(cache.getDocument("{", "bad.json"), nullptr);
  setLogSink(std::move(previous));
  EXPECT_EQ(cache.size(), 0u);
}

TEST(LayoutCacheTest, FullCacheDropsTheLeastRecentlyUsed) {
  LayoutCache& cache = LayoutCache::getInstance();
  cache.clear();
  cache.setCapacity(2);
  auto one = cache.getDocument(nodeDoc(1), "1");
  auto two = cache.getDocument(nodeDoc(2), "2");
  EXPECT_EQ(cache.getDocument(nodeDoc(1), "1"), one);  // 1 is now the most recent
  auto three = cache.getDocument(nodeDoc(3), "3");     // evicts 2
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.getDocument(nodeDoc(1), "1"), one);
  EXPECT_NE(cache.getDocument(nodeDoc(2), "2"), two);  // compiled anew
  EXPECT_NE(two, nullptr);                             // a document in use outlives its entry
  cache.setCapacity(LayoutCache::kDefaultCapacity);
  cache.clear();
}

using LayoutCacheReadTest = LayoutTest;

TEST_F(LayoutCacheReadTest, FileChangedOnDiskIsReadAfresh) {
  const std::string path = tempDir + "/changing.json";
  FileUtils::getInstance()->writeStringToFile(nodeDoc(1), path);
  Node* before = read("changing.json");
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->getTag(), 1);
  FileUtils::getInstance()->writeStringToFile(nodeDoc(2), path);
  Node* after = read("changing.json");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->getTag(), 2);
  EXPECT_EQ(LayoutCache::getInstance().size(), 2u);
  Node* again = read("changing.json");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, after);  // a new tree from the cached document
  EXPECT_EQ(again->getTag(), 2);
  EXPECT_EQ(LayoutCache::getInstance().size(), 2u);
}

}  // namespace
}  // namespace layout_test
