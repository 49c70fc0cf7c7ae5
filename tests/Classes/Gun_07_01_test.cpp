// How the rocket launcher's screen is read from its layout: the members it
// binds, the selectors it resolves, what it sets up once the file is read,
// and what it leaves behind.

#include "Gun_07_01.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "GunFire.h"
#include "GunPlaySetting.h"
#include "RangeTestSupport.h"
#include "widgets/LayerColor.h"
#include "widgets/Menu.h"
#include "widgets/Sprite.h"

namespace {

using Strings = std::vector<std::string>;

constexpr double kFrame = ge::testing::HeadlessDriver::kFrame;
constexpr const char* kLayout = "ccb/Gun/08/gun_08_01.ccbi";

class Gun0701Test : public rangetest::GunScreenTest {
 protected:
  // Takes the whole log, so a second call counts just what was logged since the first. The source
  // text may match anywhere in a line: ".cpp" counts assertions from any source file,
  // "GunRocket.cpp" those of that file alone.
  size_t assertionLines(const char* source) {
    const Strings lines = log.take();
    return std::count_if(lines.begin(), lines.end(), [source](const std::string& line) {
      return line.find(source) != std::string::npos && line.find("function:onAssignMember line:") != std::string::npos;
    });
  }
};

TEST_F(Gun0701Test, ReadingTheLayoutBindsEveryMemberAndReadiesAnEmptyLauncher) {
  Gun_07_01* rocket = Gun_07_01::createNode();
  ASSERT_NE(rocket, nullptr);
  for (ge::Node* bound : std::vector<ge::Node*>{rocket->getGunLayer(), rocket->getPlaySetting(), rocket->getFireHead(),
                                                rocket->getFireTail(), rocket->getBulletAnimNode(), rocket->getRocket(),
                                                rocket->getLoadZone(), rocket->getGrip()}) {
    EXPECT_NE(bound, nullptr);
  }
  // Both flashes are of the same class, so a class check could not notice two names bound to one
  // node; comparing the pointers does.
  EXPECT_NE(rocket->getFireHead(), rocket->getFireTail());
  EXPECT_EQ(assertionLines(".cpp"), 0u);

  EXPECT_FALSE(rocket->getLoadZone()->isVisible());
  EXPECT_FALSE(rocket->getGrip()->isVisible());
  EXPECT_TRUE(rocket->getRocket()->isVisible());
  // Homes are compared with the nodes' current positions, not with numbers, so moving a node in
  // the layout does not break the test. Nothing has moved yet at this point.
  EXPECT_EQ(rocket->getRocketHome(), rocket->getRocket()->getPosition());
  EXPECT_EQ(rocket->getGripHome(), rocket->getGrip()->getPosition());
  EXPECT_FALSE(rocket->isLoaded());
  EXPECT_FALSE(rocket->isFiring());
  EXPECT_FALSE(rocket->isDragging());
  EXPECT_FALSE(rocket->getPlaySetting()->isReloadLayerVisible());
  EXPECT_EQ(rocket->getGunInfo(), nullptr) << "the scene sets the gun";
  EXPECT_TRUE(takeAdPositions().empty());
}

// The code moves the rocket and the grip by the same finger delta, compares
// boxes of the grip and the zone, and slides the rocket to the launch
// point's position: all four must share one coordinate space.
TEST_F(Gun0701Test, TheRocketGripLoadZoneAndLaunchPointShareOneParent) {
  Gun_07_01* rocket = Gun_07_01::createNode();
  ASSERT_NE(rocket, nullptr);
  // Positions and bounding boxes are given in the parent's space, so with one parent they compare
  // without conversion.
  ge::Node* parent = rocket->getRocket()->getParent();
  EXPECT_EQ(rocket->getGrip()->getParent(), parent);
  EXPECT_EQ(rocket->getLoadZone()->getParent(), parent);
  EXPECT_EQ(rocket->getBulletAnimNode()->getParent(), parent);
  EXPECT_FALSE(rocket->getGrip()->getBoundingBox().intersectsRect(rocket->getLoadZone()->getBoundingBox()))
      << "a rocket at rest is not loaded";
}

TEST_F(Gun0701Test, TheGunLayerIsScaledByTheWindowWidthOver1280) {
  struct Case {
    ge::Size frame;
    float scale;
  };
  // The expected scales follow from a window brought to a height of 720: 1920x1080 becomes 1280
  // wide and gives 1.0, 1024x768 becomes 960 wide and gives 0.75, and 1440x720 keeps its 1440 and
  // gives 1.125.
  const Case cases[] = {{{1280, 720}, 1.0f}, {{1920, 1080}, 1.0f}, {{1024, 768}, 0.75f}, {{1440, 720}, 1.125f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frame.width << "x" << c.frame.height);
    // The old driver goes first: in a plain assignment the new one would be built while the old
    // one still existed.
    driver.reset();
    driver = std::make_unique<ge::testing::HeadlessDriver>(c.frame);
    Gun_07_01* rocket = Gun_07_01::createNode();
    ASSERT_NE(rocket, nullptr);
    EXPECT_FLOAT_EQ(rocket->getGunLayer()->getScaleX(), c.scale);
    EXPECT_FLOAT_EQ(rocket->getGunLayer()->getScaleY(), c.scale);
    EXPECT_FLOAT_EQ(rocket->getScale(), 1.0f) << "only the gun layer is scaled";
  }
}

TEST_F(Gun0701Test, ThePanelRunsItsOwnTimelines) {
  Gun_07_01* rocket = Gun_07_01::createNode();
  ASSERT_NE(rocket, nullptr);
  show(rocket);
  GunPlaySetting* panel = rocket->getPlaySetting();
  ge::Node* settings = panel->getConfigsMenu()->getParent();
  EXPECT_FALSE(settings->isVisible());
  panel->openSetting();
  // Visibility is read after half a second of frames, which gives the panel's opening timeline
  // time to run.
  run(0.5);
  EXPECT_TRUE(settings->isVisible());
}

TEST_F(Gun0701Test, EachMemberNameBindsANodeOfItsClassAndAssertsOnAnyOther) {
  using Getter = std::function<ge::Node*(GunRocket*)>;
  // In each row make builds a node of the expected class and bound reads the member that the name
  // should fill. anyNodeFits marks a name that takes a plain ge::Node, so the mismatch half of the
  // loop cannot apply to it.
  struct Case {
    const char* name;
    std::function<ge::Node*()> make;
    Getter bound;
    bool anyNodeFits = false;
  };
  const Case cases[] = {
      {"ly_gun", [] { return ge::Layer::create(); }, [](GunRocket* r) { return r->getGunLayer(); }},
      {"playSetting", [] { return GunPlaySetting::create(); }, [](GunRocket* r) { return r->getPlaySetting(); }},
      {"fire_head", [] { return GunFire::create(); }, [](GunRocket* r) { return r->getFireHead(); }},
      {"fire_tail", [] { return GunFire::create(); }, [](GunRocket* r) { return r->getFireTail(); }},
      {"node_bullet_anim", [] { return ge::Node::create(); }, [](GunRocket* r) { return r->getBulletAnimNode(); }, true},
      {"sp_bullet", [] { return ge::Sprite::create(); }, [](GunRocket* r) { return r->getRocket(); }},
      {"lc_touch_point_base", [] { return ge::LayerColor::create(); }, [](GunRocket* r) { return r->getLoadZone(); }},
      {"lc_touch_point_bullet", [] { return ge::LayerColor::create(); }, [](GunRocket* r) { return r->getGrip(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // create, unlike createNode, leaves the members null, and a new root per row keeps one row's
    // binding out of the next.
    Gun_07_01* root = Gun_07_01::create();
    ge::Node* node = c.make();
    EXPECT_TRUE(root->onAssignMember(root, c.name, node));
    EXPECT_EQ(c.bound(root), node);
    EXPECT_EQ(assertionLines("GunRocket.cpp"), 0u);

    if (c.anyNodeFits) continue;
    ge::Node* plain = ge::Node::create();
    // The name is still claimed when the class is wrong, and null replaces the node bound just
    // above rather than leaving the old pointer in place.
    EXPECT_TRUE(root->onAssignMember(root, c.name, plain));
    EXPECT_EQ(c.bound(root), nullptr) << "a node of another class leaves the member empty";
    EXPECT_EQ(assertionLines("GunRocket.cpp"), 1u);
  }
}

TEST_F(Gun0701Test, OtherNamesAndOtherTargetsAreNotClaimed) {
  Gun_07_01* root = Gun_07_01::create();
  Gun_07_01* other = Gun_07_01::create();
  ge::Sprite* sprite = ge::Sprite::create();
  // Three refusals: a name in the wrong case, a name that belongs to the bomb's screen, and a
  // right name aimed at another root.
  EXPECT_FALSE(root->onAssignMember(root, "SP_BULLET", sprite));
  EXPECT_FALSE(root->onAssignMember(root, "sp_link", sprite));
  EXPECT_FALSE(root->onAssignMember(other, "sp_bullet", sprite));
  EXPECT_EQ(root->getRocket(), nullptr);
  EXPECT_EQ(assertionLines(".cpp"), 0u);
}

TEST_F(Gun0701Test, OnlyTheCallBackOnFireFinishedIsResolved) {
  Gun_07_01* root = Gun_07_01::create();
  Gun_07_01* other = Gun_07_01::create();
  // A resolved selector converts to true and an unresolved one to false, so the checks need not
  // call it.
  EXPECT_TRUE(root->onResolveCallFuncSelector(root, "onFireFinished"));
  for (const char* name : {"onfirefinished", "onBombFinished", "onClipFinished"}) {
    EXPECT_FALSE(root->onResolveCallFuncSelector(root, name)) << name;
  }
  EXPECT_FALSE(root->onResolveCallFuncSelector(other, "onFireFinished"));
  // The same name asked for as a control or menu selector gives nothing, because the three kinds
  // of selector are resolved separately.
  EXPECT_FALSE(root->onResolveControlSelector(root, "onFireFinished"));
  EXPECT_FALSE(root->onResolveMenuItemSelector(root, "onFireFinished"));
  EXPECT_FALSE(root->onResolveControlSelector(root, "onBackBtn"));
}

TEST_F(Gun0701Test, AnUnreadableLayoutLeavesTheSceneEmpty) {
  // The file stays present but holds just a version, so it is the content that cannot be read as a
  // layout. The scene is still returned, without children.
  folder.write(kLayout, "{\"version\": 1}");
  ge::Scene* scene = GunRocket::createScene(catalogueGun("08", "01"));
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(scene->getChildren().empty());
  const Strings lines = log.take();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.rfind("LAYOUT: " + std::string(kLayout), 0) == 0; }));
}

TEST_F(Gun0701Test, LeavingTheScreenDestroysItWithItsPanelAndFlashes) {
  ge::Director::getInstance()->runWithScene(ge::Scene::create());
  run(kFrame);
  ge::Director::getInstance()->pushScene(GunRocket::createScene(catalogueGun("08", "01")));
  run(kFrame);
  log.take();
  ge::Director::getInstance()->popScene();
  run(kFrame);
  // Clearing the pool lets go of autoreleased objects, so the destructors have logged their lines
  // before the log is read.
  pool.clear();
  const Strings lines = log.take();
  for (const char* line : {"~Gun_07_01", "~GunRocket", "~GunPlaySetting"}) {
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
  }
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "~GunFire"), 2);
  // C++ runs the body of the derived destructor before that of the base, so the order of the two
  // lines is fixed.
  const auto derived = std::find(lines.begin(), lines.end(), "~Gun_07_01");
  EXPECT_LT(derived, std::find(lines.begin(), lines.end(), "~GunRocket")) << "the derived class's line first";
}

}  // namespace
