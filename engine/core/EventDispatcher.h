#pragma once
// Delivers touch and keyboard events to listeners. Listeners added or removed
// while an event is being dispatched are safe: an added one hears from the
// next event on, a removed one hears nothing more.
//
// Once a scene change is queued, the running scene is about to be covered or
// removed, and scene-graph listeners hear no new input until it is applied:
// a key or touch that arrives then is withheld (an "INPUT:" log line says
// which), and a touch a one-by-one listener had claimed ends for it with its
// cancel. The input that queued the change is still heard to its end by
// every listener it was meant for; with several touches in one event, each
// touch of the one-by-one pass is one input. Fixed-priority listeners belong
// to no scene and hear everything.
//
// The order listeners hear in is kept between events and rebuilt only when
// it may have changed: a listener added, removed, paused or resumed; a node
// whose subtree holds listeners added, removed or moved in z-order; another
// running scene. Nodes count the listeners in their subtree, so that the
// rebuild and those checks skip the parts of the scene nobody listens in
// (flying shells, particles).

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/Ref.h"

namespace ge {

class Event;
class EventKeyboard;
class EventListener;
class EventListenerTouchOneByOne;
class EventTouch;
class Node;
class Scene;
class Touch;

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
  // An event is being delivered (listeners are running).
  bool isDispatching() const { return _dispatchDepth > 0; }
  // Registered listeners.
  size_t getListenerCount() const;

  // The scene graph changed in a way that may reorder listeners (Node calls
  // it for subtrees that hold listeners).
  void invalidateListenerOrder();

  // The director tells what its stack is after every change, so that input
  // never has to ask it: the scene on top (null: none) and whether a change
  // of the stack is queued, the fact that holds input back.
  void setSceneState(Scene* running, bool changeQueued);

 private:
  struct Entry {
    RefPtr<EventListener> listener;
    bool removed = false;  // dropped from the list once no dispatch is running
  };
  using Listeners = std::vector<RefPtr<EventListener>>;
  void addListener(EventListener* listener, Node* node, int priority);
  void removeEntry(Entry& entry);
  void purgeRemoved();
  // The listeners of one type in the order they hear: fixed priority < 0,
  // scene-graph ones topmost drawn node first, fixed priority > 0. A dispatch
  // holds on to the list it started with; changes make a new one.
  std::shared_ptr<const Listeners> orderedListeners(int type);
  Listeners buildOrder(int type, Scene* running) const;
  void collectSceneGraph(Node* node, const std::unordered_map<Node*, Listeners>& byNode, Listeners& out) const;
  static void countListenerOn(Node* node, int delta);
  // `held`: a scene change was queued before the event arrived.
  void dispatchTouch(EventTouch& event, bool held);
  void dispatchOneByOne(EventTouch& event, std::vector<Touch*>& unswallowed, std::vector<Touch*>& withheld);
  void dispatchAllAtOnce(EventTouch& event, const std::vector<Touch*>& touches, bool held,
                         std::vector<Touch*>& withheld);
  void dispatchKeyboard(EventKeyboard& event, bool held);
  // Returns whether the listener had claimed the touch.
  bool withholdTouch(EventListenerTouchOneByOne& listener, Touch* touch, EventTouch& event,
                     std::vector<Touch*>& withheld);
  void forgetTouches(const std::vector<Touch*>& touches);
  template <class Fn>
  void forTargets(Node* node, bool recursive, Fn&& fn);

  std::vector<Entry> _listeners;
  static constexpr size_t kListenerTypes = 3;
  std::array<std::shared_ptr<const Listeners>, kListenerTypes> _order;  // null: to be rebuilt
  Scene* _orderScene = nullptr;  // the running scene _order was built for
  Scene* _runningScene = nullptr;  // as the director last told; it holds the scene
  bool _sceneChangeQueued = false;
  unsigned _nextOrder = 1;
  int _dispatchDepth = 0;
  bool _enabled = true;
};

}  // namespace ge
