#pragma once
// Menu items: nodes a Menu hands its touches to.
//
// An item is selected while a finger that began on it is over it, and
// activated when that finger is lifted on it. Activation calls the callback
// with the item as sender, and only while the item is enabled.
//
// MenuItemSprite shows one of three pictures (normal, selected, disabled) by
// state; a missing selected or disabled picture falls back to the normal one.
// The same node may serve several states. MenuItemImage builds those pictures
// from picture files or sprite-frame names; with no pictures at all it is an
// invisible item whose content size the caller sets (a touch shield).
// MenuItemToggle shows one of its sub-items and steps to the next one on every
// activation before calling its callback.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/Node.h"

namespace ge {

class SpriteFrame;

class MenuItem : public Node {
 public:
  using Callback = std::function<void(Ref* sender)>;

  static MenuItem* create();
  static MenuItem* create(Callback callback);
  bool init() override;
  bool init(Callback callback);

  void setCallback(Callback callback) { _callback = std::move(callback); }
  // Calls the callback (sender: this item) when enabled.
  virtual void activate();
  virtual void selected();
  virtual void unselected();
  bool isSelected() const { return _selected; }
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return _enabled; }
  // The content rectangle in the parent's space.
  Rect rect() const { return getBoundingBox(); }
  // Whether a world point lies on the item's content (its own space, so
  // rotated and scaled items are hit where they are drawn).
  bool containsWorldPoint(const Vec2& worldPoint) const;

 protected:
  // The state changed (selected or enabled): update what is shown.
  virtual void onStateChanged() {}

 private:
  Callback _callback;
  bool _selected = false;
  bool _enabled = true;
};

class MenuItemSprite : public MenuItem {
 public:
  // Pictures are any nodes (normally sprites); null selected/disabled fall back to normal.
  static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                Callback callback = nullptr);
  static MenuItemSprite* create(Node* normal, Node* selected, Callback callback);
  using MenuItem::init;
  bool init(Node* normal, Node* selected, Node* disabled, Callback callback);

  // The content size follows the normal picture.
  void setNormalImage(Node* image);
  void setSelectedImage(Node* image);
  void setDisabledImage(Node* image);
  Node* getNormalImage() const { return _normal; }
  Node* getSelectedImage() const { return _selectedImage; }
  Node* getDisabledImage() const { return _disabled; }
  // The picture the current state shows (null when there is none).
  Node* getShownImage() const;

 protected:
  void onStateChanged() override;

 private:
  void replaceImage(Node*& slot, Node* image);
  void updateImagesVisibility();

  Node* _normal = nullptr;  // children of the item
  Node* _selectedImage = nullptr;
  Node* _disabled = nullptr;
};

class MenuItemImage : public MenuItemSprite {
 public:
  // No pictures: set the content size to make it a touch area.
  static MenuItemImage* create();
  // Picture files; "" for none. A file that cannot be loaded leaves that state
  // without a picture (logged).
  static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                               const std::string& disabledFile = "", Callback callback = nullptr);
  static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                               Callback callback);
  // The same with sprite-frame names from the sprite-frame cache.
  static MenuItemImage* createWithSpriteFrameNames(const std::string& normalFrame,
                                                   const std::string& selectedFrame,
                                                   const std::string& disabledFrame = "",
                                                   Callback callback = nullptr);
  bool init() override;
  bool initWithFiles(const std::string& normalFile, const std::string& selectedFile,
                     const std::string& disabledFile, Callback callback);
  bool initWithFrameNames(const std::string& normalFrame, const std::string& selectedFrame,
                          const std::string& disabledFrame, Callback callback);

  // Null clears the state's picture.
  void setNormalSpriteFrame(SpriteFrame* frame);
  void setSelectedSpriteFrame(SpriteFrame* frame);
  void setDisabledSpriteFrame(SpriteFrame* frame);
};

class MenuItemToggle : public MenuItem {
 public:
  static MenuItemToggle* createWithCallback(Callback callback, const std::vector<MenuItem*>& items);
  static MenuItemToggle* createWithCallback(Callback callback, std::initializer_list<MenuItem*> items) {
    return createWithCallback(std::move(callback), std::vector<MenuItem*>(items));
  }
  template <class... Items>
  static MenuItemToggle* createWithCallback(Callback callback, Items*... items) {
    return createWithCallback(std::move(callback), std::vector<MenuItem*>{items...});
  }
  static MenuItemToggle* create(MenuItem* item);
  using MenuItem::init;
  bool init(Callback callback, const std::vector<MenuItem*>& items);

  // Appended after the existing sub-items; null is ignored.
  void addSubItem(MenuItem* item);
  const std::vector<RefPtr<MenuItem>>& getSubItems() const { return _subItems; }
  // Shows sub-item `index` without calling the callback; out of range is ignored.
  void setSelectedIndex(unsigned index);
  unsigned getSelectedIndex() const { return _selectedIndex; }
  MenuItem* getSelectedItem() const;

  // Steps to the next sub-item (wrapping), then calls the callback.
  void activate() override;
  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

 private:
  void showSelectedItem();

  std::vector<RefPtr<MenuItem>> _subItems;
  unsigned _selectedIndex = 0;
};

}  // namespace ge
