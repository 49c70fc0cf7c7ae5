/*
 * Picks a run's first scene: the installed factory's, else the preload screen's.
 */
#include "Init.h"

#include "Preload.h"

namespace {

Init::SceneFactory& firstSceneFactory() {
  // Starts empty, which tests false in createScene.
  static Init::SceneFactory factory;
  return factory;
}

}  // namespace

ge::Scene* Init::createScene() {
  if (const SceneFactory& factory = firstSceneFactory()) return factory();
  return Preload::createScene();
}

void Init::setFirstSceneFactory(SceneFactory factory) { firstSceneFactory() = std::move(factory); }
