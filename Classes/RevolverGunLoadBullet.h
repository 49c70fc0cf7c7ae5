#pragma once
// The revolver's magazine row: it shows as many cartridges as the cylinder
// has loaded chambers, refills through the cylinder without an ad, and
// opens the loading screen when its row is touched.

#include "LoadBullet.h"

class RevolverGunBulletController;

class RevolverGunLoadBullet : public LoadBullet {
 public:
  static RevolverGunLoadBullet* create();
  ~RevolverGunLoadBullet() override;

  void setRevolverGunBulletController(RevolverGunBulletController* controller);
  RevolverGunBulletController* getRevolverGunBulletController() const { return bulletController; }

  // Also when the revolver screen comes back from the loading screen: the
  // counter follows what was loaded there.
  void onEnter() override;
  void reload() override;
  void onBulletContainerTouched() override;
  void initData() override;
  void requestLayout() override;
  bool isBulletEmpty() override;
  void fireOneBullet() override;

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  RevolverGunLoadBullet() = default;

 private:
  int loadedChambers() const;

  RevolverGunBulletController* bulletController = nullptr;
};
