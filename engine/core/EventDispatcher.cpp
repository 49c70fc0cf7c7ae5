/*
 * Keeps the registered listeners and delivers touch and keyboard events to them. Adding or
 * removing one updates the list, the per-node subtree counts and the cached orders together, and
 * an order is rebuilt by the next dispatch that needs it. Touches take the one-by-one pass first,
 * and what is left unswallowed goes to the all-at-once pass; keys take a single pass. Removal only
 * marks an entry, which is erased once no dispatch is running. The state told through
 * setSceneState decides which node listeners are reached and whether they are held back.
 */
#include "core/EventDispatcher.h"

#include <algorithm>
#include <functional>
#include <string>

#include "core/Event.h"
#include "core/EventListener.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/Scene.h"
#include "core/Touch.h"

namespace ge {
namespace {

// Asked again just before each delivery, because the list being walked may be older than the last
// removal or disabling. The enabled flag is tested only here, so toggling it needs no rebuild of
// the order. Fixed-priority listeners have no node and skip the running test.
bool canHear(const EventListener& l) {
  return l.isRegistered() && l.isEnabled() && (l.getAssociatedNode() == nullptr || l.getAssociatedNode()->isRunning());
}

bool contains(const std::vector<Touch*>& touches, const Touch* touch) {
  return std::find(touches.begin(), touches.end(), touch) != touches.end();
}

using TouchesHandler = std::function<void(const std::vector<Touch*>&, Event*)>;

// Returns a reference into the listener, valid while the caller's list retains it. The handler may
// be empty, so callers test it first.
const TouchesHandler& handlerFor(const EventListenerTouchAllAtOnce& l, EventTouch::EventCode code) {
  switch (code) {
    case EventTouch::EventCode::BEGAN: return l.onTouchesBegan;
    case EventTouch::EventCode::MOVED: return l.onTouchesMoved;
    case EventTouch::EventCode::ENDED: return l.onTouchesEnded;
    case EventTouch::EventCode::CANCELLED: break;
  }
  return l.onTouchesCancelled;
}

// Several listeners may miss the same touch; it is kept once so that the log names it once.
void noteWithheld(std::vector<Touch*>& withheld, Touch* touch) {
  if (!contains(withheld, touch)) withheld.push_back(touch);
}

void logWithheld(const std::string& input, Scene* running) {
  const std::string screen = running ? running->getScreenName() : "no scene";
  logAt(LogPriority::Info, "INPUT", "%s withheld from %s: a scene change is queued", input.c_str(), screen.c_str());
}

// Touches 0 and 2 lifted together give "touches 0,2 ended". kPhases is indexed by the event code,
// so its order must match EventCode.
std::string describeTouches(EventTouch::EventCode code, const std::vector<Touch*>& touches) {
  static constexpr const char* kPhases[] = {"began", "moved", "ended", "cancelled"};
  std::string text = touches.size() > 1 ? "touches " : "touch ";
  for (size_t i = 0; i < touches.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(touches[i]->getID());
  }
  text += ' ';
  text += kPhases[static_cast<int>(code)];
  return text;
}

}  // namespace

EventDispatcher::EventDispatcher() = default;

// Goes through the normal removal so that a listener retained elsewhere is left unregistered and
// the node counts come back down.
EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  GE_EXPECT(node != nullptr, "a scene-graph listener needs a node");
  addListener(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
  GE_EXPECT(priority != 0, "fixed priority 0 is reserved for scene-graph listeners");
  addListener(listener, nullptr, priority);
}

// The listener joins _listeners only; a list that a dispatch is already walking is left as it was.
// _order grows with each registration and settles ties between equal priorities.
void EventDispatcher::addListener(EventListener* listener, Node* node, int priority) {
  GE_EXPECT(listener != nullptr, "addEventListener of null");
  GE_EXPECT(!listener->_registered, "the listener is already registered; clone() it");
  listener->_registered = true;
  listener->_paused = false;
  listener->_node = node;
  listener->_fixedPriority = priority;
  listener->_order = _nextOrder++;
  _listeners.push_back(Entry{RefPtr<EventListener>(listener)});
  if (node) countListenerOn(node, +1);
  invalidateListenerOrder();
}

// Adjusts the node and each ancestor up to the root. A listener on a button inside a layer inside
// a scene adds one to all three. Additions and removals must balance, since a count of zero makes
// whole subtrees be skipped.
void EventDispatcher::countListenerOn(Node* node, int delta) {
  for (Node* n = node; n != nullptr; n = n->_parent) {
    if (delta > 0) {
      ++n->_listenersInSubtree;
    } else {
      --n->_listenersInSubtree;
    }
  }
}

void EventDispatcher::invalidateListenerOrder() {
  // Dropped at once rather than marked, so that removed listeners are let go
  // of as soon as no dispatch holds them.
  for (auto& order : _order) order.reset();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  for (Entry& entry : _listeners) {
    // A listener removed and added again during one dispatch has two entries; the one already
    // marked must not match.
    if (!entry.removed && entry.listener.get() == listener) {
      removeEntry(entry);
      break;
    }
  }
  purgeRemoved();
}

// Marks the entry instead of erasing it, so callers can run this while looping over _listeners.
// Clearing _registered silences the listener at once, even in a list that is being walked.
void EventDispatcher::removeEntry(Entry& entry) {
  EventListener& l = *entry.listener;
  l._registered = false;
  // Must come before _node is cleared, as the walk up the parents starts there.
  if (l._node) countListenerOn(l._node, -1);
  l._node = nullptr;
  // Claims do not outlive a registration; a listener added again starts with none.
  if (l._type == EventListener::Type::TouchOneByOne) static_cast<EventListenerTouchOneByOne&>(l)._claimed.clear();
  entry.removed = true;
  invalidateListenerOrder();
}

// Runs fn on the live entries of the node and, if recursive, of its descendants. fn may change an
// entry but must not add or erase one, as the loop holds references into _listeners. A null node
// matches the fixed-priority listeners, whose _node is null, and has no children to visit.
template <class Fn>
void EventDispatcher::forTargets(Node* node, bool recursive, Fn&& fn) {
  if (node != nullptr && node->_listenersInSubtree == 0) return;  // nobody listens in there
  for (Entry& entry : _listeners) {
    if (!entry.removed && entry.listener->_node == node) fn(entry);
  }
  if (!recursive || node == nullptr) return;
  for (Node* child : node->getChildren()) forTargets(child, true, fn);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
  // Without this, null would match the fixed-priority listeners.
  if (node == nullptr) return;
  forTargets(node, recursive, [this](Entry& e) { removeEntry(e); });
  purgeRemoved();
}

void EventDispatcher::removeAllEventListeners() {
  for (Entry& entry : _listeners) {
    if (!entry.removed) removeEntry(entry);
  }
  purgeRemoved();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
  forTargets(node, recursive, [this](Entry& e) {
    if (e.listener->_paused) return;
    // Takes effect at once: the passes test _paused before each delivery, and the rebuilt order
    // leaves the listener out.
    e.listener->_paused = true;
    invalidateListenerOrder();
  });
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
  forTargets(node, recursive, [this](Entry& e) {
    if (!e.listener->_paused) return;
    e.listener->_paused = false;
    invalidateListenerOrder();
  });
}

size_t EventDispatcher::getListenerCount() const {
  return std::count_if(_listeners.begin(), _listeners.end(), [](const Entry& e) { return !e.removed; });
}

void EventDispatcher::purgeRemoved() {
  // With nested dispatches only the outermost one gets past this, after its depth is back to zero.
  if (_dispatchDepth > 0) return;
  std::erase_if(_listeners, [](const Entry& e) { return e.removed; });
}

// Only stores the state. orderedListeners notices a new scene at the next dispatch, while the
// one-by-one pass reads the queued flag afresh for each touch.
void EventDispatcher::setSceneState(Scene* running, bool changeQueued) {
  _runningScene = running;
  _sceneChangeQueued = changeQueued;
}

void EventDispatcher::dispatchEvent(Event* event) {
  GE_EXPECT(event != nullptr, "dispatchEvent of null");
  if (!_enabled) return;
  // Read before any listener runs, so an event whose own handler queues a change is not held back
  // from the listeners after it.
  const bool held = _sceneChangeQueued;
  ++_dispatchDepth;
  if (event->getType() == Event::Type::Touch) {
    dispatchTouch(static_cast<EventTouch&>(*event), held);
  } else if (event->getType() == Event::Type::Keyboard) {
    dispatchKeyboard(static_cast<EventKeyboard&>(*event), held);
  }
  --_dispatchDepth;
  purgeRemoved();
}

// The type is the listener type's enum value and indexes _order. The pointer is returned by value,
// so the caller's list survives an invalidation made by one of its handlers.
std::shared_ptr<const EventDispatcher::Listeners> EventDispatcher::orderedListeners(int type) {
  // _orderScene is shared by the three cached lists, so a new scene drops them all, not just the
  // one asked for.
  if (_runningScene != _orderScene) {
    invalidateListenerOrder();
    _orderScene = _runningScene;
  }
  std::shared_ptr<const Listeners>& order = _order.at(static_cast<size_t>(type));
  if (!order) order = std::make_shared<const Listeners>(buildOrder(type, _runningScene));
  return order;
}

// Priorities -5 and 3 plus two node listeners give -5, the node listeners, then 3. Listeners of
// one node keep their order of registration. With no running scene the node listeners are left
// out, as are those on nodes outside it.
EventDispatcher::Listeners EventDispatcher::buildOrder(int type, Scene* running) const {
  Listeners negative, positive, sceneGraph;
  std::unordered_map<Node*, Listeners> byNode;
  for (const Entry& entry : _listeners) {
    const EventListener& l = *entry.listener;
    if (entry.removed || static_cast<int>(l._type) != type || l._paused) continue;
    if (l._node) {
      byNode[l._node].push_back(entry.listener);
    } else {
      (l._fixedPriority < 0 ? negative : positive).push_back(entry.listener);
    }
  }
  auto byPriority = [](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
    if (a->_fixedPriority != b->_fixedPriority) return a->_fixedPriority < b->_fixedPriority;
    // std::sort does not keep equal elements in order, so registration order has to be compared
    // explicitly.
    return a->_order < b->_order;
  };
  std::sort(negative.begin(), negative.end(), byPriority);
  std::sort(positive.begin(), positive.end(), byPriority);
  if (running && !byNode.empty()) collectSceneGraph(running, byNode, negative);
  negative.insert(negative.end(), positive.begin(), positive.end());
  return negative;
}

void EventDispatcher::collectSceneGraph(Node* node, const std::unordered_map<Node*, Listeners>& byNode,
                                        Listeners& out) const {
  // Reverse drawing order: children drawn over this node (z >= 0) hear
  // first, the last drawn first; then the node; then the children below it.
  if (node->_listenersInSubtree == 0) return;
  // The loops below rely on the children being in z-order. For z values -1, 0 and 2 the first loop
  // visits 2 and 0 and stops, the node's own listeners follow, and the last loop goes on from the
  // same index with -1.
  node->sortAllChildren();
  const std::vector<Node*>& children = node->getChildren();
  size_t i = children.size();
  for (; i > 0 && children[i - 1]->getLocalZOrder() >= 0; --i) collectSceneGraph(children[i - 1], byNode, out);
  auto own = byNode.find(node);
  if (own != byNode.end()) out.insert(out.end(), own->second.begin(), own->second.end());
  for (; i > 0; --i) collectSceneGraph(children[i - 1], byNode, out);
}

// With touches 0 and 1, of which 0 is swallowed in the first pass, the all-at-once listeners
// receive only 1. If both are swallowed, the second pass does not run.
void EventDispatcher::dispatchTouch(EventTouch& event, bool held) {
  std::vector<Touch*> unswallowed = event.getTouches();
  std::vector<Touch*> withheld;
  dispatchOneByOne(event, unswallowed, withheld);
  if (!event.isStopped() && !unswallowed.empty()) dispatchAllAtOnce(event, unswallowed, held, withheld);
  const auto code = event.getEventCode();
  if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
    // Done after both passes, since the one-by-one pass needs the claims to deliver the end of a
    // touch.
    forgetTouches(event.getTouches());
  }
  if (!withheld.empty()) logWithheld(describeTouches(code, withheld), _runningScene);
}

