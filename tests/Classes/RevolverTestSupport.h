#pragma once
// What the revolver screens' tests start from, on top of the gun screens'
// fixture: the revolver range of a catalogue revolver, spins that draw
// scripted values, and readings of the cylinder, the magazine row and the
// odds label.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LoadBullet.h"
#include "RangeTestSupport.h"
#include "RevolverGun.h"
#include "RevolverGunBulletController.h"
#include "RevolverGunLoadBulletUI.h"
#include "RevolverGunRounder.h"
#include "core/Director.h"
#include "widgets/Label.h"
#include "widgets/Sprite.h"

namespace revolvertest {

inline std::vector<bool> bits(const std::string& text) {
  std::vector<bool> out;
  for (char c : text) out.push_back(c == '1');
  return out;
}

inline std::string text(const std::vector<bool>& states) {
  std::string out;
  for (bool loaded : states) out += loaded ? '1' : '0';
  return out;
}

class RevolverTest : public rangetest::GunScreenTest {
 protected:
  void SetUp() override {
    GunScreenTest::SetUp();
    drawNext(0);
  }
  void TearDown() override {
    RevolverGunBulletController::setRandomSource(nullptr);
    GunScreenTest::TearDown();
  }

  // Every later spin draws `value` (0 leaves the cylinder where it is).
  static void drawNext(uint32_t value) {
    RevolverGunBulletController::setRandomSource([value] { return value; });
  }

  RevolverGun* openRevolver(const std::string& index = "01") {
    auto* revolver = dynamic_cast<RevolverGun*>(openGun("02", index));
    EXPECT_NE(revolver, nullptr) << "the range of 02:" << index << " is not a revolver range";
    return revolver;
  }

  static RevolverGunBulletController* cylinder(RevolverGun* revolver) { return revolver->getBulletController(); }
  static std::string chambers(RevolverGun* revolver) { return text(cylinder(revolver)->getBulletStates()); }
  static std::string odds(RevolverGun* revolver) { return revolver->getChanceLabel()->getString(); }

  // "1" for each cartridge the magazine row shows, slot 0 first.
  static std::string shownCartridges(LoadBullet* magazine) {
    std::string out;
    for (ge::Node* child : magazine->getContainerNode()->getChildren()) {
      auto* sprite = dynamic_cast<ge::Sprite*>(child);
      if (sprite == nullptr || sprite->getSpriteFrameName().rfind("bullet_bg_", 0) == 0) continue;
      out += sprite->isVisible() ? '1' : '0';
    }
    return out;
  }
  static std::string shownCartridges(RevolverGun* revolver) { return shownCartridges(revolver->getLoadBullet()); }

  // The loading screen of the running scene, if it is one.
  static RevolverGunLoadBulletUI* runningLoadingScreen() {
    ge::Scene* scene = ge::Director::getInstance()->getRunningScene();
    if (scene == nullptr) return nullptr;
    for (ge::Node* child : scene->getChildren()) {
      if (auto* screen = dynamic_cast<RevolverGunLoadBulletUI*>(child)) return screen;
    }
    return nullptr;
  }

  // Opens the loading screen the way the player does: a touch on the magazine row.
  RevolverGunLoadBulletUI* openLoadingScreen() {
    tapAt(kOnMagazine);
    run(ge::testing::HeadlessDriver::kFrame);
    RevolverGunLoadBulletUI* screen = runningLoadingScreen();
    EXPECT_NE(screen, nullptr) << "the magazine did not open the loading screen";
    return screen;
  }
  // Leaves the loading screen by its back item.
  void leaveLoadingScreen() {
    RevolverGunLoadBulletUI* screen = runningLoadingScreen();
    ASSERT_NE(screen, nullptr);
    tapAt(backItemCentre());
    run(ge::testing::HeadlessDriver::kFrame);
    ASSERT_EQ(runningLoadingScreen(), nullptr) << "the back item did not leave the loading screen";
  }
  // Where the loading screen's back item is laid out.
  static ge::Vec2 backItemCentre() { return ge::Vec2(70, 650); }

  // The cylinder loaded as `pattern` on the loading screen, then back on the range.
  void loadOnLoadingScreen(RevolverGun* revolver, const std::string& pattern) {
    ASSERT_NE(openLoadingScreen(), nullptr);
    cylinder(revolver)->setBulletStates(bits(pattern));
    leaveLoadingScreen();
  }
};

}  // namespace revolvertest
