// The preload screen read from its real layout: nine pictures asked for in
// order, the percentage after each, the catalogue first touched by the ninth,
// every gun picture queued, then the category menu in its place.

#include "Preload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChooseGunType.h"
#include "ConfigData.h"
#include "DataGunInfo.h"
#include "DataGunType.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "jni/support/LogCapture.h"
#include "jni/support/TestJvm.h"
#include "layout/LayoutCache.h"
#include "resources/FileUtils.h"
#include "resources/ResourcesTestSupport.h"
#include "resources/SpriteFrameCache.h"
#include "resources/TextureCache.h"
#include "resources/UserDefault.h"
#include "testing/HeadlessDriver.h"

namespace {

// The order matters, as the reads are compared with this list position by position.
const std::vector<std::string> kStartupPictures = {
    "img/bullet/bullet.png", "img/bullet_anim/bullet_anim.png", "img/fire/fire.png",
    "img/more/more.png",     "img/UI/UI.png",                   "img/UI/bg_spiral.png",
    "img/UI/bg.png",         "img/UI/point_s.png",              "img/UI/point.png",
};
// Entry n is 100 * n / 9 rounded to the nearest whole number: 5 of 9 is 55.6 and shows 56, while 4
// of 9 is 44.4 and shows 44.
const std::vector<std::string> kPercentages = {
    "Loading...11%", "Loading...22%", "Loading...33%", "Loading...44%", "Loading...56%",
    "Loading...67%", "Loading...78%", "Loading...89%", "Loading...100%",
};
// Serves both as the name the reader is asked for and as the relative path of the replacement
// catalogues written by the last test.
constexpr const char* kCatalogue = "data/config.plist";

std::string assetRoot() {
  const char* dir = std::getenv("GE_TEST_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/assets/";
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Every read the file reader is asked for, by the name asked; `onRead` sees each.
class ReadRecorder : public ge::FileReadHook {
 public:
  bool readBytes(const std::string& requested, const std::string&, ge::Data&) override { return record(requested); }
  bool readPlist(const std::string& requested, const std::string&, ge::Data&) override { return record(requested); }
  // Keeps order and repeats, so a picture asked for twice would break the comparison with an
  // expected list.
  std::vector<std::string> withPrefix(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& name : names) {
      if (startsWith(name, prefix)) out.push_back(name);
    }
    return out;
  }
  bool saw(const std::string& name) const { return std::find(names.begin(), names.end(), name) != names.end(); }
  std::function<void(const std::string&)> onRead;
  std::vector<std::string> names;

 private:
  bool record(const std::string& name) {
    // The texture cache reads on the main thread; only the decoding is on its worker.
    names.push_back(name);
    // Runs after the name is stored and in the middle of the read, so a test can look at the
    // screen as it is at that moment.
    if (onRead) onRead(name);
    // False means the hook supplies nothing itself and the real file is still read.
    return false;
  }
};

class PreloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ge::testjvm::start(GE_TEST_JAVA_CLASSPATH);
    driver = std::make_unique<ge::testing::HeadlessDriver>();
    ge::FileUtils::resetForTests();
    // The temporary folder comes before the assets, so a catalogue written there is found instead
    // of the real one.
    ge::FileUtils::getInstance()->setSearchPaths({folder.path(), assetRoot()});
    ge::FileUtils::getInstance()->setWritablePath(folder.path());
    ge::FileUtils::getInstance()->setReadHook(&reads);
    ge::UserDefault::resetForTests();
    ConfigData::resetForTests();
    ge::Director::getInstance()->setSceneChangeObserver([this](ge::SceneChange change, ge::Scene* top, size_t depth) {
      // The frame is noted for a replacement alone, so starting the first scene does not count;
      // the depth is noted for whichever change came last.
      if (change == ge::SceneChange::Replace) replacedAtFrame = frame;
      replacedDepth = depth;
      (void)top;
    });
  }
  void TearDown() override {
    // The callback refers to local variables of a test body that has already ended, so it is
    // removed before teardown can cause another read.
    reads.onRead = nullptr;
    ge::AutoreleasePool::current().clear();
    driver.reset();
    ge::AutoreleasePool::current().clear();
    ConfigData::resetForTests();
    ge::UserDefault::resetForTests();
    ge::SpriteFrameCache::resetForTests();
    ge::TextureCache::resetForTests();
    ge::LayoutCache::getInstance().clear();
    ge::FileUtils::resetForTests();
  }

