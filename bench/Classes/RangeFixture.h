#pragma once
// The demo pistol's range (gun 01 of category 01) for the range benchmarks,
// on the generated assets, in a writable folder of its own. Auto-reload is
// on, so the magazine never runs dry, and processor time moves 0.1 s per
// read, so the shot gate never holds a shot back. With `draw`, frames are
// drawn on a 1280 x 720 off-screen surface, or `density` times as many
// pixels each way for the same 1280 x 720 window, as a high-density
// screen's.

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConfigData.h"
#include "DataGunInfo.h"
#include "DataGunType.h"
#include "Gun.h"
#include "GunBullet.h"
#include "core/AutoreleasePool.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "engine-changes/sound/SoundKeyframeRule.h"
#include "render/OffscreenRenderer.h"
#include "resources/FileUtils.h"
#include "resources/UserDefault.h"
#include "testing/HeadlessDriver.h"

namespace bench {

class RangeFixture {
 public:
  static constexpr int kWide = 1280;
  static constexpr int kHigh = 720;

  // `prepare` runs on the fresh settings store, before the range is built.
  RangeFixture(const std::string& name, bool draw, const std::function<void()>& prepare = {}, int density = 1) {
    ge::setLogSink([](ge::LogPriority, std::string_view, std::string_view) {});
    _dir = (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(_dir);
    ge::FileUtils::getInstance()->setSearchPaths({GE_BENCH_ASSETS_DIR "/"});
    ge::FileUtils::getInstance()->setWritablePath(_dir + "/");
    ge::UserDefault::resetForTests();
    ge::UserDefault::getInstance()->setBoolForKey("isAutoReload", true);
    if (prepare) prepare();
    ge::installSoundKeyframeRule();
    ge::setProcessorClock([this] { return _ticks += ge::kClocksPerSecond / 10; });
    if (draw) {
      renderer = std::make_shared<ge::OffscreenRenderer>(kWide * density, kHigh * density, *driver.view());
      driver.setRenderer(renderer);
    }
    ge::Director::getInstance()->runWithScene(Gun::createScene(pistol()));
    driver.step(1, 0);
    gun = dynamic_cast<Gun*>(ge::Director::getInstance()->getRunningScene()->getChildren().front());
  }
  ~RangeFixture() {
    ge::Director::getInstance()->reset();
    ge::AutoreleasePool::current().clear();
    ge::setProcessorClock({});
    ge::UserDefault::resetForTests();
    std::filesystem::remove_all(_dir);
  }
  RangeFixture(const RangeFixture&) = delete;
  RangeFixture& operator=(const RangeFixture&) = delete;

  static DataGunInfo* pistol() { return ConfigData::getInstance()->getAllTypes().front()->getGuns().front(); }

  bool ok() const { return gun != nullptr; }
  void shoot() {
    driver.touchDown(kOnGunPixels);
    driver.touchUp(kOnGunPixels);
  }
  std::vector<GunBullet*> shells() const {
    std::vector<GunBullet*> out;
    for (ge::Node* child : gun->getBulletAnimNode()->getParent()->getChildren()) {
      if (auto* shell = dynamic_cast<GunBullet*>(child)) out.push_back(shell);
    }
    return out;
  }

  ge::testing::HeadlessDriver driver;
  std::shared_ptr<ge::OffscreenRenderer> renderer;
  Gun* gun = nullptr;

 private:
  static constexpr ge::Vec2 kOnGunPixels{640, 300};
  std::string _dir;
  long _ticks = 0;
};

}  // namespace bench
