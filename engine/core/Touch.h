#pragma once
// One finger. Locations are in design points, origin bottom-left.

#include "core/Math.h"
#include "core/Ref.h"

namespace ge {

class Touch : public Ref {
 public:
  static Touch* create(int id, const Vec2& location);
  int getID() const { return _id; }
  Vec2 getLocation() const { return _location; }
  Vec2 getPreviousLocation() const { return _previous; }
  Vec2 getStartLocation() const { return _start; }
  Vec2 getDelta() const { return _location - _previous; }
  // Moves the touch: the old location becomes the previous one.
  void setTouchInfo(int id, const Vec2& location);
  bool init(int id, const Vec2& location);

 private:
  int _id = 0;
  Vec2 _location, _previous, _start;
  bool _started = false;
};

}  // namespace ge
