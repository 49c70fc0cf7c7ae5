#include "GunBullet.h"

#include <cstdlib>
#include <string>

#include "DataGunInfo.h"
#include "DataGunType.h"
#include "GunFire.h"
#include "QXRandom.h"
#include "core/Log.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"

namespace {

constexpr const char* kFinishKey = "GunBullet::onFireFinished";

std::string layoutFile(const std::string& type) { return "ccb/Gun/" + type + "/gun_" + type + "_bullet.ccbi"; }

}  // namespace

GunBullet* GunBullet::create() { return ge::createRef<GunBullet>(); }

GunBullet* GunBullet::createNode(DataGunInfo* gun) {
  ge::NodeLoaderLibrary* library = ge::NodeLoaderLibrary::newDefaultLibrary();
  library->registerNodeLoader("GunBullet", GunBulletLoader::loader());
  library->registerNodeLoader("GunFire", GunFireLoader::loader());
  ge::LayoutReader reader(library);
  auto* bullet = dynamic_cast<GunBullet*>(reader.readNodeGraphFromFile(layoutFile(gun->getGunType()->getType())));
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
