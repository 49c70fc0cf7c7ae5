// One gun preview read from the generated preview layouts: the mirrored
// right-hand slot, the lock sign decided at entry, and what a tap opens for
// new and old players, driven by real touches through the headless engine.

#include "SelectGunCellOneGun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DataManager.h"
#include "GunBomb.h"
#include "GunRocket.h"
#include "RangeTestSupport.h"

namespace {

using ge::Vec2;
using Strings = std::vector<std::string>;

// Passed to run() after the last touch event, because a pushed scene only becomes the running one
// on the next frame.
constexpr double kFrame = ge::testing::HeadlessDriver::kFrame;
// The setting a tap writes to end the new player's guide. The tap test expects it to be the first
// write, even when the gun stays shut.
constexpr const char* kGuideKey = "newPlayerGuide_chooseGun";

// Matches a part within a single line, so whatever else the log puts around the message does not
// matter.
bool contains(const Strings& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The table tests run all their rows inside one fixture. Settings, the helper's version and the
// scene stack therefore carry over from row to row, and each row must set whatever it depends on.
class SelectGunCellOneGunTest : public rangetest::GunScreenTest {
 protected:
  // The preview in a running scene of its own, at the origin, as a cell puts it.
  SelectGunCellOneGun* showPreview(DataGunInfo* gun, const char* side = "left") {
    SelectGunCellOneGun* preview = SelectGunCellOneGun::createNode(gun, side);
    // ADD_FAILURE records the failure but does not stop the test, so a caller that goes on to use
    // the preview has to check for null.
    if (preview == nullptr) {
      ADD_FAILURE() << "no preview";
      return nullptr;
    }
    show(preview);
    return preview;
  }

  // Takes design points with y upwards, as press() and lift() do; windowPixels() turns them over,
  // so a design y of 420 becomes 300.
  void moveTo(Vec2 design) { driver->touchMove(windowPixels(design)); }

  // What the running scene shows: "Gun 01:02", "GunRocket", "GunBomb" or "nothing new".
  std::string runningScreen(ge::Scene* before) {
    // `before` has to be read after the preview is shown. It is compared by pointer, so a scene
    // taken earlier would make the preview's own scene count as something new.
    ge::Scene* scene = ge::Director::getInstance()->getRunningScene();
    if (scene == before) return "nothing new";
    for (ge::Node* child : scene->getChildren()) {
      if (auto* gun = dynamic_cast<Gun*>(child)) {
        return "Gun " + gun->getGunInfo()->getGunType()->getType() + ":" + gun->getGunInfo()->getIndex();
      }
      if (dynamic_cast<GunRocket*>(child)) return "GunRocket";
      if (dynamic_cast<GunBomb*>(child)) return "GunBomb";
    }
    return "another scene";
  }
};

// --- look ----------------------------------------------------------------------------

TEST_F(SelectGunCellOneGunTest, EveryGunOfTheCatalogueHasAPreviewWithItsSixMembers) {
  // Drops what was logged up to here, so that the check at the end judges only the catalogue and
  // the previews built from it.
  log.take();
  for (DataGunType* category : ConfigData::getInstance()->getAllTypes()) {
    for (DataGunInfo* gun : category->getGuns()) {
      SCOPED_TRACE(category->getType() + ":" + gun->getIndex());
      // Both sides are built because "right" goes through the mirroring and "left" does not.
      for (const char* side : {"left", "right"}) {
        SelectGunCellOneGun* preview = SelectGunCellOneGun::createNode(gun, side);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->getGunInfo(), gun);
        EXPECT_EQ(preview->getTitleLabel()->getString(), gun->getName());
        EXPECT_NE(preview->getGunSprite()->getSpriteFrame(), nullptr);
      }
    }
  }
  // The binding logs "function:onAssignMember" when a member has the wrong class, as the bad-asset
  // test below provokes, so a line with "function:" means some layout did not bind properly.
  for (const std::string& line : log.take()) EXPECT_EQ(line.find("function:"), std::string::npos) << line;
}


TEST_F(SelectGunCellOneGunTest, TheRightPreviewMirrorsTheLeftAboutItsWidthButKeepsTheTitleReadable) {
  for (DataGunInfo* gun : {catalogueGun("01", "02"), catalogueGun("08", "01")}) {
    SCOPED_TRACE(gun->getGunType()->getType() + ":" + gun->getIndex());
    SelectGunCellOneGun* left = SelectGunCellOneGun::createNode(gun, "left");
    SelectGunCellOneGun* right = SelectGunCellOneGun::createNode(gun, "right");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // Every mirrored x is measured against this width: with 400, a sprite drawn at x 150 must land
    // at 250. An anchor of 0.5 would mirror onto itself (1 - 0.5 = 0.5) and prove nothing, hence
    // the check on the drawn anchor that follows.
    const float width = left->getContentSize().width;
    ASSERT_EQ(width, 400);
    // The layouts are drawn off-centre, so a missing step would show.
    ASSERT_NE(left->getGunSprite()->getAnchorPoint().x, 0.5f);
    ASSERT_NE(left->getGunSprite()->getRotation(), 0.0f);

    const std::pair<ge::Sprite*, ge::Sprite*> sprites[] = {
        {left->getGunSprite(), right->getGunSprite()},
        {left->getGunBackground(), right->getGunBackground()},
        {left->getLockSign(), right->getLockSign()},
    };
    for (const auto& [drawn, mirrored] : sprites) {
      SCOPED_TRACE(drawn->getMemberName());
      EXPECT_FLOAT_EQ(mirrored->getAnchorPoint().x, 1 - drawn->getAnchorPoint().x);
      EXPECT_FLOAT_EQ(mirrored->getAnchorPoint().y, drawn->getAnchorPoint().y);
      EXPECT_FLOAT_EQ(mirrored->getPositionX(), width - drawn->getPositionX());
      EXPECT_FLOAT_EQ(mirrored->getPositionY(), drawn->getPositionY());
      // Compared with the drawn flip and not with true, since a layout may already draw a sprite
      // flipped; mirroring has to toggle that state.
      EXPECT_NE(mirrored->isFlippedX(), drawn->isFlippedX());
      // A mirrored sprite leans the other way: 30 degrees becomes 330, the same direction as -30.
      // The number itself is compared, so -30 would fail here although it looks the same.
      EXPECT_FLOAT_EQ(mirrored->getRotation(), 360 - drawn->getRotation());
    }
    // The title only moves to the mirrored place. Its rotation must stay as drawn, not become 360
    // minus it as for the sprites.
    ge::Label* drawnTitle = left->getTitleLabel();
    ge::Label* movedTitle = right->getTitleLabel();
    EXPECT_FLOAT_EQ(movedTitle->getAnchorPoint().x, 1 - drawnTitle->getAnchorPoint().x);
    EXPECT_FLOAT_EQ(movedTitle->getPositionX(), width - drawnTitle->getPositionX());
    EXPECT_FLOAT_EQ(movedTitle->getPositionY(), drawnTitle->getPositionY());
    EXPECT_FLOAT_EQ(movedTitle->getRotation(), drawnTitle->getRotation());
    EXPECT_EQ(movedTitle->getString(), drawnTitle->getString());
  }
}

TEST_F(SelectGunCellOneGunTest, OnlyTheSideLeftKeepsTheLayoutAsDrawn) {
  DataGunInfo* gun = catalogueGun("01", "01");
  // The left preview's flip is the baseline, so the rows below measure a change and do not depend
  // on how the layout draws this gun.
  const bool drawnFlip = SelectGunCellOneGun::createNode(gun, "left")->getGunSprite()->isFlippedX();
  struct Case {
    const char* side;
    bool mirrored;
  };
  // "Left" and the empty string pin down that the side is compared exactly, case included, and
  // that whatever is not "left" gets mirrored.
  for (const Case& c : {Case{"left", false}, Case{"right", true}, Case{"Left", true}, Case{"", true}}) {
    SCOPED_TRACE(c.side);
    SelectGunCellOneGun* preview = SelectGunCellOneGun::createNode(gun, c.side);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getGunSprite()->isFlippedX() != drawnFlip, c.mirrored);
    EXPECT_EQ(preview->getGunInfo(), gun);
  }
}

