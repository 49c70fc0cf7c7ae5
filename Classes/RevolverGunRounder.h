/*
 * Declares a layer that binds its own layout members, together with the loader that lets a layout
 * create it. Loading fills the sprite and hooks up the touches. The bullet controller and the
 * animation manager come in separately through the setters, and the touch handler checks for each
 * before using it.
 */
#pragma once
// The revolver's cylinder picture on the gun screen. Touching it spins the
// cylinder to a random position instead of firing.

#include "core/Event.h"
#include "core/Scene.h"
#include "core/Touch.h"
#include "layout/AnimationManager.h"
#include "layout/LayoutInterfaces.h"
#include "layout/NodeLoader.h"
#include "widgets/Sprite.h"

class RevolverGunBulletController;

class RevolverGunRounder : public ge::Layer,
                           public ge::SelectorResolver,
                           public ge::MemberAssigner,
                           public ge::NodeLoaderListener {
 public:
  static RevolverGunRounder* create();
  ~RevolverGunRounder() override;

  void setRevolverGunBulletController(RevolverGunBulletController* controller);
  void setAnimationManager(ge::AnimationManager* manager);
  // The spinning cylinder: the layout's timeline 0.
  void playRoundAnimation();

  // True claims the touch, and with it the later move and end calls; false lets it pass.
  bool onTouchBegan(ge::Touch* touch, ge::Event* event);
  void onTouchMoved(ge::Touch* touch, ge::Event* event);
  void onTouchEnded(ge::Touch* touch, ge::Event* event);

  bool onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) override;
  ge::ControlHandler onResolveControlSelector(ge::Ref* target, const char* selectorName) override;
  ge::MenuItemHandler onResolveMenuItemSelector(ge::Ref* target, const char* selectorName) override;
  void onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) override;

  ge::Sprite* getRounderSprite() const { return spRounder.get(); }
  ge::AnimationManager* getAnimationManager() const { return animationManager.get(); }

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  RevolverGunRounder() = default;

 private:
  void addTouchListener();

  ge::RefPtr<ge::Sprite> spRounder;  // "sp_rounder"
  // Null until set, and not owned.
  RevolverGunBulletController* bulletController = nullptr;
  // A counted reference, unlike the controller, so the manager stays alive while this layer holds
  // it. While it is null, no spin is played.
  ge::RefPtr<ge::AnimationManager> animationManager;
};

class RevolverGunRounderLoader : public ge::LayerLoader {
 public:
  static RevolverGunRounderLoader* loader();

 protected:
  ge::Node* createNode(ge::Node* parent, ge::PropertyReader& props) override;
};
