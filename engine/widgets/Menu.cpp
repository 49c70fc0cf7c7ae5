/*
 * Lets one touch at a time slide over a set of menu items, selecting the one beneath it and
 * activating that item on release. onTouchBegan claims a touch only when it lands on a visible,
 * enabled item; after that select moves the selection as the touch moves, and resetTracking drops
 * both selection and touch when the touch ends, is cancelled or the menu exits.
 */
#include "widgets/Menu.h"

#include "core/Director.h"
#include "core/Touch.h"
#include "widgets/MenuItem.h"

namespace ge {
namespace {

bool isShownInTree(const Node* node) {
  for (; node; node = node->getParent()) {
    if (!node->isVisible()) return false;
  }
  return true;
}

}  // namespace

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
  return createWithArray(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
  return createRef<Menu>(items);
}

bool Menu::init() { return init(std::vector<MenuItem*>()); }

bool Menu::init(const std::vector<MenuItem*>& items) {
  if (!Layer::init()) return false;
  setAnchorPoint(Vec2::ZERO);
  const Size visible = Director::getInstance()->getVisibleSize();
  // The menu's origin sits at the centre of the visible area, so item positions are relative to
  // that centre.
  setPosition(Director::getInstance()->getVisibleOrigin() + Vec2(visible.width / 2, visible.height / 2));
  // Items stack in list order and nulls use up no z: {a, null, b} gives a 0 and b 1.
  int z = 0;
  for (MenuItem* item : items) {
    if (item) addChild(item, z++);
  }
  return true;
}

Menu::~Menu() = default;

void Menu::setEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  // The touch itself stays followed, so after re-enabling, its next move can select an item again.
  if (!enabled && _selectedItem) {
    _selectedItem->unselected();
    _selectedItem.reset();
  }
}

void Menu::onEnter() {
  Layer::onEnter();
  _touches.listen();
}

void Menu::onExit() {
  _touches.stopListening();
  resetTracking();
  Layer::onExit();
}

bool Menu::onTouchBegan(Touch* touch) {
  if (_touches.isFollowingAny() || !_enabled || !isShownInTree(this)) return false;
  MenuItem* item = itemForTouch(touch);
  if (!item) return false;
  _touches.follow(touch);
  select(item);
  return true;
}

void Menu::onTouchMoved(Touch* touch) {
  if (!_touches.isFollowing(touch)) return;
  select(_enabled ? itemForTouch(touch) : nullptr);
}

void Menu::onTouchEnded(Touch* touch) {
  if (!_touches.isFollowing(touch)) return;
  // Activation may run code that drops the menu or the item, so both are held here. Tracking is
  // cleared first, which leaves the menu ready for a new touch during that call.
  RefPtr<Menu> keep(this);
  RefPtr<MenuItem> item = _selectedItem;
  const bool releasedOnItem = _enabled && item && itemForTouch(touch) == item.get();
  resetTracking();
  if (releasedOnItem) item->activate();
}

void Menu::onTouchCancelled(Touch* touch) {
  if (!_touches.isFollowing(touch)) return;
  resetTracking();
}

MenuItem* Menu::itemForTouch(const Touch* touch) {
  const Vec2 world = touch->getLocation();
  // The reverse walk below relies on up-to-date drawing order to find the topmost item.
  sortAllChildren();
  const auto& children = getChildren();
  // Children are kept in drawing order; the last drawn is on top.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(world)) return item;
  }
  return nullptr;
}

void Menu::select(MenuItem* item) {
  if (item == _selectedItem.get()) return;
  if (_selectedItem) _selectedItem->unselected();
  _selectedItem.reset(item);
  if (item) item->selected();
}

void Menu::resetTracking() {
  select(nullptr);
  _touches.forget();
}

}  // namespace ge
