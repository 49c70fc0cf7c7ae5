// Wiring a tree to the code: members and selectors reach the right owner,
// the member-binding rules of the layout-bound classes, and the order of the
// loaded hooks.

#include <gtest/gtest.h>

#include "LayoutTestClasses.h"
#include "LayoutTestSupport.h"
#include "core/AutoreleasePool.h"
#include "layout/MemberBinding.h"
#include "widgets/ControlButton.h"
#include "widgets/MenuItem.h"

namespace layout_test {
namespace {

using namespace ge;

// Takes what the target did not claim, and resolves everything by name.
class CatchAll : public MemberAssigner, public SelectorResolver {
 public:
  bool onAssignMember(Ref* target, const char* name, Node* node) override {
    unclaimed.emplace_back(name);
    return true;
  }
  ControlHandler onResolveControlSelector(Ref*, const char* name) override {
    return [this, n = std::string(name)](Ref*, Control::EventType) { fired.push_back(n); };
  }
  MenuItemHandler onResolveMenuItemSelector(Ref*, const char* name) override {
    return [this, n = std::string(name)](Ref*) { fired.push_back(n); };
  }
  CallFuncHandler onResolveCallFuncSelector(Ref*, const char* name) override {
    return [this, n = std::string(name)](Node*) { fired.push_back(n); };
  }
  std::vector<std::string> unclaimed;
  std::vector<std::string> fired;
};

using LayoutBindingTest = LayoutTest;

TEST_F(LayoutBindingTest, MembersGoToTheRootOfTheFileTheyAreIn) {
  auto* screen = dynamic_cast<TestScreen*>(read("screen.json"));
  ASSERT_NE(screen, nullptr);
  EXPECT_NE(screen->okButton, nullptr);
  EXPECT_NE(screen->icon, nullptr);
  EXPECT_NE(screen->panelLayer, nullptr);  // "owner" with no separate owner: the root
  EXPECT_NE(screen->anchor, nullptr);
  EXPECT_NE(screen->goItem, nullptr);
  ASSERT_NE(screen->panel, nullptr);
  EXPECT_NE(screen->panel->badge, nullptr);  // the included file's member, to the included root
  EXPECT_EQ(screen->okButton->getMemberName(), "btn_ok");
  for (const std::string& entry : journal()) EXPECT_NE(entry, "screen member sp_badge");
  EXPECT_TRUE(assertionLines().empty());
}

// Each member is checked on both screens: the panel layer, marked for the owner, must be on owner
// and missing on the root, and the icon the other way round.
TEST_F(LayoutBindingTest, OwnerTargetsGoToAGivenOwner) {
  auto* owner = TestScreen::create();
  auto* screen = dynamic_cast<TestScreen*>(read("screen.json", owner));
  ASSERT_NE(screen, nullptr);
  EXPECT_NE(owner->panelLayer, nullptr);
  EXPECT_EQ(screen->panelLayer, nullptr);
  EXPECT_NE(screen->icon, nullptr);
  EXPECT_EQ(owner->icon, nullptr);
}

TEST_F(LayoutBindingTest, WrongClassMemberRaisesOneAssertionAndStaysEmpty) {
  auto* screen = dynamic_cast<TestScreen*>(read("members_wrong_class.json"));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->okButton, nullptr);
  const auto lines = assertionLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].priority, LogPriority::Error);
  // The match stops at "line:", before the number, so that moving code within
  // LayoutTestClasses.cpp does not break the test.
  EXPECT_NE(lines[0].text.find("LayoutTestClasses.cpp function:onAssignMember line:"), std::string::npos)
      << lines[0].text;
}

TEST_F(LayoutBindingTest, WrongClassEmptiesAMemberThatWasSet) {
  auto* screen = TestScreen::create();
  Sprite* sprite = Sprite::create();
  ASSERT_TRUE(screen->onAssignMember(screen, "sp_icon", sprite));
  // held counts the reference the icon member has just taken. Assigning a plain Node is still
  // claimed, with true, but empties the member, so the count has to fall by exactly one.
  const unsigned held = sprite->getReferenceCount();
  EXPECT_TRUE(screen->onAssignMember(screen, "sp_icon", Node::create()));
  EXPECT_EQ(screen->icon, nullptr);
  EXPECT_EQ(sprite->getReferenceCount(), held - 1);
}

