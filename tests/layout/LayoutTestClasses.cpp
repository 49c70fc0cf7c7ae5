/*
 * Records what the layout code does to two test layers, so that tests can check which callbacks
 * ran and in what order. Binding, loading and selector calls append to one shared journal, while
 * destruction goes to the log. Resolvers only look names up in small tables and write nothing; the
 * handlers they return write when they are called.
 */
#include "LayoutTestClasses.h"

#include "core/Log.h"
#include "layout/MemberBinding.h"

namespace layout_test {

using namespace ge;

// Built on first use and never emptied here, so a test that checks it has to clear it first.
std::vector<std::string>& journal() {
  static std::vector<std::string> entries;
  return entries;
}

TestPanel::~TestPanel() { ge::log("~TestPanel"); }

bool TestPanel::onAssignMember(Ref* target, const char* memberName, Node* node) {
  // Written before the lookup, so names that no member claims are recorded too.
  journal().push_back(std::string("panel member ") + memberName);
  MemberBinder bind(this, target, memberName, node);
  bind("sp_badge", badge);
  GE_ASSERT(!bind.wrongClass(), "layout member of the wrong class");
  return bind.claimed();
}

ControlHandler TestPanel::onResolveControlSelector(Ref* target, const char* name) {
  return findControlSelector(this, target, name, {{"onPanelBtn", &TestPanel::onPanelBtn}});
}

// No menu items are served by the panel, so every name gives null.
MenuItemHandler TestPanel::onResolveMenuItemSelector(Ref* target, const char* name) { return nullptr; }

CallFuncHandler TestPanel::onResolveCallFuncSelector(Ref* target, const char* name) {
  return findCallFuncSelector(this, target, name, {{"onPanelOpened", &TestPanel::onPanelOpened}});
}

void TestPanel::onNodeLoaded(Node* node, NodeLoader* loader) { journal().push_back("panel loaded"); }

void TestPanel::onPanelOpened(Node* sender) { journal().push_back("onPanelOpened"); }

void TestPanel::onPanelBtn(Ref* sender, Control::EventType event) { journal().push_back("onPanelBtn"); }

TestScreen::~TestScreen() { ge::log("~TestScreen"); }

bool TestScreen::onAssignMember(Ref* target, const char* memberName, Node* node) {
  journal().push_back(std::string("screen member ") + memberName);
  MemberBinder bind(this, target, memberName, node);
  // Each call offers one name and the member it fills; the chained calls share one binder, which
  // gathers the result for both checks below.
  bind("btn_ok", okButton)("sp_icon", icon)("layer_panel", panelLayer)("node_anchor", anchor)("item_go", goItem)(
      "panel", panel);
  GE_ASSERT(!bind.wrongClass(), "layout member of the wrong class");
  return bind.claimed();
}

ControlHandler TestScreen::onResolveControlSelector(Ref* target, const char* name) {
  return findControlSelector(this, target, name, {{"onOkBtn", &TestScreen::onOkBtn}});
}

MenuItemHandler TestScreen::onResolveMenuItemSelector(Ref* target, const char* name) {
  return findMenuItemSelector(this, target, name, {{"onMenuItem", &TestScreen::onMenuItem}});
}

CallFuncHandler TestScreen::onResolveCallFuncSelector(Ref* target, const char* name) {
  return findCallFuncSelector(this, target, name,
                              {{"onShotHalf", &TestScreen::onShotHalf}, {"onShotEnd", &TestScreen::onShotEnd}});
}

void TestScreen::onNodeLoaded(Node* node, NodeLoader* loader) {
  ++loadedCount;
  journal().push_back("screen loaded");
}

void TestScreen::onOkBtn(Ref* sender, Control::EventType event) { journal().push_back("onOkBtn"); }

void TestScreen::onMenuItem(Ref* sender) { journal().push_back("onMenuItem"); }

void TestScreen::onShotHalf(Node* sender) {
  // Tells whether the callback was sent by the screen itself or by some other node.
  journal().push_back(sender == this ? "onShotHalf(screen)" : "onShotHalf(other)");
}

void TestScreen::onShotEnd(Node* sender) { journal().push_back("onShotEnd"); }

}  // namespace layout_test