void EventDispatcher::dispatchOneByOne(EventTouch& event, std::vector<Touch*>& unswallowed,
                                       std::vector<Touch*>& withheld) {
  const std::shared_ptr<const Listeners> order = orderedListeners(static_cast<int>(EventListener::Type::TouchOneByOne));
  const Listeners& listeners = *order;
  if (listeners.empty()) return;
  using Code = EventTouch::EventCode;
  for (Touch* touch : event.getTouches()) {
    // Asked per touch: a finger lifted after another finger's lift queued a change is held.
    const bool held = _sceneChangeQueued;
    // Each touch goes through the listeners before the next touch starts. The value of held stays
    // the same for this walk, so a change queued by one listener does not cut off those after it.
    for (const RefPtr<EventListener>& base : listeners) {
      auto& l = static_cast<EventListenerTouchOneByOne&>(*base);
      if (l._paused || !canHear(l)) continue;
      event.setCurrentTarget(l._node);
      bool claimed = false;
      if (held && l._node) {
        claimed = withholdTouch(l, touch, event, withheld);
      } else if (event.getEventCode() == Code::BEGAN) {
        claimed = l.onTouchBegan && l.onTouchBegan(touch, &event);
        // The handler may have removed its own listener, which cleared the claims; adding one now
        // would leave it on an unregistered listener.
        if (claimed && l._registered) l._claimed.push_back(touch);
      } else if (contains(l._claimed, touch)) {
        claimed = true;
        if (event.getEventCode() == Code::MOVED) {
          if (l.onTouchMoved) l.onTouchMoved(touch, &event);
        } else {
          // The claim is gone before the handler runs, so the handler may remove the listener or
          // dispatch again without finding it.
          std::erase(l._claimed, touch);
          auto& handler = event.getEventCode() == Code::ENDED ? l.onTouchEnded : l.onTouchCancelled;
          if (handler) handler(touch, &event);
        }
      }
      if (claimed && l._swallow) {
        std::erase(unswallowed, touch);
        break;
      }
      if (event.isStopped()) return;
    }
  }
}