TEST_F(LayoutBindingTest, NameBoundTwiceKeepsTheLaterNodeAndReleasesTheEarlier) {
  auto* screen = dynamic_cast<TestScreen*>(read("members_duplicate.json"));
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->icon, nullptr);
  EXPECT_EQ(screen->icon->getTag(), 2);
  Node* earlier = screen->getChildByTag(1);
  Node* later = screen->getChildByTag(2);
  ASSERT_NE(earlier, nullptr);
  // Once the frame's pool has let go: the parent's reference, plus the member's for the later one.
  RefPtr<Node> keepEarlier(earlier), keepLater(later), keepScreen(screen);
  AutoreleasePool::current().clear();
  EXPECT_EQ(earlier->getReferenceCount(), 2u);  // parent + keepEarlier
  EXPECT_EQ(later->getReferenceCount(), 3u);    // parent + member + keepLater
}

TEST_F(LayoutBindingTest, NamesMatchExactlyAndUnknownNamesAreNotClaimed) {
  CatchAll fallback;
  reader = std::make_unique<LayoutReader>(testLibrary(), &fallback, &fallback);
  auto* screen = dynamic_cast<TestScreen*>(reader->readNodeGraphFromFile("members_names.json"));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->icon, nullptr);
  // Two spellings in other case, one with a space at the end and one unknown name: the screen
  // declines all four, and the fallback gets them.
  EXPECT_EQ(fallback.unclaimed, (std::vector<std::string>{"SP_ICON", "Sp_Icon", "sp_icon ", "sp_unknown"}));
  EXPECT_TRUE(assertionLines().empty());
}

TEST_F(LayoutBindingTest, SelectorsOfTheThreeKindsReachTheirHandlers) {
  auto* screen = dynamic_cast<TestScreen*>(read("screen.json"));
  ASSERT_NE(screen, nullptr);
  journal().clear();
  // The button's selector answers TOUCH_UP_INSIDE, so this event leaves no entry: four events are
  // sent, but three entries are expected.
  screen->okButton->sendActionsForControlEvents(Control::EventType::TOUCH_DOWN);
  screen->okButton->sendActionsForControlEvents(Control::EventType::TOUCH_UP_INSIDE);
  screen->goItem->activate();
  dynamic_cast<ControlButton*>(screen->panel->getChildren().at(1))
      ->sendActionsForControlEvents(Control::EventType::TOUCH_UP_INSIDE);
  EXPECT_EQ(journal(), (std::vector<std::string>{"onOkBtn", "onMenuItem", "onPanelBtn"}));

  journal().clear();
  show(screen);
  screen->animationManager.reset(reader->getAnimationManager());
  screen->animationManager->runAnimationsForSequenceNamed("shot");
  driver->step(2, 0.25f);  // the call-back keyframe at 0.5 s, on its target, the root
  EXPECT_EQ(journal(), (std::vector<std::string>{"onShotHalf(screen)"}));
}

TEST_F(LayoutBindingTest, TappedButtonAndMenuItemCallTheirHandlers) {
  auto* screen = dynamic_cast<TestScreen*>(read("screen.json"));
  ASSERT_NE(screen, nullptr);
  show(screen);
  journal().clear();
  // The driver counts y from the top of a 720 high window while the layout counts from the bottom,
  // so y = 100 becomes 620 and y = 300 becomes 420. The screen has to be in the running scene
  // before a tap can find its nodes.
  driver->tap({100, 720 - 100});  // the button at (100, 100), window pixels from the top
  driver->tap({600, 720 - 300});  // the item at (600, 300) in a menu at (0, 0)
  EXPECT_EQ(journal(), (std::vector<std::string>{"onOkBtn", "onMenuItem"}));
}

TEST_F(LayoutBindingTest, UnresolvedSelectorsLeaveNoHandler) {
  auto* screen = dynamic_cast<TestScreen*>(read("selectors_unresolved.json"));
  ASSERT_NE(screen, nullptr);
  show(screen);
  journal().clear();
  screen->okButton->sendActionsForControlEvents(Control::EventType::TOUCH_UP_INSIDE);
  screen->goItem->activate();
  reader->getAnimationManager()->runAnimationsForSequenceNamed("shot");
  driver->step(2, 0.1f);
  EXPECT_TRUE(journal().empty()) << ::testing::PrintToString(journal());
  EXPECT_TRUE(layoutLines().empty());  // names the class does not list are ignored without a message
}

TEST_F(LayoutBindingTest, ReadersResolverAnswersWhatTheTargetDoesNot) {
  CatchAll fallback;
  reader = std::make_unique<LayoutReader>(testLibrary(), &fallback, &fallback);
  auto* screen = dynamic_cast<TestScreen*>(reader->readNodeGraphFromFile("selectors_unresolved.json"));
  ASSERT_NE(screen, nullptr);
  show(screen);
  screen->okButton->sendActionsForControlEvents(Control::EventType::TOUCH_UP_INSIDE);
  screen->goItem->activate();
  // No frame follows this call, yet "onNoSuchCallback" is expected in fired: the call-back fires
  // within the run call itself. The button's "onokbtn" gets to the fallback because the screen
  // knows the name as "onOkBtn", and case counts.
  reader->getAnimationManager()->runAnimationsForSequenceNamed("shot");
  EXPECT_EQ(fallback.fired, (std::vector<std::string>{"onokbtn", "onNoSuchItem", "onNoSuchCallback"}));
}

