#include "RevolverGun.h"

#include "DataGunInfo.h"
#include "LoadBullet.h"
#include "RevolverChance.h"
#include "RevolverGunBulletController.h"
#include "RevolverGunLoadBullet.h"
#include "RevolverGunRounder.h"
#include "core/Log.h"
#include "layout/MemberBinding.h"
#include "resources/UserDefault.h"

namespace {

constexpr const char* kShootGuideKey = "newPlayerGuide_shoot";

}  // namespace

RevolverGun* RevolverGun::create() { return ge::createRef<RevolverGun>(); }

RevolverGun::~RevolverGun() { ge::log("~RevolverGun"); }

// --- building ----------------------------------------------------------------------------

void RevolverGun::initUI() {
  Gun::initUI();
  revolverChance.reset(RevolverChance::createWithChamberSize(gunInfo->getBulletNum()));
  bulletController.reset(RevolverGunBulletController::create());
  bulletController->setRevolverChance(revolverChance.get());
  bulletController->setRevolverGun(this);
  auto* magazine = dynamic_cast<RevolverGunLoadBullet*>(loadBullet);
  bulletController->setRevolverGunLoadBullet(magazine);
  if (magazine != nullptr) magazine->setRevolverGunBulletController(bulletController.get());
  if (gunRounder) gunRounder->setRevolverGunBulletController(bulletController.get());
  refreshChanceLabel();
}

// The cylinder is the root of its own included layout, so the reader keeps
// a separate animation manager for it.
void RevolverGun::takeAnimationManagers(const ge::LayoutReader& reader) {
  Gun::takeAnimationManagers(reader);
  if (gunRounder) gunRounder->setAnimationManager(reader.getAnimationManagerForNode(gunRounder.get()));
}

// Opening a revolver range is not one of the analytics' counts.
void RevolverGun::countOpening(DataGunInfo*) {}

LoadBullet* RevolverGun::createMagazine() { return LoadBullet::setUpLayer(RevolverGunLoadBullet::create(), gunInfo); }

// Every entry, also back from the loading screen: a newly loaded cylinder
// starts from a random position with fresh odds.
void RevolverGun::onEnter() {
  Gun::onEnter();
  if (gunRounder) gunRounder->playRoundAnimation();
  if (bulletController) bulletController->refreshBulletStates();
}

// --- layout binding ----------------------------------------------------------------------

bool RevolverGun::onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) {
  if (Gun::onAssignMember(target, memberName, node)) return true;
  ge::MemberBinder bind(this, target, memberName, node);
  bind("gunRounder", gunRounder)("lb_chance", chanceLabel)("layer_new_player_fire", shootGuideLayer);
  GE_ASSERT(!bind.wrongClass(), "RevolverGun: layout member of the wrong class");
  return bind.claimed();
}

void RevolverGun::onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) {
  Gun::onNodeLoaded(node, loader);
  hideAllNewPlayerGuides();
}

// --- shooting ------------------------------------------------------------------------------

// With auto-reload on, an emptied cylinder is refilled before the pull, so
// the pull meets a cartridge.
void RevolverGun::onGunTouched() {
  autoReloadBullets();
  if (bulletController->fireOneBullet()) {
    startFire();
  } else {
    fireAsNoBullet();
  }
  refreshChanceLabel();
}

// Only pulls that meet a cartridge get here, so no gate between shots; a
// revolver throws out no shell and does not vibrate.
void RevolverGun::fireOneTime(float) {
  playFireAnimation();
  ge::UserDefault::getInstance()->setBoolForKey(kShootGuideKey, true);
  hideAllNewPlayerGuides();
  setLoadingBar(1);
  checkBottleHit();
}

void RevolverGun::refreshChanceLabel() {
  if (chanceLabel && revolverChance) chanceLabel->setString(revolverChance->getChanceString());
}

void RevolverGun::hideAllNewPlayerGuides() {
  if (shootGuideLayer) shootGuideLayer->setVisible(false);
}

// --- loader ----------------------------------------------------------------------------------

RevolverGunLoader* RevolverGunLoader::loader() { return ge::createRef<RevolverGunLoader>(); }

ge::Node* RevolverGunLoader::createNode(ge::Node*, ge::PropertyReader&) { return RevolverGun::create(); }