// A touch for a scene that waits to be covered or removed: a new one is not
// offered, and one the listener claimed ends for it as cancelled.
bool EventDispatcher::withholdTouch(EventListenerTouchOneByOne& l, Touch* touch, EventTouch& event,
                                    std::vector<Touch*>& withheld) {
  using Code = EventTouch::EventCode;
  // Noted only if a handler would have been asked. Returning false lets the touch go on to the
  // next listeners.
  if (event.getEventCode() == Code::BEGAN) {
    if (l.onTouchBegan) noteWithheld(withheld, touch);
    return false;
  }
  if (!contains(l._claimed, touch)) return false;
  std::erase(l._claimed, touch);
  // A real cancel reaches the listener as a cancel anyway, so nothing is withheld from it.
  if (event.getEventCode() != Code::CANCELLED) noteWithheld(withheld, touch);
  if (l.onTouchCancelled) {
    // The handler gets its own event with just this touch and the cancelled code, whatever the
    // real event says. Stopping it does not stop the real one.
    EventTouch cancel(Code::CANCELLED, {touch});
    cancel.setCurrentTarget(l._node);
    l.onTouchCancelled(touch, &cancel);
  }
  return true;
}

// held is the value from before the event arrived, so when a lift queues a change in the
// one-by-one pass, the listeners here still hear that same lift. Each gets all the remaining
// touches in one call.
void EventDispatcher::dispatchAllAtOnce(EventTouch& event, const std::vector<Touch*>& touches, bool held,
                                        std::vector<Touch*>& withheld) {
  const std::shared_ptr<const Listeners> order = orderedListeners(static_cast<int>(EventListener::Type::TouchAllAtOnce));
  const Listeners& listeners = *order;
  for (const RefPtr<EventListener>& base : listeners) {
    auto& l = static_cast<EventListenerTouchAllAtOnce&>(*base);
    if (l._paused || !canHear(l)) continue;
    const TouchesHandler& handler = handlerFor(l, event.getEventCode());
    if (held && l._node) {
      if (handler) {
        for (Touch* touch : touches) noteWithheld(withheld, touch);
      }
      continue;
    }
    event.setCurrentTarget(l._node);
    if (handler) handler(touches, &event);
    if (event.isStopped()) return;
  }
}

