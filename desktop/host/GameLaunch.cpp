#include "GameLaunch.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>

#include "Display.h"
#include "EngineObservers.h"
#include "EventLog.h"
#include "GunShortcut.h"
#include "QXRandom.h"
#include "core/Application.h"
#include "core/AutoreleasePool.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "platform/BigFile.h"
#include "resources/AudioEngine.h"
#include "resources/TextureCache.h"
#include "resources/UserDefault.h"

namespace gunsim {
namespace {

// arc4random's stand-in in seeded runs. The standard fixes what the Mersenne
// twister draws for a seed, so a seed means the same draws on any machine
// and in any browser.
std::function<uint32_t()> seededPlatformRandom(long seed) {
  const auto bits = static_cast<unsigned long long>(seed);
  std::seed_seq seq{static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
  return [generator = std::make_shared<std::mt19937>(seq)] { return static_cast<uint32_t>((*generator)()); };
}

}  // namespace

void launchGame(ge::Application& app, const Options& options) {
  DataGunInfo* gun = nullptr;
  if (options.gun) {
    gun = findGun(*options.gun);
    useBrowserStandIn();
  }
  if (options.randomSeed) QXRandom::setPlatformRandomSource(seededPlatformRandom(*options.randomSeed));
  app.applicationDidFinishLaunching();
  if (options.randomSeed) srand48(*options.randomSeed);
  if (gun != nullptr) pushGunScreen(gun, *options.gun);
}

JsonLine refusalLine(const EventLog& log, const std::string& why) {
  return log.event("log").text("tag", "gunsim").text("priority", "error").text("text", why);
}

void tearDownGame(RunParts parts) {
  // A preload worker still reading would outlive the engine it reports to.
  BigFile::shutdownAsyncLoading();
  // Settings that waited in memory for room get their last try while the
  // event log still hears what the store says about them.
  if (parts.observers) ge::UserDefault::getInstance()->flush();
  if (parts.observers) parts.observers->stopObservingPlay();
  ge::Director::getInstance()->reset();
  ge::TextureCache::getInstance()->cancelPendingRequests();
  // What the launch made is only autoreleased when no frame has drained it.
  ge::AutoreleasePool::current().clear();
  parts.display.reset();
  parts.view = nullptr;
  delete parts.app;
  parts.app = nullptr;
  parts.observers.reset();
  ge::setProcessorClock({});
  ge::AudioEngine::setPlaybackClock({});
  QXRandom::setPlatformRandomSource({});
}

}  // namespace gunsim
