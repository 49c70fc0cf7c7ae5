#include "widgets/TouchTracking.h"

#include "core/EventDispatcher.h"
#include "core/Node.h"

namespace ge {

TouchTracking::TouchTracking(Node& owner, TouchTarget& target, bool swallowTouches)
    : _owner(owner), _listener(EventListenerTouchOneByOne::create()) {
  _listener->setSwallowTouches(swallowTouches);
  _listener->onTouchBegan = [&target](Touch* t, Event*) { return target.onTouchBegan(t); };
  _listener->onTouchMoved = [&target](Touch* t, Event*) { target.onTouchMoved(t); };
  _listener->onTouchEnded = [&target](Touch* t, Event*) { target.onTouchEnded(t); };
  _listener->onTouchCancelled = [&target](Touch* t, Event*) { target.onTouchCancelled(t); };
}

void TouchTracking::listen() {
  if (!_listener->isRegistered()) {
    _owner.getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener.get(), &_owner);
  }
}

void TouchTracking::stopListening() {
  if (_listener->isRegistered()) _owner.getEventDispatcher()->removeEventListener(_listener.get());
  forget();
}

}  // namespace ge