TEST_F(LayoutBindingTest, LoadedHooksRunOnceAfterTheirSubtreesMembers) {
  auto* screen = dynamic_cast<TestScreen*>(read("screen.json"));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->loadedCount, 1);
  // The include decides the order: the panel's own member and its loaded hook come before the
  // panel is handed to the screen, and the screen's hook comes last. A root's hook can therefore
  // rely on its members being set.
  const std::vector<std::string> expected = {
      "screen member btn_ok",   "screen member sp_icon", "screen member layer_panel", "screen member node_anchor",
      "screen member item_go",  "panel member sp_badge", "panel loaded",              "screen member panel",
      "screen loaded"};
  EXPECT_EQ(journal(), expected);
}

TEST_F(LayoutBindingTest, EveryLayoutRootHasItsOwnAnimationManager) {
  auto* screen = dynamic_cast<TestScreen*>(read("screen.json"));
  ASSERT_NE(screen, nullptr);
  const auto& managers = reader->getAnimationManagersForNodes();
  // One manager belongs to screen.json and one to the included panel.json. An ordinary node such
  // as the icon has none, and asking for it gives null.
  EXPECT_EQ(managers.size(), 2u);
  AnimationManager* screenManager = reader->getAnimationManager();
  AnimationManager* panelManager = reader->getAnimationManagerForNode(screen->panel.get());
  ASSERT_NE(screenManager, nullptr);
  ASSERT_NE(panelManager, nullptr);
  EXPECT_EQ(managers.at(screen), screenManager);
  EXPECT_EQ(screenManager->getRootNode(), screen);
  EXPECT_EQ(panelManager->getRootNode(), screen->panel.get());
  EXPECT_EQ(panelManager->getDocumentFile(), "panel.json");
  EXPECT_EQ(reader->getAnimationManagerForNode(screen->icon.get()), nullptr);

  // The panel's timeline and call-back are its own.
  show(screen);
  journal().clear();
  panelManager->runAnimationsForSequenceNamed("open");
  // Two steps of 0.25 s bring the panel's sequence to 0.5 s, where the badge has turned to 90 and
  // the call-back has fired. The empty name below shows that the screen's manager was not started
  // along with it.
  driver->step(2, 0.25f);
  EXPECT_FLOAT_EQ(screen->panel->badge->getRotation(), 90);
  EXPECT_EQ(journal(), (std::vector<std::string>{"onPanelOpened"}));
  EXPECT_EQ(screenManager->getRunningSequenceName(), "");
}

TEST(MemberBinderTest, BindsOnlyForItsOwnTarget) {
  // This test runs without the LayoutTest fixture, so it brings its own pool for the created
  // objects. Declared first, the pool is destroyed last, after the RefPtr.
  AutoreleasePool pool;
  auto* self = TestScreen::create();
  auto* other = TestScreen::create();
  RefPtr<Sprite> member;
  // self is the object that binds, other the one the member is meant for. As they differ, the call
  // below must leave member empty and claimed() false, although name and class fit.
  MemberBinder bind(self, other, "sp_icon", Sprite::create());
  bind("sp_icon", member);
  EXPECT_FALSE(bind.claimed());
  EXPECT_EQ(member, nullptr);
}

TEST(SelectorTableTest, FindsByExactNameForItsOwnTargetOnly) {
  AutoreleasePool pool;
  auto* self = TestScreen::create();
  auto* other = TestScreen::create();
  journal().clear();
  // Three near misses, each wrong in one way: another target, a small b, and the right name asked
  // for as a menu item instead of a control.
  EXPECT_FALSE(self->onResolveControlSelector(other, "onOkBtn"));
  EXPECT_FALSE(self->onResolveControlSelector(self, "onOkbtn"));
  EXPECT_FALSE(self->onResolveMenuItemSelector(self, "onOkBtn"));
  ControlHandler handler = self->onResolveControlSelector(self, "onOkBtn");
  ASSERT_TRUE(handler);
  handler(nullptr, Control::EventType::TOUCH_UP_INSIDE);
  EXPECT_EQ(journal(), (std::vector<std::string>{"onOkBtn"}));
}

}  // namespace
}  // namespace layout_test
