/*
 * Turns one finger's touches into control events and visual state. The touch callbacks follow a
 * single touch from press to lift or cancel, update the highlight, and send events to the
 * registered handlers. State setters ask for a new layout only when their flag really changes.
 * Listening lasts from onEnter to onExit, and leaving the scene drops the followed touch without
 * sending an event.
 */
#include "widgets/Control.h"

#include "core/Touch.h"

namespace ge {

Control* Control::create() { return createRef<Control>(); }

bool Control::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  return true;
}

Control::~Control() = default;

void Control::addTargetWithActionForControlEvents(Handler handler, EventType events) {
  // Empty handlers are refused here because dispatch calls each one without checking.
  if (!handler) return;
  _handlers.push_back({std::move(handler), static_cast<int>(events)});
}

void Control::removeAllHandlers() { _handlers.clear(); }

void Control::sendActionsForControlEvents(EventType events) {
  // A handler may release the last other reference to this control, which must live until the loop
  // ends.
  RefPtr<Control> keep(this);
  // A handler may register or remove handlers: walk a copy.
  const std::vector<Registration> handlers = _handlers;
  // Sends each set bit separately, lowest first. VALUE_CHANGED bounds the loop, so an event with a
  // higher bit would not be sent.
  for (int bit = 1; bit <= static_cast<int>(EventType::VALUE_CHANGED); bit <<= 1) {
    if ((static_cast<int>(events) & bit) == 0) continue;
    for (const Registration& r : handlers) {
      if (r.events & bit) r.handler(this, static_cast<EventType>(bit));
    }
  }
}

void Control::setEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  needsLayout();
}

void Control::setSelected(bool selected) {
  if (_selected == selected) return;
  _selected = selected;
  needsLayout();
}

void Control::setHighlighted(bool highlighted) {
  if (_highlighted == highlighted) return;
  _highlighted = highlighted;
  needsLayout();
}

// Disabled hides highlighted, and highlighted hides selected.
Control::State Control::getState() const {
  if (!_enabled) return State::DISABLED;
  if (_highlighted) return State::HIGH_LIGHTED;
  if (_selected) return State::SELECTED;
  return State::NORMAL;
}

bool Control::isTouchInside(const Touch* touch) const {
  const Vec2 local = convertToNodeSpace(touch->getLocation());
  return Rect(Vec2::ZERO, getContentSize()).containsPoint(local);
}

bool Control::isShownInTree() const {
  for (const Node* node = this; node; node = node->getParent()) {
    if (!node->isVisible()) return false;
  }
  return true;
}

void Control::onEnter() {
  Node::onEnter();
  _touches.listen();
}

void Control::onExit() {
  _touches.stopListening();
  resetTracking();
  Node::onExit();
}

bool Control::onTouchBegan(Touch* touch) {
  // A second finger is refused while one is followed, so the tracking state belongs to one touch.
  if (_touches.isFollowingAny() || !_enabled || !isShownInTree() || !isTouchInside(touch)) return false;
  _touches.follow(touch);
  _pushed = true;
  setHighlighted(true);
  sendActionsForControlEvents(EventType::TOUCH_DOWN);
  return true;
}

void Control::onTouchMoved(Touch* touch) {
  if (!_touches.isFollowing(touch)) return;
  // The touch stays followed, but no drag events go out while the control is disabled or selected.
  if (!_enabled || _selected) {
    setHighlighted(false);
    return;
  }
  const bool inside = isTouchInside(touch);
  // The highlight doubles as the record of where the finger last was, so a change between it and
  // inside marks an enter or an exit.
  if (inside && !_highlighted) {
    setHighlighted(true);
    sendActionsForControlEvents(EventType::DRAG_ENTER);
  } else if (inside) {
    sendActionsForControlEvents(EventType::DRAG_INSIDE);
  } else if (_highlighted) {
    setHighlighted(false);
    sendActionsForControlEvents(EventType::DRAG_EXIT);
  } else {
    sendActionsForControlEvents(EventType::DRAG_OUTSIDE);
  }
}

// A control disabled while the finger was down stays silent when it lifts.
void Control::onTouchEnded(Touch* touch) {
  if (!_touches.isFollowing(touch)) return;
  const bool inside = isTouchInside(touch);
  // Reset before sending, so handlers already see the control released and no longer highlighted.
  resetTracking();
  if (!_enabled) return;
  sendActionsForControlEvents(inside ? EventType::TOUCH_UP_INSIDE : EventType::TOUCH_UP_OUTSIDE);
}

void Control::onTouchCancelled(Touch* touch) {
  if (!_touches.isFollowing(touch)) return;
  resetTracking();
  if (_enabled) sendActionsForControlEvents(EventType::TOUCH_CANCEL);
}

void Control::resetTracking() {
  _touches.forget();
  _pushed = false;
  setHighlighted(false);
}

}  // namespace ge
