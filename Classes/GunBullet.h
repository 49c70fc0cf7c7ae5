#pragma once
// An object thrown out by one shot (a shell, a rocket): read from its
// category's layout, it flies one of the layout's timelines, picked at
// random, and removes itself when that timeline is over.

#include "core/Node.h"
#include "core/Ref.h"
#include "layout/AnimationManager.h"
#include "layout/LayoutInterfaces.h"
#include "layout/NodeLoader.h"

class DataGunInfo;

class GunBullet : public ge::Node,
                  public ge::SelectorResolver,
                  public ge::MemberAssigner,
                  public ge::NodeLoaderListener {
 public:
  static GunBullet* create();
  // Reads "ccb/Gun/<type>/gun_<type>_bullet.ccbi"; null when the file is
  // missing or its root is not a GunBullet.
  static GunBullet* createNode(DataGunInfo* gun);

  void setAnimationManager(ge::AnimationManager* manager);
  // The caller adds the node to a parent first and keeps no reference.
  void fire();
  void onFireFinished(float dt);

  bool onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) override;
  ge::ControlHandler onResolveControlSelector(ge::Ref* target, const char* selectorName) override;
  ge::MenuItemHandler onResolveMenuItemSelector(ge::Ref* target, const char* selectorName) override;
  void onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) override;

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  GunBullet() = default;

 private:
  ge::RefPtr<ge::AnimationManager> animationManager;
};

class GunBulletLoader : public ge::NodeLoader {
 public:
  static GunBulletLoader* loader();

 protected:
  ge::Node* createNode(ge::Node* parent, ge::PropertyReader& props) override;
};
