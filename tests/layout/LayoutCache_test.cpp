// The document cache: keyed by content, so changed files and files of the
// same name elsewhere are read afresh while repeated reads skip the parse;
// a kept layout's file is read again only when its name may read as
// something else.

#include "layout/LayoutCache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "LayoutTestSupport.h"
#include "layout/LayoutReader.h"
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

// Counts the whole-file reads of each name and lets the engine answer them.
class ReadCounter : public FileReadHook {
 public:
  bool readBytes(const std::string& requested, const std::string&, Data&) override {
    ++reads[requested];
    return false;
  }
  bool readPlist(const std::string&, const std::string&, Data&) override { return false; }
  std::map<std::string, int> reads;
};

// A kept layout's file is read once while the file reader stays as it is,
// and again after anything that may change what its name reads as.
TEST_F(LayoutCacheReadTest, AKeptFileIsReadAgainOnlyWhenItsNameMayReadAsSomethingElse) {
  struct Case {
    const char* between;
    std::function<void(const std::string& dir)> change;
    int reads;
  };
  const Case cases[] = {
      {"nothing", [](const std::string&) {}, 1},
      {"other search paths", [](const std::string& dir) { FileUtils::getInstance()->setSearchPaths({dir, "/"}); }, 2},
  };
  FileUtils::getInstance()->writeStringToFile(nodeDoc(7), tempDir + "/kept.json");
  LayoutReader kept(testLibrary());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    ReadCounter counter;
    FileUtils::getInstance()->setReadHook(&counter);
    ASSERT_NE(kept.readKeptNodeGraphFromFile("kept.json"), nullptr);
    c.change(tempDir);
    Node* again = kept.readKeptNodeGraphFromFile("kept.json");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getTag(), 7);
    EXPECT_EQ(counter.reads["kept.json"], c.reads);
    ASSERT_NE(read("kept.json"), nullptr);
    EXPECT_EQ(counter.reads["kept.json"], c.reads + 1) << "a plain read reads the file whatever is kept";
    FileUtils::getInstance()->setReadHook(nullptr);
  }
  EXPECT_EQ(LayoutCache::getInstance().size(), 1u) << "the same bytes read again share one document";
}

TEST_F(LayoutCacheReadTest, AKeptFileThatCannotBeReadIsLookedForAgain) {
  LayoutReader kept(testLibrary());
  EXPECT_EQ(kept.readKeptNodeGraphFromFile("late.json"), nullptr);
  std::ofstream(tempDir + "/late.json") << nodeDoc(3);
  Node* late = kept.readKeptNodeGraphFromFile("late.json");
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->getTag(), 3);
}

}  // namespace
}  // namespace layout_test