void EventDispatcher::forgetTouches(const std::vector<Touch*>& touches) {
  // A finished touch is freed by the view; no listener may keep a claim on it
  // (one that was paused when the touch ended would otherwise match a new
  // touch made at the same address).
  for (Entry& entry : _listeners) {
    // The cast below is valid only for this type. Paused listeners and entries waiting to be
    // erased are covered too.
    if (entry.listener->_type != EventListener::Type::TouchOneByOne) continue;
    auto& claimed = static_cast<EventListenerTouchOneByOne&>(*entry.listener)._claimed;
    for (Touch* touch : touches) std::erase(claimed, touch);
  }
}

void EventDispatcher::dispatchKeyboard(EventKeyboard& event, bool held) {
  const std::shared_ptr<const Listeners> order = orderedListeners(static_cast<int>(EventListener::Type::Keyboard));
  const Listeners& listeners = *order;
  bool withheld = false;
  for (const RefPtr<EventListener>& base : listeners) {
    auto& l = static_cast<EventListenerKeyboard&>(*base);
    if (l._paused || !canHear(l)) continue;
    auto& handler = event.isPressed() ? l.onKeyPressed : l.onKeyReleased;
    if (held && l._node) {
      // Becomes true once a node listener with a handler for this press or release has missed it;
      // one without a handler lost nothing.
      withheld = withheld || handler != nullptr;
      continue;
    }
    event.setCurrentTarget(l._node);
    if (handler) handler(event.getKeyCode(), &event);
    // Leaves the loop rather than the method, so that a key already withheld from some listener is
    // still logged.
    if (event.isStopped()) break;
  }
  if (withheld) {
    const char* how = event.isPressed() ? "pressed" : "released";
    // For the back key this reads "key 6 pressed", followed by the screen it was withheld from.
    logWithheld(format("key %d %s", static_cast<int>(event.getKeyCode()), how), _runningScene);
  }
}

}  // namespace ge