TEST_F(SelectGunCellOneGunTest, TheLayoutsHelperLayersAreHiddenAndTheTouchAreaStillHasItsBox) {
  SelectGunCellOneGun* preview = SelectGunCellOneGun::createNode(catalogueGun("03", "02"), "left");
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(preview->getBackgroundLayer()->isVisible());
  EXPECT_FALSE(preview->getTouchLayer()->isVisible());
  // The tap tests aim at points taken from this layer's size, so being hidden must not cost it its
  // box.
  const ge::Rect box = preview->getTouchLayer()->getBoundingBox();
  EXPECT_GT(box.size.width, 0);
  EXPECT_GT(box.size.height, 0);
}

TEST_F(SelectGunCellOneGunTest, TheLockSignShowsAtEntryOnlyForALockedGunOfANewPlayer) {
  struct Case {
    const char* what;
    const char* type;
    const char* index;
    int appVersion;
    // The unlock happens between building the preview and showing it. A lock state read at
    // construction would still show the sign in that row.
    bool unlockBeforeEntry;
    bool lockShown;
  };
  // Version 10 stands for a new player, for whom guns can be locked, and 7 for an old one, who
  // finds the same gun 01:02 open.
  const Case cases[] = {
      {"first gun, new player", "01", "01", 10, false, false},
      {"locked gun, new player", "01", "02", 10, false, true},
      {"locked gun, old player", "01", "02", 7, false, false},
      {"gun unlocked after the preview was built", "01", "02", 10, true, false},
      {"the bomb, new player", "08", "02", 10, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ge::testjvm::setHelperAppVersion(c.appVersion);
    SelectGunCellOneGun* preview = SelectGunCellOneGun::createNode(catalogueGun(c.type, c.index), "right");
    ASSERT_NE(preview, nullptr);
    // The sign starts visible even for guns that are not locked, so a sign found hidden after
    // show() was hidden by entering the scene.
    ASSERT_TRUE(preview->getLockSign()->isVisible());  // as the layout draws it
    if (c.unlockBeforeEntry) DataManager::unlockGun(c.type, c.index);
    show(preview);
    EXPECT_EQ(preview->getLockSign()->isVisible(), c.lockShown);
    // Takes the unlock back so that it cannot reach a later row. The key is fixed to gun 01:02, so
    // a row unlocking another gun would need its own key cleared.
    if (c.unlockBeforeEntry) ge::UserDefault::getInstance()->setBoolForKey("isGunUnlcoked_01_02", false);
  }
}

// --- taps ------------------------------------------------------------------------------

TEST_F(SelectGunCellOneGunTest, ATapOpensTheGunItsWayAndEndsTheGuideFirst) {
  struct Case {
    const char* what;
    const char* type;
    const char* index;
    int appVersion;
    bool unlocked;
    std::string opens;
    // The positions of the interstitials asked for: "3" for a gun or revolver range that opens,
    // none for the rocket launcher, the bomb or a gun that stays locked.
    Strings ads;
  };
  const Case cases[] = {
      {"first gun, new player", "01", "01", 10, false, "Gun 01:01", {"3"}},
      {"locked gun, new player", "01", "02", 10, false, "nothing new", {}},
      {"locked gun, old player", "01", "02", 7, false, "Gun 01:02", {"3"}},
      {"unlocked gun, new player", "01", "02", 10, true, "Gun 01:02", {"3"}},
      {"a revolver", "02", "01", 10, false, "Gun 02:01", {"3"}},
      {"the rocket launcher", "08", "01", 10, false, "GunRocket", {}},
      {"the bomb", "08", "02", 10, false, "GunBomb", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ge::testjvm::setHelperAppVersion(c.appVersion);
    // Written for every row, true or false, so the unlocked row does not leak into later ones.
    // Version and unlock both come before showPreview(), because the lock is decided on entry.
    ge::UserDefault::getInstance()->setBoolForKey("isGunUnlcoked_01_02", c.unlocked);
    SelectGunCellOneGun* preview = showPreview(catalogueGun(c.type, c.index));
    ASSERT_NE(preview, nullptr);
    ge::Scene* before = ge::Director::getInstance()->getRunningScene();
    // Read anew for each row: a range opened by an earlier row was pushed, and show() replaces
    // only the running scene, so the depth need not start at one.
    const size_t depth = ge::Director::getInstance()->getSceneStackDepth();
    setSetting(kGuideKey, false);
    // Must follow the setSetting() call above, which writes the guide key itself. Left in the
    // record, that write would satisfy the check on the first written key without any tap.
    forgetOutput();

    tapNode(preview->getTouchLayer());
    run(kFrame);
    EXPECT_EQ(runningScreen(before), c.opens);
    EXPECT_EQ(adPositions(), c.ads);
    ASSERT_FALSE(writtenKeys.empty());
    // The first write after the tap must be the guide's, ahead of anything the opened screen
    // stores. This holds for the locked gun too.
    EXPECT_EQ(writtenKeys.front(), kGuideKey);
    EXPECT_TRUE(ge::UserDefault::getInstance()->getBoolForKey(kGuideKey, false));
    // Pushed over the preview's screen, never in its place.
    EXPECT_EQ(ge::Director::getInstance()->getSceneStackDepth(), depth + (c.opens == "nothing new" ? 0 : 1));
  }
}

TEST_F(SelectGunCellOneGunTest, FivePointsOfMovementMakeATouchADragThatOpensNothing) {
  struct Case {
    const char* what;
    std::vector<Vec2> moves;  // from the centre of the touch area; the touch ends at the last
    bool opens;
  };
  // The limit applies to each axis by itself: 4.9 left and 4.9 up is about 6.9 points along the
  // diagonal and still a tap, while exactly 5 on one axis is a drag. The last row returns to the
  // start, showing that a touch once turned into a drag stays one.
  const Case cases[] = {
      {"no movement", {}, true},
      {"4.9 points right", {{4.9f, 0}}, true},
      {"4.9 points up and left", {{-4.9f, 4.9f}}, true},
      {"5 points right", {{5, 0}}, false},
      {"5 points left", {{-5, 0}}, false},
      {"5 points down", {{0, -5}}, false},
      {"5 points right and back again", {{5, 0}, {0, 0}}, false},
  };
  DataGunInfo* gun = catalogueGun("01", "01");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectGunCellOneGun* preview = showPreview(gun);
    ge::Scene* before = ge::Director::getInstance()->getRunningScene();
    const Vec2 centre = centreOf(preview->getTouchLayer());
    // With no moves in the row this stays the centre, so the touch ends exactly where it began.
    Vec2 last = centre;
    press(centre);
    for (const Vec2& move : c.moves) {
      // A frame passes before each move, so the press and the moves reach the preview in separate
      // frames.
      run(kFrame);
      last = centre + move;
      moveTo(last);
    }
    lift(last);
    run(kFrame);
    EXPECT_EQ(runningScreen(before) == "Gun 01:01", c.opens) << runningScreen(before);
  }
}

TEST_F(SelectGunCellOneGunTest, TouchesThatBeginOrEndOffTheAreaOrOnAHiddenPreviewOpenNothing) {
  DataGunInfo* gun = catalogueGun("01", "01");
  struct Case {
    const char* what;
    float startInsideRightEdge;  // points left of the area's right edge; negative: outside it
    float moveRight;
    bool hidden;
    bool opens;
  };
  // The moves of 4 points stay below the 5 that make a drag, so only the area's edge can be what
  // stops the first two rows. The last row starts at the same point as the second and does open,
  // which shows that the start itself is good.
  const Case cases[] = {
      {"begins outside, ends inside", -2, -4, false, false},
      {"begins inside, ends outside", 2, 4, false, false},
      {"a tap on a hidden preview", 20, 0, true, false},
      {"a tap just inside the edge", 2, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectGunCellOneGun* preview = showPreview(gun);
    preview->setVisible(!c.hidden);
    ge::Scene* before = ge::Director::getInstance()->getRunningScene();
    ge::LayerColor* area = preview->getTouchLayer();
    const Vec2 edge = area->convertToWorldSpace(Vec2(area->getContentSize().width, area->getContentSize().height / 2));
    // Subtracting turns "inside" into a smaller x: -2 starts 2 points right of the edge, and a
    // move of -4 then ends 2 points inside it.
    const Vec2 start(edge.x - c.startInsideRightEdge, edge.y);
    press(start);
    moveTo(Vec2(start.x + c.moveRight, start.y));
    lift(Vec2(start.x + c.moveRight, start.y));
    run(kFrame);
    EXPECT_EQ(runningScreen(before) == "Gun 01:01", c.opens) << runningScreen(before);
  }
}

TEST_F(SelectGunCellOneGunTest, TouchesAreLogged) {
  SelectGunCellOneGun* preview = showPreview(catalogueGun("01", "02"));
  // Clears the lines from building and showing the preview, leaving only those of the tap.
  log.take();
  tapAt(Vec2(5, 5));
  const Strings lines = log.take();
  EXPECT_TRUE(contains(lines, "SelectGunCellOneGun::onTouchesBegan"));
  EXPECT_TRUE(contains(lines, "SelectGunCellOneGun::onTouchesEnded"));
  // The end of a touch must leave no tap armed, or state from this touch would carry into the
  // next.
  EXPECT_FALSE(preview->isTapArmed());
}

// --- bad assets --------------------------------------------------------------------------

TEST_F(SelectGunCellOneGunTest, APreviewLayoutThatCannotBeReadGivesNoPreviewAndALogLine) {
  const std::string file = "ccb/Gun/01/gun_preview_01_02.ccbi";
  // Every member the preview binds except lc_touch, so each row can leave it out, give it the
  // wrong class or supply it properly.
  const std::string members =
      R"({"class": "Sprite", "member": "sp_gun"}, {"class": "Sprite", "member": "sp_gun_bg"},)"
      R"({"class": "Sprite", "member": "sp_gun_locak"},)"
      R"({"class": "Label", "member": "lb_title", "properties": {"fontFile": "PortagoITC TT.ttf"}},)"
      R"({"class": "LayerColor", "member": "lc_bg"})";
  // Children are pasted in as bare text, which is why the rows that add a member begin theirs with
  // a comma.
  auto layout = [](const std::string& rootClass, const std::string& children) {
    return R"({"version": 1, "root": {"class": ")" + rootClass + R"(", "children": [)" + children + "]}}";
  };
  struct Case {
    const char* what;
    std::string text;
    bool wrongClass;  // the binding's assertion speaks too
  };
  // Each row breaks one thing only. The last has all six members with their right classes, so its
  // refusal can come only from the class of the root.
  const Case cases[] = {
      {"not a layout", "{ not json", false},
      {"no touch area", layout("SelectGunCellOneGun", members), false},
      {"a touch area of the wrong class",
       layout("SelectGunCellOneGun", members + R"(, {"class": "Sprite", "member": "lc_touch"})"), true},
      {"a root of another class", layout("Layer", members + R"(, {"class": "LayerColor", "member": "lc_touch"})"),
       false},
  };
  // Written before the name is first looked up: the test folder comes first on the search path.
  DataGunInfo* gun = catalogueGun("01", "02");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row overwrites the same file, so a layout kept from the row before would show up as a
    // wrong result here.
    folder.write(file, c.text);
    log.take();
    EXPECT_EQ(SelectGunCellOneGun::createNode(gun, "right"), nullptr);
    const Strings lines = log.take();
    EXPECT_TRUE(contains(lines, "preview " + file + " cannot be read"));
    // Only a member of the wrong class makes the binding speak; a missing member or a wrong root
    // gives just the "cannot be read" line.
    EXPECT_EQ(contains(lines, "function:onAssignMember"), c.wrongClass);
  }

  SCOPED_TRACE("no file at all");
  // A gun made in memory, with a type that has no preview layout in either search folder. The log
  // line also shows how the path is put together from type 09 and index 01.
  DataGunInfo* stranger = makeCategory("09", {{"01"}})->getGuns().front();
  EXPECT_EQ(SelectGunCellOneGun::createNode(stranger, "left"), nullptr);
  EXPECT_TRUE(contains(log.take(), "ccb/Gun/09/gun_preview_09_01.ccbi cannot be read"));
}

}  // namespace
