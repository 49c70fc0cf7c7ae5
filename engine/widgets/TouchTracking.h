#pragma once
// The touch listener of a widget that follows one touch at a time (controls,
// menus, scroll views): a one-by-one listener with the widget's scene-graph
// priority, and the touch the widget follows.
//
// The listener is registered only while the widget is on stage, so a widget
// that leaves mid-touch comes back with no stale touch and no stale claim.
// The widget's own operations decide what to claim and call follow() before
// they run anything that could take the widget off stage.

#include "core/EventListener.h"
#include "core/Ref.h"

namespace ge {

class Node;
class Touch;

// What the listener calls; the widget implements it.
class TouchTarget {
 public:
  // True claims the touch.
  virtual bool onTouchBegan(Touch* touch) = 0;
  virtual void onTouchMoved(Touch* touch) = 0;
  virtual void onTouchEnded(Touch* touch) = 0;
  virtual void onTouchCancelled(Touch* touch) = 0;

 protected:
  ~TouchTarget() = default;
};

class TouchTracking {
 public:
  // `owner` and `target` are the widget that holds this object.
  TouchTracking(Node& owner, TouchTarget& target, bool swallowTouches);
  TouchTracking(const TouchTracking&) = delete;
  TouchTracking& operator=(const TouchTracking&) = delete;

  // Registers the listener unless it is registered already.
  void listen();
  // Removes the listener and forgets the touch followed.
  void stopListening();

  void follow(const Touch* touch) { _touch = touch; }
  void forget() { _touch = nullptr; }
  bool isFollowing(const Touch* touch) const { return touch != nullptr && touch == _touch; }
  bool isFollowingAny() const { return _touch != nullptr; }

 private:
  Node& _owner;
  RefPtr<EventListenerTouchOneByOne> _listener;
  const Touch* _touch = nullptr;  // the listener keeps it alive while claimed
};

}  // namespace ge
