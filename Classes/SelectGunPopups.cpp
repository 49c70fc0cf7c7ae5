/*
 * Builds the popup that tells how many shots unlock a gun and can lead the player to a range.
 * createNode reads the layout, which binds the label and the shield layer, then stores the gun,
 * adds the touch shield and writes the message. The close button removes the popup at once; the
 * other button schedules delayRemove, which picks a gun from the same category, pushes its range
 * and then removes the popup.
 */
#include "SelectGunPopups.h"

#include <cstdio>
#include <vector>

#include "DataGunInfo.h"
#include "DataGunType.h"
#include "GameLoaders.h"
#include "Gun.h"
#include "core/Director.h"
#include "core/Log.h"
#include "layout/LayoutReader.h"
#include "layout/MemberBinding.h"
#include "widgets/Menu.h"
#include "widgets/MenuItem.h"

namespace {

constexpr const char* kLayoutFile = "ccb/UI/PopUps.ccbi";
constexpr const char* kDelayKey = "SelectGunPopups::delayRemove";

}  // namespace

SelectGunPopups* SelectGunPopups::create() { return ge::createRef<SelectGunPopups>(); }

SelectGunPopups::~SelectGunPopups() { ge::log("~SelectGunPopups"); }

SelectGunPopups* SelectGunPopups::createNode(DataGunInfo* gun) {
  ge::LayoutReader reader(GameLoaders::library());
  auto* popup = dynamic_cast<SelectGunPopups*>(reader.readNodeGraphFromFile(kLayoutFile));
  if (popup == nullptr) return nullptr;
  // Reads the gun without a null check, so callers must pass a real one.
  const std::string message = messageFor(gun);
  popup->gun = gun;
  // Needs the bound shield layer, and belongs here once: every call adds another menu.
  popup->setMyTouchEnable();
  popup->descLabel->setString(message);
  ge::log("SelectGunPopups");
  return popup;
}

// Sized to the text: a catalogue name of any length fits.
std::string SelectGunPopups::messageFor(DataGunInfo* gun) {
  // A gun named "Alpha" with a threshold of 200 gives "Unlock Alpha, need firing 200 times".
  return ge::format("Unlock %s, need firing %d times", gun->getName().c_str(), gun->getUnlockBulletNum());
}

// --- layout binding ------------------------------------------------------------

bool SelectGunPopups::onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) {
  ge::MemberBinder bind(this, target, memberName, node);
  bind("lb_desc", descLabel)("layer_touch_shield", touchShieldLayer);
  GE_ASSERT(!bind.wrongClass(), "SelectGunPopups: layout member of the wrong class");
  return bind.claimed();
}

ge::ControlHandler SelectGunPopups::onResolveControlSelector(ge::Ref* target, const char* selectorName) {
  // The names on the left are those the layout gives its buttons; a renamed handler must keep its
  // string.
  return ge::findControlSelector(this, target, selectorName,
                                 {{"onCloseClick", &SelectGunPopups::onCloseClick},
                                  {"onGoToFire", &SelectGunPopups::onGoToFire}});
}

ge::MenuItemHandler SelectGunPopups::onResolveMenuItemSelector(ge::Ref*, const char*) { return nullptr; }

void SelectGunPopups::onNodeLoaded(ge::Node*, ge::NodeLoader*) {}

// --- popup ---------------------------------------------------------------------

// One invisible item over the whole visible area, in a menu that swallows
// what it claims: the screen below hears nothing while the popup is up.
void SelectGunPopups::setMyTouchEnable() {
  ge::MenuItemImage* shield = ge::MenuItemImage::create();
  shield->setContentSize(ge::Director::getInstance()->getVisibleSize());
  touchShieldLayer->addChild(ge::Menu::create({shield}));
}

void SelectGunPopups::setDesc() {}

void SelectGunPopups::onCloseClick(ge::Ref*, ge::Control::EventType) {
  ge::log("onCloseClick");
  // The parent's hold on the popup ends here, so no member may be used after this line.
  removeFromParent();
}

void SelectGunPopups::onGoToFire(ge::Ref*, ge::Control::EventType) {
  ge::log("onGoToFire");
  // Run from the scheduler, so the popup is not removed while its own button is still delivering
  // the event.
  scheduleOnce([this](float dt) { delayRemove(dt); }, kGoToFireDelay, kDelayKey);
}

void SelectGunPopups::delayRemove(float) {
  const std::vector<DataGunInfo*> guns = gun->getGunType()->getGuns();
  // With guns open, open, locked, open this stops at 2 and the range of gun 1 opens. The popup's
  // own gun decides the category, not the position.
  size_t firstLocked = 0;
  while (firstLocked < guns.size() && guns[firstLocked]->isUnlocked()) ++firstLocked;
  // Every gun open: nothing to earn, the popup stays. A catalogue whose first
  // gun is locked has no gun before it to fire.
  if (firstLocked == guns.size() || firstLocked == 0) return;
  // The index cannot wrap below zero, because a first locked position of 0 has already returned.
  ge::Scene* range = Gun::createScene(guns[firstLocked - 1]);
  if (range == nullptr) return;
  ge::Director::getInstance()->pushScene(range);
  // Last on purpose: the popup goes once the range is really on its way, and may not outlive this
  // call.
  removeFromParent();
}

SelectGunPopupsLoader* SelectGunPopupsLoader::loader() { return ge::createRef<SelectGunPopupsLoader>(); }

ge::Node* SelectGunPopupsLoader::createNode(ge::Node*, ge::PropertyReader&) { return SelectGunPopups::create(); }
