#pragma once
// Listeners. A listener registered with scene-graph priority belongs to a node
// and hears events only while that node is running and in the running scene;
// listeners of nodes drawn on top hear first. Fixed-priority listeners hear
// in priority order (negative before scene-graph ones, positive after).

#include <functional>
#include <vector>

#include "core/Event.h"
#include "core/Ref.h"

namespace ge {

class Node;
class Touch;

class EventListener : public Ref {
 public:
  enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard };
  Type getType() const { return _type; }
  void setEnabled(bool enabled) { _enabled = enabled; }
  bool isEnabled() const { return _enabled; }
  Node* getAssociatedNode() const { return _node; }
  int getFixedPriority() const { return _fixedPriority; }
  bool isRegistered() const { return _registered; }
  virtual EventListener* clone() = 0;

 protected:
  explicit EventListener(Type type) : _type(type) {}

 private:
  friend class EventDispatcher;
  Type _type;
  bool _enabled = true;
  bool _registered = false;
  bool _paused = false;
  Node* _node = nullptr;  // not retained: the node removes its listeners when it dies
  int _fixedPriority = 0;
  unsigned _order = 0;
};

class EventListenerTouchOneByOne : public EventListener {
 public:
  static EventListenerTouchOneByOne* create();
  EventListenerTouchOneByOne* clone() override;
  // Returns whether the listener claims the touch; moved/ended/cancelled are
  // only delivered for claimed touches.
  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;
  // A claimed touch is not seen by the listeners after this one.
  void setSwallowTouches(bool swallow) { _swallow = swallow; }
  bool isSwallowTouches() const { return _swallow; }
  bool init() { return true; }
  EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

 private:
  friend class EventDispatcher;
  bool _swallow = false;
  std::vector<Touch*> _claimed;
};

class EventListenerTouchAllAtOnce : public EventListener {
 public:
  static EventListenerTouchAllAtOnce* create();
  EventListenerTouchAllAtOnce* clone() override;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;
  bool init() { return true; }
  EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
};

class EventListenerKeyboard : public EventListener {
 public:
  static EventListenerKeyboard* create();
  EventListenerKeyboard* clone() override;
  std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
  std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;
  bool init() { return true; }
  EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

}  // namespace ge
