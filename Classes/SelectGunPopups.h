#pragma once
// A popup about one locked gun: how many shots unlock it, and a way to go
// and fire the gun whose shots earn that progress. While it is up it keeps
// touches from the screen below. A caller builds it for a gun and adds it
// on top of a running screen.

#include <string>

#include "core/Ref.h"
#include "core/Scene.h"
#include "layout/LayoutInterfaces.h"
#include "layout/NodeLoader.h"
#include "widgets/ControlButton.h"
#include "widgets/Label.h"

class DataGunInfo;

class SelectGunPopups : public ge::Layer,
                        public ge::SelectorResolver,
                        public ge::MemberAssigner,
                        public ge::NodeLoaderListener {
 public:
  static constexpr float kGoToFireDelay = 0.01f;

  static SelectGunPopups* create();
  // Not yet added to any parent; null when the layout cannot be read.
  static SelectGunPopups* createNode(DataGunInfo* gun);
  ~SelectGunPopups() override;

  // "Unlock <name>, need firing <threshold> times".
  static std::string messageFor(DataGunInfo* gun);

  void setMyTouchEnable();
  void setDesc();
  void onCloseClick(ge::Ref* sender, ge::Control::EventType event);
  void onGoToFire(ge::Ref* sender, ge::Control::EventType event);
  // Opens the range of the last open gun before the category's first locked
  // one; with no locked gun the popup stays.
  void delayRemove(float dt);

  // --- layout binding ----------------------------------------------------------
  bool onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) override;
  ge::ControlHandler onResolveControlSelector(ge::Ref* target, const char* selectorName) override;
  ge::MenuItemHandler onResolveMenuItemSelector(ge::Ref* target, const char* selectorName) override;
  void onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) override;

  // --- reading the state (tests) -----------------------------------------------
  DataGunInfo* getGunInfo() const { return gun; }
  ge::Label* getDescLabel() const { return descLabel.get(); }
  ge::Layer* getTouchShieldLayer() const { return touchShieldLayer.get(); }

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  SelectGunPopups() = default;

 private:
  ge::RefPtr<ge::Label> descLabel;         // "lb_desc"
  ge::RefPtr<ge::Layer> touchShieldLayer;  // "layer_touch_shield"
  DataGunInfo* gun = nullptr;              // not owned
};

class SelectGunPopupsLoader : public ge::LayerLoader {
 public:
  static SelectGunPopupsLoader* loader();

 protected:
  ge::Node* createNode(ge::Node* parent, ge::PropertyReader& props) override;
};
