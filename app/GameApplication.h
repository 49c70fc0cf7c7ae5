#pragma once
// The game's application object: the engine calls it once the display is
// ready, when the app goes to the background and when it comes back. Exactly
// one exists per process; the engine's base class registers it on
// construction, so whoever creates it need not keep the pointer.

#include "core/Application.h"

class GameApplication : public ge::Application {
 public:
  GameApplication();
  ~GameApplication() override = default;

  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  void initGLContextAttrs() override;
};
