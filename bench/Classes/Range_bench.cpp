// A shot on the demo pistol's range (gun 01 of category 01), measured from
// the touch reaching the engine to its shell node in flight: the gate, the
// shot timeline with its sound keyframe, the flash, the magazine, the shell
// read from its layout and started, the unlock bar and the vibration call
// (which falls back at once: no Java VM runs here). Then one frame of the
// range with 30 shells in the air, without and with off-screen drawing.
// The shot is timed again with 1,000 shells in the air beside none.
//
// Every shot also adds its unlock point to the settings store, one committed
// SQLite transaction; a second variant opens every pistol first, so that
// the shot earns nothing and the write's share shows.
//
// Processor time moves 0.1 s per read, so the shot gate never holds a shot
// back; auto-reload is on, so the magazine never runs dry.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ConfigData.h"
#include "DataGunInfo.h"
#include "DataGunType.h"
#include "DataManager.h"
#include "Gun.h"
#include "GunBullet.h"
#include "LoadBullet.h"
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

namespace {

const ge::Vec2 kOnGunPixels{640, 300};

class Range {
 public:
  // `unlockAll`: every pistol is open, so shots earn no unlock points and
  // write nothing to the settings store.
  explicit Range(bool draw, bool unlockAll = false) {
    ge::setLogSink([](ge::LogPriority, std::string_view, std::string_view) {});
    _dir = (std::filesystem::temp_directory_path() / ("bench-range-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(_dir);
    ge::FileUtils::getInstance()->setSearchPaths({GE_BENCH_ASSETS_DIR "/"});
    ge::FileUtils::getInstance()->setWritablePath(_dir + "/");
    ge::UserDefault::resetForTests();
    ge::UserDefault::getInstance()->setBoolForKey("isAutoReload", true);
    if (unlockAll) {
      for (DataGunInfo* gun : ConfigData::getInstance()->getAllTypes().front()->getGuns()) DataManager::unlockGun(gun);
    }
    ge::installSoundKeyframeRule();
    ge::setProcessorClock([this] { return _ticks += ge::kClocksPerSecond / 10; });
    if (draw) {
      _renderer = std::make_shared<ge::OffscreenRenderer>(1280, 720, *_driver.view());
      _driver.setRenderer(_renderer);
    }
    ge::Director::getInstance()->runWithScene(Gun::createScene(pistol()));
    _driver.step(1, 0);
    _gun = dynamic_cast<Gun*>(ge::Director::getInstance()->getRunningScene()->getChildren().front());
  }
  ~Range() {
    ge::Director::getInstance()->reset();
    ge::AutoreleasePool::current().clear();
    ge::setProcessorClock({});
    ge::UserDefault::resetForTests();
    std::filesystem::remove_all(_dir);
  }

  bool ok() const { return _gun != nullptr; }
  void shoot() {
    _driver.touchDown(kOnGunPixels);
    _driver.touchUp(kOnGunPixels);
  }
  void frame() { _driver.step(1); }
  std::vector<GunBullet*> shells() const {
    std::vector<GunBullet*> out;
    for (ge::Node* child : _gun->getBulletAnimNode()->getParent()->getChildren()) {
      if (auto* shell = dynamic_cast<GunBullet*>(child)) out.push_back(shell);
    }
    return out;
  }
  // The shell the last shot threw (the latest arrival among them).
  void dropNewestShell() {
    GunBullet* newest = nullptr;
    for (GunBullet* shell : shells()) {
      if (!newest || shell->getOrderOfArrival() > newest->getOrderOfArrival()) newest = shell;
    }
    if (newest) newest->removeFromParent();
    ge::AutoreleasePool::current().clear();
  }
  void dropShells() {
    for (GunBullet* shell : shells()) shell->removeFromParent();
    ge::AutoreleasePool::current().clear();
  }

 private:
  static DataGunInfo* pistol() {
    return ConfigData::getInstance()->getAllTypes().front()->getGuns().front();
  }

  std::string _dir;
  long _ticks = 0;
  ge::testing::HeadlessDriver _driver;
  std::shared_ptr<ge::OffscreenRenderer> _renderer;
  Gun* _gun = nullptr;
};

void oneShot(benchmark::State& state, bool unlockAll) {
  Range range(false, unlockAll);
  if (!range.ok()) return state.SkipWithError("the range did not build");
  for (auto _ : state) {
    range.shoot();
    state.PauseTiming();
    range.dropShells();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_OneShotTouchToShellInFlight(benchmark::State& state) { oneShot(state, false); }
// The same shot without the unlock point's committed settings write.
void BM_OneShotTouchToShellInFlightNoUnlockPoint(benchmark::State& state) { oneShot(state, true); }
BENCHMARK(BM_OneShotTouchToShellInFlight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneShotTouchToShellInFlightNoUnlockPoint)->Unit(benchmark::kMicrosecond);

// The same shot while `range(0)` earlier shells are still in the air (no
// frame runs, so none lands): a shot should cost the same however busy the
// range is. Only the shell of the timed shot is dropped after it.
void BM_OneShotWithShellsInFlight(benchmark::State& state) {
  Range range(false);
  if (!range.ok()) return state.SkipWithError("the range did not build");
  for (int64_t i = 0; i < state.range(0); ++i) range.shoot();
  if (static_cast<int64_t>(range.shells().size()) != state.range(0)) {
    return state.SkipWithError("the earlier shells did not all stay in the air");
  }
  for (auto _ : state) {
    range.shoot();
    state.PauseTiming();
    range.dropNewestShell();
    state.ResumeTiming();
  }
  state.counters["shells"] = static_cast<double>(range.shells().size());
}
BENCHMARK(BM_OneShotWithShellsInFlight)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Shells fly 0.55 s or longer; a fresh volley every 24 frames keeps 30 up.
void frameWithThirtyShells(benchmark::State& state, bool draw) {
  Range range(draw);
  if (!range.ok()) return state.SkipWithError("the range did not build");
  int framesOfVolley = 0;
  for (auto _ : state) {
    if (framesOfVolley == 0) {
      state.PauseTiming();
      range.dropShells();
      for (int i = 0; i < 30; ++i) range.shoot();
      state.ResumeTiming();
    }
    range.frame();
    framesOfVolley = (framesOfVolley + 1) % 24;
  }
  state.counters["shells"] = static_cast<double>(range.shells().size());
}

void BM_FrameWith30ShellsInFlight(benchmark::State& state) { frameWithThirtyShells(state, false); }
void BM_FrameWith30ShellsInFlightDrawn(benchmark::State& state) { frameWithThirtyShells(state, true); }
BENCHMARK(BM_FrameWith30ShellsInFlight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWith30ShellsInFlightDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
