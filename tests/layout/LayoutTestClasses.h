#pragma once
// Classes built the way the game's layout-bound classes are: a layer that
// implements the three layout interfaces, a loader named after it, members
// bound through MemberBinder, selectors through the lookup tables. Every
// callback writes to the journal so tests can check what happened and when.

#include <string>
#include <vector>

#include "core/Scene.h"
#include "layout/AnimationManager.h"
#include "layout/LayoutInterfaces.h"
#include "layout/NodeLoader.h"
#include "widgets/ControlButton.h"
#include "widgets/MenuItem.h"
#include "widgets/Sprite.h"

namespace layout_test {

// What the test classes did, in order.
std::vector<std::string>& journal();

class TestPanel : public ge::Layer,
                  public ge::SelectorResolver,
                  public ge::MemberAssigner,
                  public ge::NodeLoaderListener {
 public:
  static TestPanel* create() { return ge::createRef<TestPanel>(); }
  ~TestPanel() override;

  bool onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) override;
  ge::ControlHandler onResolveControlSelector(ge::Ref* target, const char* name) override;
  ge::MenuItemHandler onResolveMenuItemSelector(ge::Ref* target, const char* name) override;
  ge::CallFuncHandler onResolveCallFuncSelector(ge::Ref* target, const char* name) override;
  void onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) override;

  void onPanelOpened(ge::Node* sender);
  void onPanelBtn(ge::Ref* sender, ge::Control::EventType event);

  ge::RefPtr<ge::Sprite> badge;  // "sp_badge"
};

class TestPanelLoader : public ge::LayerLoader {
 public:
  static TestPanelLoader* loader() { return ge::createRef<TestPanelLoader>(); }

 protected:
  ge::Node* createNode(ge::Node*, ge::PropertyReader&) override { return TestPanel::create(); }
};

class TestScreen : public ge::Layer,
                   public ge::SelectorResolver,
                   public ge::MemberAssigner,
                   public ge::NodeLoaderListener {
 public:
  static TestScreen* create() { return ge::createRef<TestScreen>(); }
  ~TestScreen() override;

  bool onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) override;
  ge::ControlHandler onResolveControlSelector(ge::Ref* target, const char* name) override;
  ge::MenuItemHandler onResolveMenuItemSelector(ge::Ref* target, const char* name) override;
  ge::CallFuncHandler onResolveCallFuncSelector(ge::Ref* target, const char* name) override;
  void onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) override;

  void setAnimationManager(ge::AnimationManager* manager) { animationManager.reset(manager); }

  void onOkBtn(ge::Ref* sender, ge::Control::EventType event);
  void onMenuItem(ge::Ref* sender);
  void onShotHalf(ge::Node* sender);
  void onShotEnd(ge::Node* sender);

  // Layout members, in the order the class declares them.
  ge::RefPtr<ge::ControlButton> okButton;   // "btn_ok"
  ge::RefPtr<ge::Sprite> icon;              // "sp_icon"
  ge::RefPtr<ge::Layer> panelLayer;         // "layer_panel"
  ge::RefPtr<ge::Node> anchor;              // "node_anchor" (any node)
  ge::RefPtr<ge::MenuItemImage> goItem;     // "item_go"
  ge::RefPtr<TestPanel> panel;              // "panel" (an included file's root)
  ge::RefPtr<ge::AnimationManager> animationManager;
  int loadedCount = 0;
};

class TestScreenLoader : public ge::LayerLoader {
 public:
  static TestScreenLoader* loader() { return ge::createRef<TestScreenLoader>(); }

 protected:
  ge::Node* createNode(ge::Node*, ge::PropertyReader&) override { return TestScreen::create(); }
};

}  // namespace layout_test
