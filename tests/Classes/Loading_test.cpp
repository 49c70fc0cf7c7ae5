// The unlock display read from its real layout: the mask bar it builds, what
// each change of the unlock points shows, the completion (sound, timeline,
// button) and the go-to-gun switch to the unlocked gun's range.

#include "Loading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataManager.h"
#include "Gun.h"
#include "RangePartsFixture.h"
#include "layout/LayoutReader.h"
#include "widgets/ControlButton.h"
#include "widgets/Label.h"
#include "widgets/ProgressTimer.h"
#include "widgets/Sprite.h"

namespace {

// The points are stored per category, so the locked guns of "01" share this one number.
constexpr const char* kScoreKey = "unlockScore_01";
const ge::Vec2 kButtonCentre{150, 32};  // where the layout puts "bt_go_to_gun"

// What the display shows.
struct Shown {
  // The starting values are ones a finished display does not show, such as a bar of -1.
  float bar = -1;
  std::string label;
  bool effect = false;
  bool enabled = false;
};

class LoadingTest : public rangetest::RangeTest {
 protected:
  // Builds the display as the game does, from the layout file, and puts it in the scene. Returns
  // null if the root node is not a Loading; otherwise root is set, which member, bar and shown
  // rely on.
  Loading* readDisplay() {
    ge::NodeLoaderLibrary* library = ge::NodeLoaderLibrary::newDefaultLibrary();
    // The loader must be registered before the file is read, or the reader could not turn the
    // layout's "Loading" node into a Loading.
    library->registerNodeLoader("Loading", LoadingLoader::loader());
    ge::LayoutReader reader(library);
    auto* display = dynamic_cast<Loading*>(reader.readNodeGraphFromFile("ccb/UI/LoadingLayer.ccbi"));
    if (display == nullptr) return nullptr;
    // The fixture keeps its own reference to the animation manager, so tests can ask which
    // timeline runs and stop it.
    manager.reset(reader.getAnimationManagerForNode(display));
    display->setAnimationManager(manager.get());
    show(display);
    root = display;
    return display;
  }
  // Category "01" in memory: gun 01 open, 02 and 03 locked behind `threshold`.
  DataGunInfo* lockedGun(int threshold) {
    // Index 1 is gun 02, the first locked one. Gun 03 needs 100 points more, so the two thresholds
    // cannot be confused.
    return makeCategory("01", {{"01", 8, 0}, {"02", 8, threshold}, {"03", 8, threshold + 100}})->getGuns()[1];
  }
  static void storeScore(int points) { ge::UserDefault::getInstance()->setIntegerForKey(kScoreKey, points); }
  static int storedScore() { return ge::UserDefault::getInstance()->getIntegerForKey(kScoreKey, 0); }

  // One progress call and the frames its bar animation and callback need.
  void progress(Loading* display, int delta) {
    display->setLoadingBar(delta);
    driver->step(3);
  }

  ge::Node* member(const std::string& name) const { return find(root, name); }
  // The mask is created in code and carries no member name, so it is found by its type among the
  // children of the mask layer.
  ge::ProgressTimer* bar() const {
    for (ge::Node* child : member("layer_zhezhao")->getChildren()) {
      if (auto* timer = dynamic_cast<ge::ProgressTimer*>(child)) return timer;
    }
    return nullptr;
  }
  Shown shown() const {
    return {bar()->getPercentage(), dynamic_cast<ge::Label*>(member("lb_jindu"))->getString(),
            member("sp_effect")->isVisible(), dynamic_cast<ge::ControlButton*>(member("bt_go_to_gun"))->isEnabled()};
  }
  bool unlockTimelineRunning() const { return manager->getRunningSequenceName() == "open unlock"; }

  ge::RefPtr<ge::AnimationManager> manager;
  ge::Node* root = nullptr;

