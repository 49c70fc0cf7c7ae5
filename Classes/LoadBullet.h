#pragma once
// The magazine row of a firing range: one cartridge icon per round, hidden
// from the right as the gun fires, refilled by reload. The gun screen, the
// control panel's reload layer and the revolver all use it.

#include <vector>

#include "core/Event.h"
#include "core/Math.h"
#include "core/Scene.h"
#include "core/Touch.h"
#include "widgets/Sprite.h"

class DataGunInfo;
class GunPlaySetting;

class LoadBullet : public ge::Layer {
 public:
  static LoadBullet* create();
  // The ordinary row for `gun` (the revolver range makes its own magazine).
  static LoadBullet* createLayer(DataGunInfo* gun);
  // Makes `magazine`, a new one of any magazine class, the full row for
  // `gun`; null stays null.
  static LoadBullet* setUpLayer(LoadBullet* magazine, DataGunInfo* gun);

  ~LoadBullet() override;

  // --- virtual operations, in this order (the revolver overrides some) -----
  virtual void onTouchesBegan(const std::vector<ge::Touch*>& touches, ge::Event* event);
  virtual void onTouchesMoved(const std::vector<ge::Touch*>& touches, ge::Event* event);
  virtual void onTouchesEnded(const std::vector<ge::Touch*>& touches, ge::Event* event);
  virtual void reload();
  virtual void onBulletContainerTouched();
  virtual void initData();
  virtual void requestLayout();
  virtual bool isBulletEmpty();
  virtual void fireOneBullet();
  virtual int getIRemineBullets();
  virtual int getBulletsNum();
  virtual int getFireBulletsNum();
  // Width and height of the full row, without building it.
  virtual ge::Vec2 getBulletSize();
  virtual void setZero();
  virtual void setPlaySetting(GunPlaySetting* setting);

  void initUI();
  void addTouchesListener();
  void playNoBulletAnimation();
  void stopNoBulletAnimation();
  // Changes no sprite: the caller lays out.
  void setRemineBullets(int n);
  ge::Node* getContainerNode();

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  LoadBullet() = default;

  DataGunInfo* gunInfo = nullptr;
  std::vector<ge::Sprite*> bulletSprites;  // children of containerNode
  ge::Node* containerNode = nullptr;       // child of the magazine
  std::vector<ge::Sprite*> bulletBgSprites;
  int remineBullets = 0;
  int fireBulletsNum = 0;
  GunPlaySetting* playSetting = nullptr;
};
