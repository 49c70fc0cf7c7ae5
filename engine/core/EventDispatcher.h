#pragma once
// Delivers touch and keyboard events to listeners. Listeners added or removed
// while an event is being dispatched are safe: an added one hears from the
// next event on, a removed one hears nothing more.

#include <vector>

#include "core/Ref.h"

namespace ge {

class Event;
class EventListener;
class Node;

class EventDispatcher {
 public:
  EventDispatcher();
  ~EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  // The listener is retained and belongs to `node` (paused while the node is
  // not running; removed with the node's cleanup or destruction).
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  // priority 0 is reserved for scene-graph listeners.
  void addEventListenerWithFixedPriority(EventListener* listener, int priority);
  void removeEventListener(EventListener* listener);
  void removeEventListenersForTarget(Node* node, bool recursive = false);
  void removeAllEventListeners();
  void pauseEventListenersForTarget(Node* node, bool recursive = false);
  void resumeEventListenersForTarget(Node* node, bool recursive = false);
  void setEnabled(bool enabled) { _enabled = enabled; }
  bool isEnabled() const { return _enabled; }

  void dispatchEvent(Event* event);
  size_t getListenerCount() const { return _listeners.size(); }

 private:
  struct Entry {
    EventListener* listener;  // retained
    bool paused;
  };
  std::vector<Entry> _listeners;
  unsigned _nextOrder = 1;
  int _dispatchDepth = 0;
  bool _enabled = true;
};

}  // namespace ge
