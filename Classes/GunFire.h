#pragma once
// The muzzle flash: a small layout of its own inside a gun layout. Each shot
// shows the flash picture and restarts the layout's first timeline, which
// hides the picture again at its end.

#include "core/Node.h"
#include "core/Ref.h"
#include "layout/AnimationManager.h"
#include "layout/LayoutInterfaces.h"
#include "layout/NodeLoader.h"
#include "widgets/Sprite.h"

class GunFire : public ge::Node,
                public ge::SelectorResolver,
                public ge::MemberAssigner,
                public ge::NodeLoaderListener {
 public:
  static GunFire* create();
  ~GunFire() override;

  void setAnimationManager(ge::AnimationManager* manager);
  void fire();

  bool onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) override;
  ge::ControlHandler onResolveControlSelector(ge::Ref* target, const char* selectorName) override;
  ge::MenuItemHandler onResolveMenuItemSelector(ge::Ref* target, const char* selectorName) override;
  void onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) override;

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  GunFire() = default;

 private:
  ge::RefPtr<ge::AnimationManager> animationManager;
  ge::RefPtr<ge::Sprite> spFire;  // "sp_fire"
};

class GunFireLoader : public ge::NodeLoader {
 public:
  static GunFireLoader* loader();

 protected:
  ge::Node* createNode(ge::Node* parent, ge::PropertyReader& props) override;
};
