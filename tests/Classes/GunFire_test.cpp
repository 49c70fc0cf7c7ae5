// The muzzle flash read from the real flash layouts: hidden once read, shown
// and restarted by each shot, hidden again by its own timeline.

#include "GunFire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RangePartsFixture.h"
#include "layout/LayoutReader.h"
#include "widgets/Sprite.h"

namespace {

class GunFireTest : public rangetest::RangeTest {
 protected:
  // Reads a flash layout the way the screens that hold one do: the flash's
  // loader registered, and the manager recorded for the flash handed to it.
  GunFire* readFlash(const std::string& file) {
    ge::NodeLoaderLibrary* library = ge::NodeLoaderLibrary::newDefaultLibrary();
    library->registerNodeLoader("GunFire", GunFireLoader::loader());
    ge::LayoutReader reader(library);
    auto* flash = dynamic_cast<GunFire*>(reader.readNodeGraphFromFile(file));
    if (flash != nullptr) flash->setAnimationManager(reader.getAnimationManagerForNode(flash));
    return flash;
  }
  static ge::Sprite* flashSprite(GunFire* flash) {
    for (ge::Node* child : flash->getChildren()) {
      if (child->getMemberName() == "sp_fire") return dynamic_cast<ge::Sprite*>(child);
    }
    return nullptr;
  }
  // Frames until the sprite is hidden, at most `limit`.
  int framesUntilHidden(ge::Sprite* sprite, int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
      driver->step(1);
      if (!sprite->isVisible()) return frame;
    }
    return -1;
  }
};

TEST_F(GunFireTest, EveryFlashLayoutIsHiddenOnceReadAndHidesItselfAfterAShot) {
  for (const char* type : {"01", "02", "03", "04", "05", "06", "07"}) {
    const std::string file = std::string("ccb/Gun/") + type + "/gun_" + type + "_fire.ccbi";
    SCOPED_TRACE(file);
    GunFire* flash = readFlash(file);
    ASSERT_NE(flash, nullptr);
    ge::Sprite* sprite = flashSprite(flash);
    ASSERT_NE(sprite, nullptr);
    show(flash);
    EXPECT_FALSE(sprite->isVisible());

    flash->fire();
    EXPECT_TRUE(sprite->isVisible());
    const int hiddenAfter = framesUntilHidden(sprite, 60);
    EXPECT_GT(hiddenAfter, 1) << "the flash is seen for a few frames";
    EXPECT_NE(hiddenAfter, -1) << "the timeline hides the flash again";
  }
}

TEST_F(GunFireTest, ASecondShotRestartsTheFlashWhileItIsStillShown) {
  GunFire* flash = readFlash("ccb/Gun/05/gun_05_fire.ccbi");
  ASSERT_NE(flash, nullptr);
  ge::Sprite* sprite = flashSprite(flash);
  show(flash);

  flash->fire();
  const int alone = framesUntilHidden(sprite, 60);
  ASSERT_GT(alone, 3);

  flash->fire();
  driver->step(alone - 2);
  ASSERT_TRUE(sprite->isVisible());
  flash->fire();
  // Restarted from its beginning: shown for a whole flash again, not just the rest.
  EXPECT_EQ(framesUntilHidden(sprite, 60), alone);
}

TEST_F(GunFireTest, BindsOnlyASpriteNamedSpFire) {
  folder.write("flash_wrong.json", R"({"version": 1, "root": {"class": "GunFire", "id": "fire", "children": [
      {"class": "Node", "member": "sp_fire"},
      {"class": "Sprite", "member": "sp_other", "properties": {"spriteFrame": "fire_01_1.png"}},
      {"class": "Sprite", "member": "SP_FIRE", "properties": {"spriteFrame": "fire_01_1.png"}}]},
    "sequences": [{"id": 0, "name": "fire", "duration": 0.1}]})");
  log.take();
  GunFire* flash = readFlash("flash_wrong.json");
  ASSERT_NE(flash, nullptr);
  std::vector<std::string> assertions;
  for (const std::string& line : log.take()) {
    if (line.find("function:onAssignMember line:") != std::string::npos) assertions.push_back(line);
  }
  ASSERT_EQ(assertions.size(), 1u) << "one line for the node of the wrong class";
  EXPECT_NE(assertions[0].find("GunFire.cpp"), std::string::npos);

  show(flash);
  flash->fire();  // with no flash sprite bound, a shot still runs the timeline
  driver->step(10);
  for (ge::Node* child : flash->getChildren()) {
    EXPECT_TRUE(child->isVisible()) << child->getMemberName() << " is not the flash and is left alone";
  }
}

TEST_F(GunFireTest, TheDestructorSaysSo) {
  {
    ge::RefPtr<GunFire> flash(readFlash("ccb/Gun/01/gun_01_fire.ccbi"));
    ge::AutoreleasePool::current().clear();
    log.take();
  }
  EXPECT_EQ(log.take(), std::vector<std::string>{"~GunFire"});
}

}  // namespace
