/*
 * Creates the three kinds of listener and clones them, so that one set of handlers can be
 * registered more than once.
 */
#include "core/EventListener.h"

namespace ge {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  return createRef<EventListenerTouchOneByOne>();
}

// The copy starts unregistered, enabled and without claims, whatever the state of the source.
// Copied handlers carry their captured values along, so captured pointers still lead to the same
// objects.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
  auto* copy = create();
  if (!copy) return nullptr;
  copy->onTouchBegan = onTouchBegan;
  copy->onTouchMoved = onTouchMoved;
  copy->onTouchEnded = onTouchEnded;
  copy->onTouchCancelled = onTouchCancelled;
  // The only setting besides the handlers that a clone takes over.
  copy->_swallow = _swallow;
  return copy;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
  return createRef<EventListenerTouchAllAtOnce>();
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
  auto* copy = create();
  if (!copy) return nullptr;
  copy->onTouchesBegan = onTouchesBegan;
  copy->onTouchesMoved = onTouchesMoved;
  copy->onTouchesEnded = onTouchesEnded;
  copy->onTouchesCancelled = onTouchesCancelled;
  return copy;
}

EventListenerKeyboard* EventListenerKeyboard::create() { return createRef<EventListenerKeyboard>(); }

EventListenerKeyboard* EventListenerKeyboard::clone() {
  auto* copy = create();
  if (!copy) return nullptr;
  copy->onKeyPressed = onKeyPressed;
  copy->onKeyReleased = onKeyReleased;
  return copy;
}

}  // namespace ge
