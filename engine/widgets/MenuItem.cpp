/*
 * Keeps the pressed and enabled state of menu items, runs their callbacks and picks what each kind
 * draws. Changes of the two flags go through onStateChanged, which the sprite kind uses to work
 * out again which of its pictures is visible. The image kind only turns files, frame names or
 * frames into nodes and hands them to the sprite kind's setters. The toggle holds references to
 * its sub-items, attaches just the current one as a child, and passes press and enabled changes on
 * to them.
 */
#include "widgets/MenuItem.h"

#include "core/Log.h"
#include "widgets/Sprite.h"

namespace ge {

// --- MenuItem ------------------------------------------------------------------

MenuItem* MenuItem::create() { return createRef<MenuItem>(); }

MenuItem* MenuItem::create(Callback callback) {
  return createRef<MenuItem>(std::move(callback));
}

bool MenuItem::init() { return init(Callback()); }

bool MenuItem::init(Callback callback) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  _callback = std::move(callback);
  return true;
}

void MenuItem::activate() {
  if (!_enabled || !_callback) return;
  // The callback may remove this item (and drop its last reference) or
  // replace the callback itself: keep both alive until it returns.
  RefPtr<MenuItem> keep(this);
  Callback callback = _callback;
  callback(this);
}

// Returns early when nothing changes, so onStateChanged runs once per real change; unselected()
// and setEnabled() do the same.
void MenuItem::selected() {
  if (_selected) return;
  _selected = true;
  onStateChanged();
}

void MenuItem::unselected() {
  if (!_selected) return;
  _selected = false;
  onStateChanged();
}

void MenuItem::setEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  onStateChanged();
}

// Moves the world point into the item's own space and tests it against a box from (0, 0) to the
// content size. With content 100 x 40, a point that lands at local (50, 20) is a hit however the
// item is rotated or scaled.
bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const {
  const Vec2 local = convertToNodeSpace(worldPoint);
  return Rect(Vec2::ZERO, getContentSize()).containsPoint(local);
}

// --- MenuItemSprite ----------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
  return createRef<MenuItemSprite>(normal, selected, disabled, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback callback) {
  return create(normal, selected, nullptr, std::move(callback));
}

bool MenuItemSprite::init(Node* normal, Node* selected, Node* disabled,
                                          Callback callback) {
  if (!MenuItem::init(std::move(callback))) return false;
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  return true;
}

void MenuItemSprite::setNormalImage(Node* image) {
  if (image == _normal) return;
  replaceImage(_normal, image);
  // Only a changed normal picture reaches this line, so passing null to an item that has none
  // leaves a size set by the caller alone. Clearing an existing normal picture sets the size to
  // zero.
  setContentSize(_normal ? _normal->getContentSize() : Size::ZERO);
}

void MenuItemSprite::setSelectedImage(Node* image) {
  if (image == _selectedImage) return;
  replaceImage(_selectedImage, image);
}

void MenuItemSprite::setDisabledImage(Node* image) {
  if (image == _disabled) return;
  replaceImage(_disabled, image);
}

// The selected picture needs an enabled item: one that is disabled while pressed shows the
// disabled picture, or the normal one if there is none.
Node* MenuItemSprite::getShownImage() const {
  if (!isEnabled() && _disabled) return _disabled;
  if (isEnabled() && isSelected() && _selectedImage) return _selectedImage;
  return _normal;
}

void MenuItemSprite::onStateChanged() { updateImagesVisibility(); }

// One node may fill several slots: it is a child once, and leaves only when
// no slot holds it any more.
void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
  // The slots are plain pointers, so this reference keeps the outgoing node valid until the checks
  // below are done. The slot is overwritten first, so that those checks see the new assignment.
  RefPtr<Node> old(slot);
  slot = image;
  // A node already attached for another slot is not added twice. A new one gets anchor and
  // position zero, which puts its lower left corner on the item's origin.
  if (image && image->getParent() != this) {
    image->setAnchorPoint(Vec2::ZERO);
    image->setPosition(Vec2::ZERO);
    addChild(image);
  }
  // With node A as both normal and selected picture, setting the selected one to B leaves A
  // attached, because _normal still points to it.
  if (old && old != image && old.get() != _normal && old.get() != _selectedImage &&
      old.get() != _disabled) {
    removeChild(old.get(), true);
  }
  updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
  Node* shown = getShownImage();
  // Compares nodes rather than slots, so a node that fills two slots gets the same answer both
  // times and is not hidden by the second pass.
  for (Node* image : {_normal, _selectedImage, _disabled}) {
    if (image) image->setVisible(image == shown);
  }
}

// --- MenuItemImage -------------------------------------------------------------------

namespace {

// An empty name means no picture and is not logged; a failed load is logged and also gives null,
// which the setters take as an empty slot.
Node* spriteFromFile(const std::string& file) {
  if (file.empty()) return nullptr;
  Sprite* sprite = Sprite::create(file);
  if (!sprite) logAt(LogPriority::Error, "MENU", "cannot load menu item picture \"%s\"", file.c_str());
  return sprite;
}

Node* spriteFromFrameName(const std::string& name) {
  if (name.empty()) return nullptr;
  Sprite* sprite = Sprite::createWithSpriteFrameName(name);
  if (!sprite) logAt(LogPriority::Error, "MENU", "no sprite frame \"%s\" for a menu item", name.c_str());
  return sprite;
}

Node* spriteFromFrame(SpriteFrame* frame) {
  return frame ? Sprite::createWithSpriteFrame(frame) : nullptr;
}

}  // namespace

