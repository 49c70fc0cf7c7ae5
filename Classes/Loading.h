#pragma once
// The unlock progress display of a firing range: the next locked gun of the
// category under a mask that shrinks as unlock points come in, a percentage
// label, and a button that opens the gun once the mask is gone.

#include "core/Scene.h"
#include "layout/AnimationManager.h"
#include "layout/LayoutInterfaces.h"
#include "layout/NodeLoader.h"
#include "widgets/ControlButton.h"
#include "widgets/Label.h"
#include "widgets/ProgressTimer.h"
#include "widgets/Sprite.h"

class DataGunInfo;
class LoadBullet;

class Loading : public ge::Layer,
                public ge::SelectorResolver,
                public ge::MemberAssigner,
                public ge::NodeLoaderListener {
 public:
  static Loading* create();
  ~Loading() override;

  void setAnimationManager(ge::AnimationManager* manager);
  void addLoadingBar();
  // `gun` is the category's next gun to unlock; needed before any progress call.
  void setGunInfoAndLoadBullet(DataGunInfo* gun, LoadBullet* magazine);
  void setSpGun(ge::Sprite* sprite);
  // Adds `delta` unlock points to the category and animates the mask.
  void setLoadingBar(int delta);
  void setLoadingBarFinished(ge::Node* sender);
  void onGoToGun(ge::Ref* sender, ge::Control::EventType event);

  bool onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) override;
  ge::ControlHandler onResolveControlSelector(ge::Ref* target, const char* selectorName) override;
  ge::MenuItemHandler onResolveMenuItemSelector(ge::Ref* target, const char* selectorName) override;
  void onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) override;

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  Loading() = default;

 private:
  ge::RefPtr<ge::Sprite> spGun;          // "sp_gun"
  ge::RefPtr<ge::Sprite> spEffect;       // "sp_effect"
  ge::RefPtr<ge::Sprite> spLoadingBar;   // "sp_loading_bar"
  ge::RefPtr<ge::Label> lbJindu;         // "lb_jindu"
  ge::RefPtr<ge::Layer> layerZhezhao;    // "layer_zhezhao"
  ge::RefPtr<ge::ControlButton> btGoToGun;  // "bt_go_to_gun"
  ge::ProgressTimer* progressBar = nullptr;  // child of layer_zhezhao
  DataGunInfo* gunInfo = nullptr;
  LoadBullet* loadBullet = nullptr;
  ge::RefPtr<ge::AnimationManager> animationManager;
};

class LoadingLoader : public ge::LayerLoader {
 public:
  static LoadingLoader* loader();

 protected:
  ge::Node* createNode(ge::Node* parent, ge::PropertyReader& props) override;
};
