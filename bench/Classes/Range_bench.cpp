// A shot on the demo pistol's range (gun 01 of category 01), measured from
// the touch reaching the engine to its shell node in flight: the gate, the
// shot timeline with its sound keyframe, the flash, the magazine, the shell
// read from its layout and started, the unlock bar and the vibration call
// (which falls back at once: no Java VM runs here). Then one frame of the
// range with 30 shells in the air, without and with off-screen drawing.
// The shot is timed again with 1,000 shells in the air beside none.
//
// Every shot also adds its unlock point to the settings store (a record in
// its journal of sets) and moves the unlock bar; a second variant opens
// every pistol first, so that the shot earns nothing and their share shows.
//
// Processor time moves 0.1 s per read, so the shot gate never holds a shot
// back; auto-reload is on, so the magazine never runs dry.

#include <benchmark/benchmark.h>

#include <vector>

#include "DataManager.h"
#include "RangeFixture.h"

namespace {

class Range {
 public:
  // `unlockAll`: every pistol is open, so shots earn no unlock points and
  // write nothing to the settings store.
  explicit Range(bool draw, bool unlockAll = false)
      : _range("bench-range", draw, [unlockAll] {
          if (!unlockAll) return;
          for (DataGunInfo* gun : ConfigData::getInstance()->getAllTypes().front()->getGuns()) {
            DataManager::unlockGun(gun);
          }
        }) {}

  bool ok() const { return _range.ok(); }
  void shoot() { _range.shoot(); }
  void frame() { _range.driver.step(1); }
  std::vector<GunBullet*> shells() const { return _range.shells(); }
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
  bench::RangeFixture _range;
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
// The same shot without the unlock point: no settings write, no bar.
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
