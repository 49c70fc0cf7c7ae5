/*
 * Starts a touch with all three locations equal, so its delta is zero until setTouchInfo moves it;
 * the start stays put.
 */
#include "core/Touch.h"

namespace ge {

Touch* Touch::create(int id, const Vec2& location) { return createRef<Touch>(id, location); }

bool Touch::init(int id, const Vec2& location) {
  _id = id;
  _location = _previous = _start = location;
  _started = true;
  return true;
}

void Touch::setTouchInfo(int id, const Vec2& location) {
  _id = id;
  _previous = _location;
  _location = location;
}

}  // namespace ge