 private:
  // Searches depth first, the node itself before its children, and returns null when no node has
  // the name. The placeholder check depends on that null.
  static ge::Node* find(ge::Node* node, const std::string& name) {
    if (node->getMemberName() == name) return node;
    for (ge::Node* child : node->getChildren()) {
      if (ge::Node* found = find(child, name)) return found;
    }
    return nullptr;
  }
};

TEST_F(LoadingTest, ReadingTheLayoutPutsAHalfCoveringMaskWhereThePlaceholderWas) {
  Loading* display = readDisplay();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(member("sp_loading_bar"), nullptr) << "the placeholder is gone";
  ge::ProgressTimer* mask = bar();
  ASSERT_NE(mask, nullptr);
  const ge::Size maskSize = member("layer_zhezhao")->getContentSize();
  EXPECT_EQ(mask->getPosition(), ge::Vec2(maskSize.width / 2, maskSize.height / 2));
  EXPECT_EQ(mask->getSprite()->getSpriteFrameName(), "level_zhezhao.png");
  EXPECT_EQ(mask->getType(), ge::ProgressTimer::Type::BAR);
  // A midpoint at the right edge and a change rate in x alone make the mask grow leftwards from
  // the right, so 50 percent covers the right half.
  EXPECT_EQ(mask->getMidpoint(), ge::Vec2(1.0f, 0.5f));
  EXPECT_EQ(mask->getBarChangeRate(), ge::Vec2(1.0f, 0.0f));
  EXPECT_EQ(mask->getPercentage(), 50);
  // The covered half is the right one: earning uncovers the gun from the left.
  const ge::Rect covered = mask->getShownRect();
  EXPECT_EQ(covered.origin.x, maskSize.width / 2);
  EXPECT_EQ(covered.size.width, maskSize.width / 2);
}

// The last delta is the call under test; the ones before it only bring the display into its
// starting state.
struct ProgressCase {
  const char* what;
  int threshold;  // 0: a player of an app version without locks
  int stored;
  std::vector<int> deltas;
  Shown expected;
  int storedAfter;
};

TEST_F(LoadingTest, TheBarShowsThePartStillToEarn) {
  // The bar is the share still missing and the label the share earned: 75 of 200 points give a bar
  // of 62.5 and "37.50%". Both are held between 0 and 100 percent, while the stored points are
  // not: 260 and -30 stay as they are.
  const ProgressCase cases[] = {
      {"set-up at 150 of 200", 200, 150, {0}, {25, "75.00%", false, false}, 150},
      {"nothing earned", 200, 0, {0}, {100, "0.00%", false, false}, 0},
      {"a bottle's points", 200, 50, {0, 25}, {62.5f, "37.50%", false, false}, 75},
      {"the last point", 200, 199, {0, 1}, {0, "100%", true, true}, 200},
      {"points above the threshold", 200, 260, {0}, {0, "100%", true, true}, 260},
      {"the bomb on a complete bar", 200, 200, {0, -50}, {25, "75.00%", false, false}, 150},
      {"points below zero", 200, -30, {0}, {100, "0.00%", false, false}, -30},
      {"no threshold and no points", 0, 0, {0}, {100, "0.00%", false, false}, 0},
      {"no threshold and one shot", 0, 0, {0, 1}, {0, "100%", true, true}, 1},
      {"no threshold and points below zero", 0, -5, {0}, {100, "0.00%", false, false}, -5},
  };
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The app version decides whether locks apply. Version 7 makes the threshold 0 even though the
    // gun below lists 200; then any points above zero complete the bar, and zero or less leave it
    // fully covered.
    ge::testjvm::setHelperAppVersion(c.threshold == 0 ? 7 : 10);
    storeScore(c.stored);
    Loading* display = readDisplay();
    ASSERT_NE(display, nullptr);
    display->setGunInfoAndLoadBullet(lockedGun(c.threshold == 0 ? 200 : c.threshold), nullptr);
    // Written as i + 1 < size so that the last delta is left for the observed call.
    for (size_t i = 0; i + 1 < c.deltas.size(); ++i) progress(display, c.deltas[i]);
    // The set-up calls may already have completed the bar, as in the bomb case, so their sounds
    // are forgotten before the observed call.
    played.clear();
    manager->stopAnimations();  // so that what runs after is this call's
    progress(display, c.deltas.back());

    const Shown now = shown();
    EXPECT_FLOAT_EQ(now.bar, c.expected.bar);
    EXPECT_EQ(now.label, c.expected.label);
    EXPECT_EQ(now.effect, c.expected.effect);
    EXPECT_EQ(now.enabled, c.expected.enabled);
    // Button, effect, timeline and sound belong together: they all come with completion, or none
    // of them does.
    EXPECT_EQ(unlockTimelineRunning(), c.expected.enabled);
    EXPECT_EQ(playedFiles(), c.expected.enabled ? std::vector<std::string>{"equip-unlock.ogg"}
                                                : std::vector<std::string>{});
    EXPECT_EQ(storedScore(), c.storedAfter);
  }
}

TEST_F(LoadingTest, TheLastPointAnimatesTheBarToCompleteAndEachFurtherShotReplaysIt) {
  storeScore(199);
  Loading* display = readDisplay();
  display->setGunInfoAndLoadBullet(lockedGun(200), nullptr);
  progress(display, 0);
  // 199 of 200 points leave one half percent covered.
  EXPECT_FLOAT_EQ(bar()->getPercentage(), 0.5f);
  EXPECT_EQ(shown().label, "99.50%");

  // Called without the helper's frames, so the display can be seen before the bar animation has
  // run.
  display->setLoadingBar(1);
  EXPECT_FLOAT_EQ(bar()->getPercentage(), 0.5f) << "the bar moves over the next frames";
  EXPECT_FALSE(shown().enabled);
  // Within these frames the bar reaches 0 and its callback completes the display; the button is
  // not enabled before that.
  driver->step(3);
  EXPECT_EQ(bar()->getPercentage(), 0);
  EXPECT_TRUE(shown().enabled);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].file, "equip-unlock.ogg");
  EXPECT_FALSE(played[0].loop);
  EXPECT_EQ(played[0].pitch, 1.0f);
  EXPECT_EQ(played[0].pan, 0.0f);
  EXPECT_EQ(played[0].gain, 1.0f);
  EXPECT_TRUE(unlockTimelineRunning());

  // The first timeline has to be over, or a running one below would not prove that it was started
  // again.
  driver->stepSeconds(1.5f);
  ASSERT_FALSE(unlockTimelineRunning()) << "the timeline has ended";
  // The shot that reached 200 played the first sound, so shots 2 and 3 bring the sounds to 2 and 3
  // and the points to 201 and 202.
  for (int shot = 2; shot <= 3; ++shot) {
    progress(display, 1);
    EXPECT_EQ(played.size(), static_cast<size_t>(shot));
    EXPECT_TRUE(unlockTimelineRunning());
    EXPECT_EQ(shown().label, "100%");
  }
  EXPECT_EQ(storedScore(), 202);
}

