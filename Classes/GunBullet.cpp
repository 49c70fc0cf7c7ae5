/*
 * Builds and flies the object a shot throws out. createNode reads the category's layout and hands
 * the new node its animation manager; fire then picks one timeline, runs it and sets a timer of
 * the same length that removes the node. Until createNode has set the manager, fire finds no
 * timelines and removes the node at once.
 */
#include "GunBullet.h"

#include <string>
#include <vector>

#include "DataGunInfo.h"
#include "DataGunType.h"
#include "GameLoaders.h"
#include "QXRandom.h"
#include "core/Log.h"
#include "layout/LayoutReader.h"

namespace {

constexpr const char* kFinishKey = "GunBullet::onFireFinished";

// A category code "03" gives "ccb/Gun/03/gun_03_bullet.ccbi".
std::string layoutFile(const std::string& type) { return "ccb/Gun/" + type + "/gun_" + type + "_bullet.ccbi"; }

}  // namespace

GunBullet* GunBullet::create() { return ge::createRef<GunBullet>(); }

// Every shot builds a shell, so its layout is kept compiled between shots.
GunBullet* GunBullet::createNode(DataGunInfo* gun) {
  ge::LayoutReader reader(GameLoaders::library());
  // The cast turns both a failed read and a root of another class into null, which the caller must
  // check.
  auto* bullet = dynamic_cast<GunBullet*>(reader.readKeptNodeGraphFromFile(layoutFile(gun->getGunType()->getType())));
  if (bullet != nullptr) bullet->setAnimationManager(reader.getAnimationManager());
  return bullet;
}

void GunBullet::setAnimationManager(ge::AnimationManager* manager) { animationManager.reset(manager); }

void GunBullet::fire() {
  const std::vector<ge::AnimationManager::SequenceInfo> sequences =
      animationManager ? animationManager->getSequences() : std::vector<ge::AnimationManager::SequenceInfo>{};
  // Nothing to fly (and nothing to pick from): leave at once instead of staying forever.
  if (sequences.empty()) {
    ge::log("GunBullet: a bullet layout without timelines cannot be fired");
    removeFromParent();
    return;
  }
  // The remainder keeps the index in range: a random 7 with 3 timelines picks index 1. The empty
  // check above also prevents a division by zero.
  const ge::AnimationManager::SequenceInfo& picked = sequences[QXRandom::platformRandom() % sequences.size()];
  animationManager->runAnimationsForSequenceNamed(picked.name);
  scheduleOnce([this](float dt) { onFireFinished(dt); }, picked.duration, kFinishKey);
}

void GunBullet::onFireFinished(float) { removeFromParent(); }

bool GunBullet::onAssignMember(ge::Ref*, const char*, ge::Node*) { return false; }

ge::ControlHandler GunBullet::onResolveControlSelector(ge::Ref*, const char*) { return nullptr; }

ge::MenuItemHandler GunBullet::onResolveMenuItemSelector(ge::Ref*, const char*) { return nullptr; }

void GunBullet::onNodeLoaded(ge::Node*, ge::NodeLoader*) {}

GunBulletLoader* GunBulletLoader::loader() { return ge::createRef<GunBulletLoader>(); }

ge::Node* GunBulletLoader::createNode(ge::Node*, ge::PropertyReader&) { return GunBullet::create(); }