  // Gives the running scene's first child if it is a T. Null covers no scene, an empty scene and a
  // different layer, which lets the frame loop poll for the menu from the start.
  template <class T>
  static T* topLayer() {
    ge::Scene* scene = ge::Director::getInstance()->getRunningScene();
    if (scene == nullptr || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(scene->getChildren().front());
  }

  // Runs the preload screen as the first scene and steps frames until the
  // menu has taken its place. The pictures are decoded on the texture cache's
  // worker in real time, so frames are paced, for at most twenty seconds.
  void runUntilTheMenu() {
    ge::Director::getInstance()->runWithScene(Preload::createScene());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The counter moves after the step, so the scene observer and the log capture see the same
    // number during one frame. At the deadline the loop just ends, and the tests then check for
    // the menu themselves.
    for (frame = 1; topLayer<ChooseGunType>() == nullptr && std::chrono::steady_clock::now() < deadline; ++frame) {
      driver->step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::vector<std::string> loadingLines() {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
      if (startsWith(line, "Loading...")) out.push_back(line);
    }
    return out;
  }

  std::vector<std::string> lines;
  int frame = 0;
  // Stays -1 until a scene has been replaced.
  int replacedAtFrame = -1;
  size_t replacedDepth = 0;
  int lastPercentFrame = -1;
  // The capture writes to members declared above it. They are built before it and destroyed after
  // it, so a line logged during construction or destruction still has somewhere to go.
  ge::testjvm::LogCapture log{[this](const std::string& line) {
    lines.push_back(line);
    if (startsWith(line, "Loading...")) lastPercentFrame = frame;
  }};
  ge::AutoreleasePool pool;
  ge::restest::TempDir folder;
  ReadRecorder reads;
  std::unique_ptr<ge::testing::HeadlessDriver> driver;
};

TEST_F(PreloadTest, EachFinishedPictureShowsAndLogsThePercentage) {
  // The screen is made without a scene: creating it already asks for the nine pictures, and none
  // has been counted as loaded.
  ge::RefPtr<Preload> screen(Preload::createNode());
  ASSERT_NE(screen.get(), nullptr);
  ASSERT_NE(screen->getPercentLabel(), nullptr);
  ASSERT_EQ(screen->getRequestedCount(), 9);
  ASSERT_EQ(screen->getLoadedCount(), 0);
  // No frame is stepped, so only these calls arrive; none brings a texture.
  for (size_t done = 0; done < kPercentages.size(); ++done) {
    SCOPED_TRACE(done + 1);
    lines.clear();
    // A null texture counts as a finished picture too, so a picture that fails to load does not
    // hold up the percentage.
    screen->loadingCallBack(nullptr);
    EXPECT_EQ(screen->getLoadedCount(), static_cast<int>(done + 1));
    EXPECT_EQ(loadingLines(), std::vector<std::string>{kPercentages[done]});
    EXPECT_EQ(screen->getPercentLabel()->getString(), kPercentages[done]);
    // False is expected for calls 1 to 8 and true for the ninth.
    EXPECT_EQ(reads.saw(kCatalogue), done + 1 == kPercentages.size()) << "the catalogue waits for the ninth";
  }
}

TEST_F(PreloadTest, TheNinePicturesAreAskedForInOrderAndTheMenuReplacesTheScreen) {
  std::string labelAtCatalogue;
  size_t percentagesAtCatalogue = 0;
  // Takes a snapshot at the moment the catalogue is read: how many percentages have been logged
  // and what the label says while the preload screen is still on top.
  reads.onRead = [&](const std::string& name) {
    if (name != kCatalogue) return;
    percentagesAtCatalogue = loadingLines().size();
    if (Preload* screen = topLayer<Preload>()) labelAtCatalogue = screen->getPercentLabel()->getString();
  };
  runUntilTheMenu();
  ASSERT_NE(topLayer<ChooseGunType>(), nullptr) << "the menu came in time";

  const std::vector<std::string> pictures = reads.withPrefix("img/");
  // Gun pictures follow the first nine under the same prefix, so there may be more reads than
  // nine, but fewer would make the range below invalid.
  ASSERT_GE(pictures.size(), kStartupPictures.size());
  EXPECT_EQ(std::vector<std::string>(pictures.begin(), pictures.begin() + 9), kStartupPictures);
  EXPECT_EQ(loadingLines(), kPercentages);
  EXPECT_EQ(percentagesAtCatalogue, 9u) << "the catalogue is read at the ninth picture, not before";
  EXPECT_EQ(labelAtCatalogue, "Loading...100%");
  EXPECT_EQ(replacedAtFrame, lastPercentFrame) << "the menu replaces the screen in the frame of the ninth picture";
  // The menu takes the screen's place in the stack and does not lie on top of it.
  EXPECT_EQ(replacedDepth, 1u);
  // The destructor's line shows that nothing kept the replaced screen alive.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "~Preload"), lines.end());
}

TEST_F(PreloadTest, EveryGunPictureOfTheCatalogueIsQueuedInCatalogueOrder) {
  runUntilTheMenu();
  ASSERT_NE(topLayer<ChooseGunType>(), nullptr);
  std::vector<std::string> expected;
  // The expected names come from the catalogue that was loaded: gun "02" of type "01" gives
  // "img/gun/01/gun_01_02.png".
  for (DataGunType* type : ConfigData::getInstance()->getAllTypes()) {
    for (DataGunInfo* gun : type->getGuns()) {
      expected.push_back("img/gun/" + type->getType() + "/gun_" + type->getType() + "_" + gun->getIndex() + ".png");
    }
  }
  // Makes sure there are enough guns for the order to mean something; two empty lists would be
  // equal as well.
  ASSERT_GT(expected.size(), 8u);
  EXPECT_EQ(reads.withPrefix("img/gun/"), expected);
  // Asked for with no handler of the screen's: they go on loading after it has gone.
  EXPECT_EQ(loadingLines().size(), 9u);
}

TEST_F(PreloadTest, ACatalogueWithoutGunsStillMovesOnToTheMenu) {
  // Covers both ways to have no guns: a catalogue with no entries, and two categories whose gun
  // lists are empty.
  const std::vector<std::pair<const char*, ge::ValueVector>> catalogues = {
      {"no categories", {}},
      {"categories without guns",
       {ge::Value(ge::ValueMap{{"type", ge::Value("01")}, {"name", ge::Value("Pistols")}, {"guns", ge::Value(ge::ValueVector{})}}),
        ge::Value(ge::ValueMap{{"type", ge::Value("02")}, {"name", ge::Value("Revolvers")}, {"guns", ge::Value(ge::ValueVector{})}})}},
  };
  for (const auto& [name, catalogue] : catalogues) {
    SCOPED_TRACE(name);
    std::filesystem::create_directories(folder.file("data"));
    ASSERT_TRUE(ge::FileUtils::getInstance()->writeValueVectorToFile(catalogue, folder.file(kCatalogue)));
    // The catalogue and the textures are cached, so both are reset to make this round read the new
    // file and ask for the nine pictures again. The director is reset so that a first scene can be
    // run once more.
    ConfigData::resetForTests();
    ge::TextureCache::resetForTests();
    ge::Director::getInstance()->reset();
    // Reads and log lines of the round before must not count towards this one.
    reads.names.clear();
    lines.clear();

    runUntilTheMenu();
    EXPECT_NE(topLayer<ChooseGunType>(), nullptr);
    EXPECT_TRUE(reads.saw(kCatalogue));
    // With no gun pictures to queue, the ninth startup picture alone must still lead on to the
    // menu.
    EXPECT_TRUE(reads.withPrefix("img/gun/").empty());
    EXPECT_EQ(loadingLines(), kPercentages);
  }
}

}  // namespace
