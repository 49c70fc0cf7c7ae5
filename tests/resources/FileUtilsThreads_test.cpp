// Texture loading reads files from worker threads while the main thread may
// change search paths: the path state must hold up (run under ThreadSanitizer).

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ResourcesTestSupport.h"
#include "resources/FileUtils.h"

namespace ge {
namespace {

TEST(FileUtilsThreads, ReadsFromWorkersWhileSearchPathsChange) {
  FileUtils::resetForTests();
  restest::TempDir a, b;
  a.write("img/x.png", "A");
  b.write("img/x.png", "B");
  FileUtils& files = *FileUtils::getInstance();
  files.setSearchPaths({a.path()});

  std::atomic<bool> stop = false;
  std::atomic<int> bad = 0;
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    workers.emplace_back([&] {
      while (!stop) {
        std::string text = files.getStringFromFile("img/x.png");
        if (text != "A" && text != "B") ++bad;
        if (!files.isFileExist("img/x.png")) ++bad;
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    files.setSearchPaths({i % 2 ? a.path() : b.path()});
    files.addSearchPath(a.path());
  }
  stop = true;
  for (auto& t : workers) t.join();
  EXPECT_EQ(bad, 0);
  FileUtils::resetForTests();
}

}  // namespace
}  // namespace ge
