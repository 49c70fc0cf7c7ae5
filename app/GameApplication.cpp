#include "GameApplication.h"

#include <sys/time.h>

#include <cstdlib>

#include "Init.h"
#include "LaunchSeed.h"
#include "core/Director.h"
#include "core/GLView.h"
#include "engine-changes/archive/ArchiveReadHook.h"
#include "engine-changes/sound/SoundKeyframeRule.h"

namespace {

constexpr float kDesignWidth = 1280;
constexpr float kDesignHeight = 720;

}  // namespace

// What this game changes inside the engine is switched on with the engine,
// before anything is read: the archive hook in the file reader (idle without
// a package index) and the rule for timeline sounds.
GameApplication::GameApplication() {
  ge::installArchiveReadHook();
  ge::installSoundKeyframeRule();
}

bool GameApplication::applicationDidFinishLaunching() {
  ge::Director* director = ge::Director::getInstance();
  ge::GLView* view = director->getOpenGLView();
  if (view == nullptr) {
    view = ge::GLView::create("My Game");
    director->setOpenGLView(view);
  }
  // Every screen is laid out 720 points high; the width follows the device.
  view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ge::ResolutionPolicy::FIXED_HEIGHT);
  director->setDisplayStats(false);
  director->setAnimationInterval(1.0 / 60);
  director->runWithScene(Init::createScene());

  timeval now{};
  gettimeofday(&now, nullptr);
  srand48(launchSeed(now.tv_sec, now.tv_usec));
  return true;
}

// Only the frame loop stops: timers and actions stand still with it, and the
// whole scene stack waits in memory for the return.
void GameApplication::applicationDidEnterBackground() { ge::Director::getInstance()->stopAnimation(); }

void GameApplication::applicationWillEnterForeground() { ge::Director::getInstance()->startAnimation(); }

void GameApplication::initGLContextAttrs() {
  ge::GLContextAttrs attrs;
  attrs.redBits = 8;
  attrs.greenBits = 8;
  attrs.blueBits = 8;
  attrs.alphaBits = 8;
  attrs.depthBits = 24;
  attrs.stencilBits = 8;
  ge::GLView::setGLContextAttrs(attrs);
}
