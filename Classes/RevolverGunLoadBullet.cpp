/*
 * Shows the cylinder's contents as a row of cartridges. The number of visible sprites and the
 * empty test are both read from the linked cylinder at the moment of asking, while the inherited
 * counter is set separately on entry and on reload. The cylinder is a plain pointer that may still
 * be null.
 */
#include "RevolverGunLoadBullet.h"

#include "QXAndroidUtils.h"
#include "RevolverGunBulletController.h"
#include "RevolverGunLoadBulletUI.h"
#include "core/Director.h"
#include "core/Log.h"

RevolverGunLoadBullet* RevolverGunLoadBullet::create() { return ge::createRef<RevolverGunLoadBullet>(); }

RevolverGunLoadBullet::~RevolverGunLoadBullet() { ge::log("~RevolverGunLoadBullet"); }

void RevolverGunLoadBullet::setRevolverGunBulletController(RevolverGunBulletController* controller) {
  bulletController = controller;
}

// Until the revolver screen links the cylinder there is nothing loaded to show.
int RevolverGunLoadBullet::loadedChambers() const {
  return bulletController != nullptr ? bulletController->getLoadedCount() : 0;
}

void RevolverGunLoadBullet::onEnter() {
  LoadBullet::onEnter();
  setRemineBullets(loadedChambers());
  requestLayout();
}

void RevolverGunLoadBullet::reload() {
  setRemineBullets(RevolverGunBulletController::kChamberCount);
  // The cylinder is filled before the layout, which counts its loaded chambers.
  if (bulletController != nullptr) bulletController->reloadBullets();
  requestLayout();
  // Needed even after the layout, which leaves the animation alone when no cylinder is linked.
  stopNoBulletAnimation();
}

void RevolverGunLoadBullet::onBulletContainerTouched() {
  ge::Scene* scene = RevolverGunLoadBulletUI::createScene(bulletController);
  // Without a scene the current screen stays, but the touch is still counted.
  if (scene != nullptr) ge::Director::getInstance()->pushScene(scene);
  QXAndroidUtils::umengCount("openRevolverBullet");
}

void RevolverGunLoadBullet::initData() { LoadBullet::initData(); }

// Cartridges are shown from the left, whatever chambers hold them.
void RevolverGunLoadBullet::requestLayout() {
  // With two loaded chambers, sprites 0 and 1 are shown and the rest hidden.
  const int loaded = loadedChambers();
  for (size_t j = 0; j < bulletSprites.size(); ++j) {
    bulletSprites[j]->setVisible(static_cast<int>(j) < loaded);
  }
  if (!isBulletEmpty()) stopNoBulletAnimation();
}

bool RevolverGunLoadBullet::isBulletEmpty() { return loadedChambers() == 0; }

void RevolverGunLoadBullet::fireOneBullet() { LoadBullet::fireOneBullet(); }
