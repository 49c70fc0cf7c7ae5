/*
 * Opens a chosen gun's screen over an empty first scene. findGun turns the choice into a catalogue
 * entry or throws, useBrowserStandIn replaces the factory of the first scene, and pushGunScreen
 * builds the screen and pushes it. The factory must be set before the launch uses it, and the push
 * must follow the launch.
 */
#include "GunShortcut.h"

#include "ConfigData.h"
#include "DataGunInfo.h"
#include "DataGunType.h"
#include "Gun.h"
#include "GunBomb.h"
#include "GunRocket.h"
#include "Init.h"
#include "UsageError.h"
#include "core/Director.h"
#include "core/Scene.h"

namespace gunsim {
namespace {

std::string label(const GunChoice& choice) { return choice.type + ":" + choice.index; }

}  // namespace

DataGunInfo* findGun(const GunChoice& choice) {
  for (DataGunType* type : ConfigData::getInstance()->getAllTypes()) {
    if (type->getType() != choice.type) continue;
    for (DataGunInfo* gun : type->getGuns()) {
      if (gun->getIndex() == choice.index) return gun;
    }
    // The first category of the wanted type settles the search: a missing index throws here, and
    // later categories are not looked at.
    throw UsageError("--gun " + label(choice) + ": category " + choice.type + " has no gun " + choice.index);
  }
  throw UsageError("--gun " + label(choice) + ": no category " + choice.type + " in the catalogue");
}

void useBrowserStandIn() {
  Init::setFirstSceneFactory([] { return ge::Scene::create(); });
}

void pushGunScreen(DataGunInfo* gun, const GunChoice& choice) {
  // As the browser opens them: the rocket launcher and the bomb have screens
  // of their own; any other gun, "08" ones included, opens the range.
  ge::Scene* scene = nullptr;
  if (choice.type == "08" && choice.index == "01") {
    scene = GunRocket::createScene(gun);
  } else if (choice.type == "08" && choice.index == "02") {
    scene = GunBomb::createScene(gun);
  } else {
    scene = Gun::createScene(gun);
  }
  // Checked before the push, so the Director is never handed a null scene.
  if (scene == nullptr) throw UsageError("--gun " + label(choice) + ": the gun's screen cannot be built");
  ge::Director::getInstance()->pushScene(scene);
}

}  // namespace gunsim