TEST_F(LoadingTest, WithSoundOffTheCompletionIsSilent) {
  ge::UserDefault::getInstance()->setBoolForKey("isSoundOn", false);
  storeScore(200);
  Loading* display = readDisplay();
  display->setGunInfoAndLoadBullet(lockedGun(200), nullptr);
  progress(display, 0);
  EXPECT_TRUE(shown().enabled);
  EXPECT_TRUE(unlockTimelineRunning());
  // Only the sound depends on the setting; the button and the timeline work as before.
  EXPECT_TRUE(played.empty());
}

TEST_F(LoadingTest, TheGunPictureTakesTheGivenSpritesPicture) {
  Loading* display = readDisplay();
  ge::Sprite* picture = ge::Sprite::create("img/gun/01/gun_01_02.png");
  ASSERT_NE(picture, nullptr);
  display->setSpGun(picture);
  auto* gun = dynamic_cast<ge::Sprite*>(member("sp_gun"));
  // The sprite frames are compared and not the sprites, because the display keeps its own node and
  // takes over just the picture.
  EXPECT_EQ(gun->getSpriteFrame(), picture->getSpriteFrame());
}

TEST_F(LoadingTest, TheButtonOpensTheUnlockedGunsRangeOnlyOnceTheBarIsComplete) {
  DataGunType* pistols = ConfigData::getInstance()->getTypeInfoForType(0);
  ASSERT_EQ(pistols->getType(), "01");
  DataGunInfo* next = pistols->getNextUnlockedGunInfo();
  ASSERT_EQ(next->getIndex(), "02");
  // One point short of the catalogue's own threshold, so the test holds whatever number the
  // catalogue lists.
  storeScore(next->getUnlockBulletNum() - 1);
  Loading* display = readDisplay();
  display->setGunInfoAndLoadBullet(next, nullptr);
  progress(display, 0);
  ge::Scene* range = ge::Director::getInstance()->getRunningScene();
  // Discards the events counted so far, leaving those caused by the tap for the comparison below.
  takeArguments("umengCount");

  driver->tap(windowPixels(kButtonCentre));
  driver->step(1);
  EXPECT_FALSE(DataManager::isGunUnlocked("01", "02")) << "the disabled button does nothing";
  EXPECT_EQ(ge::Director::getInstance()->getRunningScene(), range);

  progress(display, 1);
  driver->tap(windowPixels(kButtonCentre));
  // The unlock is stored during the tap itself, before any further frame, and the points start
  // again from 0.
  EXPECT_TRUE(DataManager::isGunUnlocked("01", "02"));
  EXPECT_EQ(storedScore(), 0);
  // The new range announces itself as it is built, then the switch is counted.
  EXPECT_EQ(takeArguments("umengCount"),
            (std::vector<std::string>{"gunSelected GunType@@@@@@GunIndex 01@@@@@@01_02",
                                      "nextGunInGun GunType@@@@@@GunIndex 01@@@@@@01_02"}));
  // The scene change takes effect on the next frame, so the running scene is looked up after this
  // step.
  driver->step(1);
  ge::Scene* now = ge::Director::getInstance()->getRunningScene();
  ASSERT_NE(now, range) << "the range is replaced";
  // A depth of 1 shows that the old range was replaced and not left underneath the new one.
  ASSERT_EQ(ge::Director::getInstance()->getSceneStackDepth(), 1u);
  ASSERT_EQ(now->getChildrenCount(), 1u);
  auto* gun = dynamic_cast<Gun*>(now->getChildren().front());
  ASSERT_NE(gun, nullptr);
  // Compared by pointer: the new range uses the catalogue's own gun object.
  EXPECT_EQ(gun->getGunInfo(), next);
}

TEST_F(LoadingTest, TheDestructorSaysSo) {
  {
    ge::RefPtr<Loading> display(readDisplay());
    // The scene also holds the display. Popping it and stepping a frame lets that reference go, so
    // the end of the block destroys the display.
    ge::Director::getInstance()->popScene();
    driver->step(1);
    manager.reset();
    log.take();
  }
  EXPECT_EQ(log.take(), std::vector<std::string>{"~Loading"});
}

}  // namespace
