// The texture cache's lockstep hooks: what a host that steps frames at a
// fixed rate needs so the frame of every completion does not depend on how
// fast the decoding thread runs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "resources/FileUtils.h"
#include "resources/TextureCache.h"
#include "testing/HeadlessDriver.h"

namespace {

// Requests pictures that a background thread decodes, and checks the frame on which their
// callbacks run. Each request adds its path to arrived, waitForDecodes blocks until the decoding
// is done, and a later driver step delivers the results. Holding completions keeps finished
// pictures back over any steps in between.
const char* const kPictures[] = {"img/UI/bg.png", "img/UI/point.png", "img/UI/point_s.png", "img/UI/bg_spiral.png"};

class TextureLockstep : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the search path is set, or it would throw the path away.
    ge::FileUtils::resetForTests();
    ge::FileUtils::getInstance()->setSearchPaths({std::string(std::getenv("GE_TEST_BINARY_DIR")) + "/assets/"});
    ge::TextureCache::resetForTests();
  }
  void TearDown() override {
    ge::TextureCache::resetForTests();
    ge::FileUtils::resetForTests();
  }
  void request(const char* path) {
    cache()->addImageAsync(path, [this, path](ge::Texture2D* texture) {
      // A failed load still calls back, with a null texture, and the suffix lets a test tell it
      // from a good one.
      arrived.push_back(std::string(path) + (texture ? "" : " (null)"));
    });
  }
  static ge::TextureCache* cache() { return ge::TextureCache::getInstance(); }

  ge::testing::HeadlessDriver driver;
  std::vector<std::string> arrived;
};

TEST_F(TextureLockstep, AfterWaitingTheNextFrameDeliversEveryRequest) {
  for (int round = 0; round < 3; ++round) {
    // Empties the cache so that the next round has to decode the same pictures again.
    cache()->removeAllTextures();
    arrived.clear();
    for (const char* path : kPictures) request(path);
    cache()->waitForDecodes();
    driver.step();
    EXPECT_EQ(arrived.size(), std::size(kPictures)) << "round " << round;
    EXPECT_EQ(cache()->getPendingCount(), 0u);
  }
}

TEST_F(TextureLockstep, HeldCompletionsWaitUntilReleased) {
  for (const char* path : kPictures) request(path);
  cache()->holdCompletions(true);
  cache()->waitForDecodes();  // all decoded, none delivered
  driver.step(3);
  EXPECT_TRUE(arrived.empty());
  // Pictures that are decoded but held still count as pending.
  EXPECT_EQ(cache()->getPendingCount(), std::size(kPictures));

  cache()->holdCompletions(false);
  EXPECT_TRUE(arrived.empty());  // never inside the call
  driver.step();
  EXPECT_EQ(arrived.size(), std::size(kPictures));
}

TEST_F(TextureLockstep, WaitingWithNothingAskedReturnsAtOnce) {
  cache()->waitForDecodes();
  request("img/UI/missing-picture.png");
  cache()->waitForDecodes();
  driver.step();
  ASSERT_EQ(arrived.size(), 1u);
  EXPECT_EQ(arrived[0], "img/UI/missing-picture.png (null)");
  cache()->waitForDecodes();
}

TEST_F(TextureLockstep, AResetReleasesTheHold) {
  cache()->holdCompletions(true);
  // Were the hold to outlive the reset, the step below would deliver nothing and arrived would
  // stay empty.
  ge::TextureCache::resetForTests();
  request(kPictures[0]);
  cache()->waitForDecodes();
  driver.step();
  EXPECT_EQ(arrived.size(), 1u);
}

}  // namespace
