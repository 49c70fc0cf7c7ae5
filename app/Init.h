#pragma once
// The first scene of a run.

#include <functional>

namespace ge {
class Scene;
}

class Init {
 public:
  Init() = delete;

  // The preload screen.
  static ge::Scene* createScene();

  // Developer shortcut: a host that opens a screen directly (the desktop
  // host's gun option) makes the first scene itself. An empty function
  // restores the preload screen. Never set by the game.
  using SceneFactory = std::function<ge::Scene*()>;
  static void setFirstSceneFactory(SceneFactory factory);
};
