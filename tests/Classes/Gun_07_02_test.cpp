// How the bomb's screen is read from its layout: the members the two classes
// bind, the selector they resolve, what they set up once the file is read,
// and what they leave behind.

#include "Gun_07_02.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "GunPlaySetting.h"
#include "RangeTestSupport.h"
#include "widgets/LayerColor.h"
#include "widgets/Sprite.h"

namespace {

using Strings = std::vector<std::string>;

constexpr double kFrame = ge::testing::HeadlessDriver::kFrame;
constexpr const char* kLayout = "ccb/Gun/08/gun_08_02.ccbi";

class Gun0702Test : public rangetest::GunScreenTest {
 protected:
  // The source argument matters here because two classes bind members, and each logs its
  // assertions under its own file name.
  size_t assertionLines(const char* source) {
    const Strings lines = log.take();
    return std::count_if(lines.begin(), lines.end(), [source](const std::string& line) {
      return line.find(source) != std::string::npos && line.find("function:onAssignMember line:") != std::string::npos;
    });
  }
};

TEST_F(Gun0702Test, ReadingTheLayoutBindsEveryMemberAndArmsTheBomb) {
  Gun_07_02* bomb = Gun_07_02::createNode();
  ASSERT_NE(bomb, nullptr);
  ASSERT_NE(bomb->getRing(), nullptr);
  ASSERT_NE(bomb->getPlaySetting(), nullptr);
  ASSERT_NE(bomb->getStartZone(), nullptr);
  EXPECT_EQ(assertionLines(".cpp"), 0u);

  EXPECT_FALSE(bomb->getStartZone()->isVisible());
  EXPECT_TRUE(bomb->getRing()->isVisible());
  // The ring's home is taken from where the layout puts it; the finished callback returns the ring
  // to this point.
  EXPECT_EQ(bomb->getRingHome(), bomb->getRing()->getPosition());
  EXPECT_FALSE(bomb->isPulling());
  EXPECT_FALSE(bomb->isExploding());
  EXPECT_FALSE(bomb->getPlaySetting()->isReloadLayerVisible());
  EXPECT_EQ(bomb->getGunInfo(), nullptr) << "the scene sets the gun";
  EXPECT_TRUE(takeAdPositions().empty());
}

// The code compares the ring's box with the zone's box directly.
TEST_F(Gun0702Test, TheStartZoneSharesTheRingsParentAndOverlapsTheRingAtRest) {
  Gun_07_02* bomb = Gun_07_02::createNode();
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(bomb->getStartZone()->getParent(), bomb->getRing()->getParent());
  // The opposite of the rocket's screen, where the two boxes must be apart at rest.
  EXPECT_TRUE(bomb->getRing()->getBoundingBox().intersectsRect(bomb->getStartZone()->getBoundingBox()));
}

TEST_F(Gun0702Test, EachMemberNameBindsANodeOfItsClassAndAssertsOnAnyOther) {
  // source is the file name expected in the assertion line: the two names bound by the base class
  // point to GunBomb.cpp, lc_bomb_start to the derived class's own file.
  struct Case {
    const char* name;
    const char* source;  // the class that binds it
    std::function<ge::Node*()> make;
    std::function<ge::Node*(Gun_07_02*)> bound;
  };
  const Case cases[] = {
      {"sp_link", "GunBomb.cpp", [] { return ge::Sprite::create(); }, [](Gun_07_02* b) { return b->getRing(); }},
      {"playSetting", "GunBomb.cpp", [] { return GunPlaySetting::create(); },
       [](Gun_07_02* b) { return b->getPlaySetting(); }},
      {"lc_bomb_start", "Gun_07_02.cpp", [] { return ge::LayerColor::create(); },
       [](Gun_07_02* b) { return b->getStartZone(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gun_07_02* root = Gun_07_02::create();
    ge::Node* node = c.make();
    EXPECT_TRUE(root->onAssignMember(root, c.name, node));
    EXPECT_EQ(c.bound(root), node);
    EXPECT_EQ(assertionLines(".cpp"), 0u);

    // The wrong node goes to the root that already holds a right one, so the null below proves
    // that the old binding was dropped.
    EXPECT_TRUE(root->onAssignMember(root, c.name, ge::Node::create()));
    EXPECT_EQ(c.bound(root), nullptr) << "a node of another class leaves the member empty";
    // The count above drained the log, so this 1 comes from the second assignment alone.
    EXPECT_EQ(assertionLines(c.source), 1u);
  }
}

TEST_F(Gun0702Test, OtherNamesAndOtherTargetsAreNotClaimed) {
  Gun_07_02* root = Gun_07_02::create();
  Gun_07_02* other = Gun_07_02::create();
  ge::LayerColor* layer = ge::LayerColor::create();
  // The refusals cover both levels: the derived class's name in the wrong case, a name from the
  // rocket's screen, and then one name of each class aimed at another root.
  EXPECT_FALSE(root->onAssignMember(root, "LC_BOMB_START", layer));
  EXPECT_FALSE(root->onAssignMember(root, "lc_touch_point_base", layer));
  EXPECT_FALSE(root->onAssignMember(other, "lc_bomb_start", layer));
  EXPECT_FALSE(root->onAssignMember(other, "sp_link", ge::Sprite::create()));
  EXPECT_EQ(root->getStartZone(), nullptr);
  EXPECT_EQ(root->getRing(), nullptr);
  EXPECT_EQ(assertionLines(".cpp"), 0u);
}

TEST_F(Gun0702Test, OnlyTheCallBackOnBombFinishedIsResolved) {
  Gun_07_02* root = Gun_07_02::create();
  Gun_07_02* other = Gun_07_02::create();
  EXPECT_TRUE(root->onResolveCallFuncSelector(root, "onBombFinished"));
  // The first name shows that the comparison is case-sensitive, and onFireFinished is the rocket's
  // callback, not the bomb's.
  for (const char* name : {"onbombfinished", "onFireFinished", "delay"}) {
    EXPECT_FALSE(root->onResolveCallFuncSelector(root, name)) << name;
  }
  EXPECT_FALSE(root->onResolveCallFuncSelector(other, "onBombFinished"));
  EXPECT_FALSE(root->onResolveControlSelector(root, "onBombFinished"));
  EXPECT_FALSE(root->onResolveMenuItemSelector(root, "onBombFinished"));
}

// The layout's callback reaches the derived class, which also puts the ring home.
TEST_F(Gun0702Test, TheResolvedCallBackRunsTheDerivedOnBombFinished) {
  Gun_07_02* bomb = Gun_07_02::createNode();
  ASSERT_NE(bomb, nullptr);
  show(bomb);
  bomb->getRing()->setPositionX(bomb->getRingHome().x + 500);
  // Without this shift of 500 the ring would already be at home, and the last check would pass
  // whatever the callback did.
  bomb->playBombAnimation();
  ASSERT_TRUE(bomb->isExploding());
  // The resolved callback is run at once on the bomb, so the test does not wait for the
  // explosion's timeline to reach it.
  bomb->onResolveCallFuncSelector(bomb, "onBombFinished")(bomb);
  EXPECT_FALSE(bomb->isExploding());
  EXPECT_TRUE(bomb->getRing()->isVisible());
  EXPECT_EQ(bomb->getRing()->getPosition(), bomb->getRingHome());
}

TEST_F(Gun0702Test, AnUnreadableLayoutLeavesTheSceneEmpty) {
  folder.write(kLayout, "{\"version\": 1}");
  ge::Scene* scene = GunBomb::createScene(catalogueGun("08", "02"));
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(scene->getChildren().empty());
  const Strings lines = log.take();
  // rfind with position 0 can match at the start of the line alone, which makes it a starts-with
  // test and leaves room for a reason after the path.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.rfind("LAYOUT: " + std::string(kLayout), 0) == 0; }));
}

TEST_F(Gun0702Test, LeavingTheScreenDestroysItWithItsPanel) {
  // A plain scene goes underneath so that popping has a scene to return to.
  ge::Director::getInstance()->runWithScene(ge::Scene::create());
  run(kFrame);
  ge::Director::getInstance()->pushScene(GunBomb::createScene(catalogueGun("08", "02")));
  run(kFrame);
  // Drops the lines logged while the scene was built, leaving those of its removal to be counted.
  log.take();
  ge::Director::getInstance()->popScene();
  run(kFrame);
  pool.clear();
  const Strings lines = log.take();
  for (const char* line : {"~Gun_07_02", "~GunBomb", "~GunPlaySetting"}) {
    // std::count compares whole lines, so a longer line that merely contains the name does not add
    // to the count.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
  }
  const auto derived = std::find(lines.begin(), lines.end(), "~Gun_07_02");
  EXPECT_LT(derived, std::find(lines.begin(), lines.end(), "~GunBomb")) << "the derived class's line first";
}

}  // namespace
