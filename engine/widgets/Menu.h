#pragma once
// A node that holds menu items and turns touches into item activations.
//
// It listens to touches one by one with its scene-graph priority and swallows
// the touches it claims: those that begin on an enabled item that is visible
// along with all its ancestors. The item under the finger is selected as it
// moves; lifting the finger on the selected item activates it. A cancelled
// touch, or one lifted elsewhere, activates nothing. A disabled menu claims
// nothing.
//
// A new menu sits at the centre of the visible area with its local origin
// there (anchor (0, 0)), so an item placed at (0, 0) is centred on screen; its
// content size is the visible size. Items are its children; other children
// are drawn but never touched.

#include <initializer_list>
#include <vector>

#include "core/Scene.h"
#include "widgets/TouchTracking.h"

namespace ge {

class MenuItem;
class Touch;

class Menu : public Layer, public TouchTarget {
 public:
  static Menu* create();
  // Null items are skipped.
  static Menu* create(std::initializer_list<MenuItem*> items);
  static Menu* createWithArray(const std::vector<MenuItem*>& items);
  bool init() override;
  bool init(const std::vector<MenuItem*>& items);
  ~Menu() override;

  void setEnabled(bool enabled);
  bool isEnabled() const { return _enabled; }
  // The item a touch currently has selected (null when none).
  MenuItem* getSelectedItem() const { return _selectedItem.get(); }

  void onEnter() override;
  void onExit() override;

 protected:
  bool onTouchBegan(Touch* touch) override;
  void onTouchMoved(Touch* touch) override;
  void onTouchEnded(Touch* touch) override;
  void onTouchCancelled(Touch* touch) override;
  // The topmost enabled, visible item under the touch.
  MenuItem* itemForTouch(const Touch* touch);

 private:
  void select(MenuItem* item);
  void resetTracking();

  TouchTracking _touches{*this, *this, true};
  RefPtr<MenuItem> _selectedItem;
  bool _enabled = true;
};

}  // namespace ge
