#pragma once
// The bomb's screen, its animation half: the timeline "delay" sets the bomb
// off, and when it ends the ring shows again. Pulling the ring by touch is
// Gun_07_02's, the class the layout names for its root.

#include "core/Event.h"
#include "core/Ref.h"
#include "core/Scene.h"
#include "layout/AnimationManager.h"
#include "layout/LayoutInterfaces.h"
#include "layout/NodeLoader.h"
#include "widgets/Sprite.h"

class DataGunInfo;
class GunPlaySetting;

class GunBomb : public ge::Layer,
                public ge::SelectorResolver,
                public ge::MemberAssigner,
                public ge::NodeLoaderListener {
 public:
  static GunBomb* create();
  // Holds the screen only for gun "02" of category "08"; empty for any other gun.
  static ge::Scene* createScene(DataGunInfo* gun);
  ~GunBomb() override;

  // --- virtual operations, in this order -------------------------------------
  virtual void playBombAnimation();
  // The "delay" timeline's end; the node it passes is not used.
  virtual void onBombFinished(ge::Node* node);

  virtual void onKeyPressed(ge::EventKeyboard::KeyCode code, ge::Event* event);

  // --- layout binding ----------------------------------------------------------
  bool onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) override;
  ge::ControlHandler onResolveControlSelector(ge::Ref* target, const char* selectorName) override;
  ge::MenuItemHandler onResolveMenuItemSelector(ge::Ref* target, const char* selectorName) override;
  ge::CallFuncHandler onResolveCallFuncSelector(ge::Ref* target, const char* selectorName) override;
  void onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) override;
  void setAnimationManager(ge::AnimationManager* manager);

  void addBackKeyListener();

  // --- reading the state (tests) -----------------------------------------------
  DataGunInfo* getGunInfo() const { return gunInfo; }
  GunPlaySetting* getPlaySetting() const { return playSetting.get(); }
  ge::Sprite* getRing() const { return ring.get(); }
  bool isExploding() const { return exploding; }

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  // Loads the sheets the layout's pictures come from.
  GunBomb();

  ge::RefPtr<GunPlaySetting> playSetting;  // "playSetting"
  DataGunInfo* gunInfo = nullptr;
  ge::RefPtr<ge::Sprite> ring;             // "sp_link"
  bool exploding = false;
  ge::RefPtr<ge::AnimationManager> animationManager;
};