MenuItemImage* MenuItemImage::create() { return createRef<MenuItemImage>(); }

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, Callback callback) {
  auto* item = createRef<MenuItemImage>();
  if (item && !item->initWithFiles(normalFile, selectedFile, disabledFile, std::move(callback))) {
    return nullptr;
  }
  return item;
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     Callback callback) {
  return create(normalFile, selectedFile, "", std::move(callback));
}

MenuItemImage* MenuItemImage::createWithSpriteFrameNames(const std::string& normalFrame,
                                                         const std::string& selectedFrame,
                                                         const std::string& disabledFrame,
                                                         Callback callback) {
  auto* item = createRef<MenuItemImage>();
  if (item && !item->initWithFrameNames(normalFrame, selectedFrame, disabledFrame, std::move(callback))) {
    return nullptr;
  }
  return item;
}

// The slots are null already, so the three setters return at once and the content size stays free
// for the caller to set.
bool MenuItemImage::init() { return MenuItemSprite::init(nullptr, nullptr, nullptr, nullptr); }

bool MenuItemImage::initWithFiles(const std::string& normalFile, const std::string& selectedFile,
                                  const std::string& disabledFile, Callback callback) {
  // Neither this method nor initWithFrameNames calls init(), so the item must have been
  // initialised before; create() does that through createRef.
  setCallback(std::move(callback));
  setNormalImage(spriteFromFile(normalFile));
  setSelectedImage(spriteFromFile(selectedFile));
  setDisabledImage(spriteFromFile(disabledFile));
  return true;
}

bool MenuItemImage::initWithFrameNames(const std::string& normalFrame, const std::string& selectedFrame,
                                       const std::string& disabledFrame, Callback callback) {
  setCallback(std::move(callback));
  setNormalImage(spriteFromFrameName(normalFrame));
  setSelectedImage(spriteFromFrameName(selectedFrame));
  setDisabledImage(spriteFromFrameName(disabledFrame));
  return true;
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) { setNormalImage(spriteFromFrame(frame)); }

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
  setSelectedImage(spriteFromFrame(frame));
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
  setDisabledImage(spriteFromFrame(frame));
}

// --- MenuItemToggle --------------------------------------------------------------------

MenuItemToggle* MenuItemToggle::createWithCallback(Callback callback, const std::vector<MenuItem*>& items) {
  return createRef<MenuItemToggle>(std::move(callback), items);
}

MenuItemToggle* MenuItemToggle::create(MenuItem* item) { return createWithCallback(nullptr, {item}); }

bool MenuItemToggle::init(Callback callback, const std::vector<MenuItem*>& items) {
  if (!MenuItem::init(std::move(callback))) return false;
  for (MenuItem* item : items) addSubItem(item);
  return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
  if (!item) return;
  // The first sub-item is shown at once because the index starts at 0. Later ones are only held by
  // reference and are attached when their turn comes.
  _subItems.emplace_back(item);
  if (_subItems.size() == 1) showSelectedItem();
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
  // Asking for the current index does nothing while that sub-item is still attached here; if it
  // has been taken away, it is attached again.
  if (index >= _subItems.size() || (index == _selectedIndex && getSelectedItem()->getParent() == this)) {
    return;
  }
  _selectedIndex = index;
  showSelectedItem();
}

MenuItem* MenuItemToggle::getSelectedItem() const {
  return _selectedIndex < _subItems.size() ? _subItems[_selectedIndex].get() : nullptr;
}

// The enabled check has to come before the step, since the base class makes its own check only
// after the index would have moved. The callbacks of the sub-items are not called, only the
// toggle's.
void MenuItemToggle::activate() {
  if (!isEnabled()) return;
  // With three sub-items, index 2 goes to (2 + 1) % 3 = 0. The step comes before the callback,
  // which therefore reads the new index. The empty check prevents a modulo by zero.
  if (!_subItems.empty()) setSelectedIndex((_selectedIndex + 1) % _subItems.size());
  MenuItem::activate();
}

void MenuItemToggle::selected() {
  MenuItem::selected();
  if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
  MenuItem::unselected();
  if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  // Hidden sub-items are updated too, so they have the right look when a later step shows them.
  for (auto& item : _subItems) item->setEnabled(enabled);
}

// The shown sub-item covers the toggle exactly, whatever its own anchor.
void MenuItemToggle::showSelectedItem() {
  // Detaching does not destroy a sub-item, because _subItems still holds a reference to it.
  for (auto& item : _subItems) {
    if (item->getParent() == this) removeChild(item.get(), false);
  }
  MenuItem* item = getSelectedItem();
  if (!item) return;
  // The sub-item may still be the child of some other node, which has to let go of it before
  // addChild.
  if (item->getParent()) item->removeFromParentAndCleanup(false);
  setContentSize(item->getContentSize());
  // An 80 x 30 sub-item with anchor (0.5, 0.5) is put at (40, 15), so it spans (0, 0) to (80, 30)
  // of the toggle.
  item->setPosition(item->getAnchorPointInPoints());
  // A sub-item can have been hidden while pressed and still carry that flag, so its state is
  // matched to the toggle's each time it is shown.
  if (isSelected()) {
    item->selected();
  } else {
    item->unselected();
  }
  addChild(item);
}

}  // namespace ge
