#pragma once
// The base of touch controls: control events with handlers, and the
// enabled / highlighted / selected states.
//
// Event types and states are bit flags; handlers are registered for a set of
// events and called with the single event that happened. A control takes
// touches through a one-by-one listener with its scene-graph priority that
// swallows what it claims; it claims a touch only while it is enabled and
// visible along with all its ancestors, and only one touch at a time.

#include <functional>
#include <vector>

#include "core/Node.h"
#include "widgets/TouchTracking.h"

namespace ge {

class Touch;

class Control : public Node, public TouchTarget {
 public:
  enum class EventType : int {
    TOUCH_DOWN = 1 << 0,        // a touch began inside
    DRAG_INSIDE = 1 << 1,       // it moved inside
    DRAG_OUTSIDE = 1 << 2,      // it moved outside
    DRAG_ENTER = 1 << 3,        // it moved from outside to inside
    DRAG_EXIT = 1 << 4,         // it moved from inside to outside
    TOUCH_UP_INSIDE = 1 << 5,   // it ended inside
    TOUCH_UP_OUTSIDE = 1 << 6,  // it ended outside
    TOUCH_CANCEL = 1 << 7,      // the system cancelled it
    VALUE_CHANGED = 1 << 8,
  };
  enum class State : int { NORMAL = 1 << 0, HIGH_LIGHTED = 1 << 1, DISABLED = 1 << 2, SELECTED = 1 << 3 };
  using Handler = std::function<void(Ref* sender, EventType event)>;

  static Control* create();
  bool init() override;
  ~Control() override;

  // `events` may combine several types with |.
  void addTargetWithActionForControlEvents(Handler handler, EventType events);
  void removeAllHandlers();
  // Calls the handlers registered for each event in `events`, in order of
  // registration; the control stays alive while they run.
  void sendActionsForControlEvents(EventType events);

  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return _enabled; }
  virtual void setSelected(bool selected);
  bool isSelected() const { return _selected; }
  virtual void setHighlighted(bool highlighted);
  bool isHighlighted() const { return _highlighted; }
  // DISABLED, else HIGH_LIGHTED, else SELECTED, else NORMAL.
  State getState() const;
  // A touch is being tracked (began inside, not yet ended).
  bool isPushed() const { return _pushed; }

  bool isTouchInside(const Touch* touch) const;
  // This control and every ancestor are visible.
  bool isShownInTree() const;

  void onEnter() override;
  void onExit() override;

 protected:
  bool onTouchBegan(Touch* touch) override;
  void onTouchMoved(Touch* touch) override;
  void onTouchEnded(Touch* touch) override;
  void onTouchCancelled(Touch* touch) override;
  // The state changed: redraw what depends on it.
  virtual void needsLayout() {}

 private:
  struct Registration {
    Handler handler;
    int events;
  };
  void resetTracking();

  std::vector<Registration> _handlers;
  TouchTracking _touches{*this, *this, true};
  bool _enabled = true;
  bool _selected = false;
  bool _highlighted = false;
  bool _pushed = false;
};

constexpr Control::EventType operator|(Control::EventType a, Control::EventType b) {
  return static_cast<Control::EventType>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool hasEvent(Control::EventType set, Control::EventType e) {
  return (static_cast<int>(set) & static_cast<int>(e)) != 0;
}

}  // namespace ge
