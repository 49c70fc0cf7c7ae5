#pragma once
// The rocket launcher's screen. It is not aimed: the player drags the rocket
// from its rest onto the launcher, it slides into place, and the next touch
// anywhere on the screen launches it (the launcher's firing timeline, the
// front flash and the back blast, a flying rocket). When the firing timeline
// ends, a fresh rocket lies at its rest again.
//
// The layout's root is a Gun_07_01, which derives from this class.

#include <vector>

#include "core/Event.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/Scene.h"
#include "core/Touch.h"
#include "layout/AnimationManager.h"
#include "layout/LayoutInterfaces.h"
#include "layout/NodeLoader.h"
#include "widgets/LayerColor.h"
#include "widgets/Sprite.h"

class DataGunInfo;
class GunFire;
class GunPlaySetting;

class GunRocket : public ge::Layer,
                  public ge::SelectorResolver,
                  public ge::MemberAssigner,
                  public ge::NodeLoaderListener {
 public:
  static GunRocket* create();
  // Holds the screen only for gun "01" of category "08"; empty for any other gun.
  static ge::Scene* createScene(DataGunInfo* gun);
  ~GunRocket() override;

  // --- virtual operations, in this order -------------------------------------
  virtual void fire();
  // The firing timeline's end; the node it passes is not used.
  virtual void onFireFinished(ge::Node* node);

  // --- engine layer hooks -----------------------------------------------------
  virtual void onTouchesBegan(const std::vector<ge::Touch*>& touches, ge::Event* event);
  virtual void onTouchesMoved(const std::vector<ge::Touch*>& touches, ge::Event* event);
  virtual void onTouchesEnded(const std::vector<ge::Touch*>& touches, ge::Event* event);
  virtual void onKeyPressed(ge::EventKeyboard::KeyCode code, ge::Event* event);

  // --- layout binding ----------------------------------------------------------
  bool onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) override;
  ge::ControlHandler onResolveControlSelector(ge::Ref* target, const char* selectorName) override;
  ge::MenuItemHandler onResolveMenuItemSelector(ge::Ref* target, const char* selectorName) override;
  ge::CallFuncHandler onResolveCallFuncSelector(ge::Ref* target, const char* selectorName) override;
  void onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) override;
  void setAnimationManager(ge::AnimationManager* manager);

  void addTouchesListener();
  void addBackKeyListener();

  // --- loading and firing ------------------------------------------------------
  void playLoadBulletAnimation();
  void onLoadBulletAnimationFinished();
  void playBulletAnimation();

  // --- reading the state (tests) -----------------------------------------------
  DataGunInfo* getGunInfo() const { return gunInfo; }
  GunPlaySetting* getPlaySetting() const { return playSetting.get(); }
  ge::Layer* getGunLayer() const { return gunLayer.get(); }
  GunFire* getFireHead() const { return fireHead.get(); }
  GunFire* getFireTail() const { return fireTail.get(); }
  ge::Node* getBulletAnimNode() const { return bulletAnimNode.get(); }
  ge::Sprite* getRocket() const { return rocket.get(); }
  ge::LayerColor* getLoadZone() const { return loadZone.get(); }
  ge::LayerColor* getGrip() const { return grip.get(); }
  const ge::Vec2& getRocketHome() const { return rocketHome; }
  const ge::Vec2& getGripHome() const { return gripHome; }
  bool isLoaded() const { return loaded; }
  bool isFiring() const { return firing; }
  bool isDragging() const { return dragging; }

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  // Loads the sheets the layout's pictures come from.
  GunRocket();

  ge::RefPtr<GunPlaySetting> playSetting;  // "playSetting"
  DataGunInfo* gunInfo = nullptr;
  bool loaded = false;
  bool firing = false;
  bool dragging = false;
  ge::Vec2 rocketHome;
  ge::Vec2 gripHome;
  ge::RefPtr<ge::Layer> gunLayer;            // "ly_gun"
  ge::RefPtr<GunFire> fireHead;              // "fire_head"
  ge::RefPtr<GunFire> fireTail;              // "fire_tail"
  ge::RefPtr<ge::Node> bulletAnimNode;       // "node_bullet_anim"
  ge::RefPtr<ge::Sprite> rocket;             // "sp_bullet"
  ge::RefPtr<ge::LayerColor> loadZone;       // "lc_touch_point_base"
  ge::RefPtr<ge::LayerColor> grip;           // "lc_touch_point_bullet"
  ge::RefPtr<ge::AnimationManager> animationManager;
};
