#pragma once
// The screen on which the player loads the revolver chamber by chamber: the
// open cylinder with a cartridge in each loaded chamber, the spare cartridges
// beside it, and a back button. Every change goes straight into the cylinder;
// the revolver screen spins it when it comes back on stage.

#include <vector>

#include "core/Event.h"
#include "core/Scene.h"
#include "core/Touch.h"
#include "layout/LayoutInterfaces.h"
#include "layout/NodeLoader.h"
#include "widgets/Sprite.h"

class RevolverGunBulletController;

class RevolverGunLoadBulletUI : public ge::Layer,
                                public ge::SelectorResolver,
                                public ge::MemberAssigner,
                                public ge::NodeLoaderListener {
 public:
  static RevolverGunLoadBulletUI* create();
  // Null when the layout cannot be read.
  static ge::Scene* createScene(RevolverGunBulletController* controller);
  static RevolverGunLoadBulletUI* createNode();
  ~RevolverGunLoadBulletUI() override;

  void requestLayout();
  // Toggles the chamber the sprite's tag names.
  void onLoadedBulletTouched(ge::Sprite* chamber);
  // Fills the cylinder, or empties it when it is full.
  void onBulletsTouhed();
  void onBackMenu(ge::Ref* sender);

  bool onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) override;
  ge::ControlHandler onResolveControlSelector(ge::Ref* target, const char* selectorName) override;
  ge::MenuItemHandler onResolveMenuItemSelector(ge::Ref* target, const char* selectorName) override;
  void onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) override;

  // --- reading the state (tests) ----------------------------------------------
  const std::vector<ge::Sprite*>& getLoadedBulletSprites() const { return loadedBullets; }
  const std::vector<ge::Sprite*>& getSpareBulletSprites() const { return spareBullets; }

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  RevolverGunLoadBulletUI() = default;

 private:
  void addTouchesListener();
  void onTouchesBegan(const std::vector<ge::Touch*>& touches, ge::Event* event);

  ge::RefPtr<ge::Sprite> spLoadedBullet1;  // "sp_loaded_bullet_1"
  ge::RefPtr<ge::Sprite> spLoadedBullet2;  // "sp_loaded_bullet_2"
  ge::RefPtr<ge::Sprite> spLoadedBullet3;  // "sp_loaded_bullet_3"
  ge::RefPtr<ge::Sprite> spLoadedBullet4;  // "sp_loaded_bullet_4"
  ge::RefPtr<ge::Sprite> spLoadedBullet5;  // "sp_loaded_bullet_5"
  ge::RefPtr<ge::Sprite> spLoadedBullet6;  // "sp_loaded_bullet_6"
  ge::RefPtr<ge::Sprite> spBullet1;        // "sp_bullet_1"
  ge::RefPtr<ge::Sprite> spBullet2;        // "sp_bullet_2"
  ge::RefPtr<ge::Sprite> spBullet3;        // "sp_bullet_3"
  ge::RefPtr<ge::Sprite> spBullet4;        // "sp_bullet_4"
  ge::RefPtr<ge::Sprite> spBullet5;        // "sp_bullet_5"
  ge::RefPtr<ge::Sprite> spBullet6;        // "sp_bullet_6"
  std::vector<ge::Sprite*> loadedBullets;  // chamber i at position i
  std::vector<ge::Sprite*> spareBullets;
  RevolverGunBulletController* bulletController = nullptr;
};

class RevolverGunLoadBulletUILoader : public ge::LayerLoader {
 public:
  static RevolverGunLoadBulletUILoader* loader();

 protected:
  ge::Node* createNode(ge::Node* parent, ge::PropertyReader& props) override;
};
