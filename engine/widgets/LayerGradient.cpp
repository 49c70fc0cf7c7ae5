#include "widgets/LayerGradient.h"

#include <cmath>

namespace ge {
namespace {

uint8_t mix(uint8_t from, uint8_t to, float t) {
  return static_cast<uint8_t>(std::lround(from + (to - from) * t));
}

uint8_t scale(uint8_t value, uint8_t by) { return static_cast<uint8_t>((value * by + 127) / 255); }

}  // namespace

LayerGradient* LayerGradient::create() { return createRef<LayerGradient>(); }

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
  return createRef<LayerGradient>(start, end, Vec2(0, -1));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& direction) {
  return createRef<LayerGradient>(start, end, direction);
}

bool LayerGradient::init() { return init(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Vec2(0, -1)); }

bool LayerGradient::init(const Color4B& start, const Color4B& end, const Vec2& direction) {
  if (!LayerColor::init(Color4B(255, 255, 255, 255))) return false;
  _start = start;
  _end = end;
  setVector(direction);
  return true;
}

void LayerGradient::setVector(const Vec2& direction) {
  if (direction.length() == 0) return;
  _direction = direction;
}

// Each corner, as a point of [-1, 1]^2, gets t = how far along the unit
// direction it lies, mapped to [0, 1]. Compressed: the extreme corners reach
// 0 and 1 exactly; otherwise the unit circle's reach (sqrt 2) is the scale.
void LayerGradient::cornerColors(Color3B color, uint8_t opacity, Color4B out[4]) const {
  const float length = _direction.length();
  const Vec2 u = _direction / length;
  const float reach = _compressed ? std::fabs(u.x) + std::fabs(u.y) : std::sqrt(2.0f);
  const Vec2 corners[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    const float t = ((corners[i].x * u.x + corners[i].y * u.y) / reach + 1) / 2;
    out[i] = Color4B(scale(mix(_start.r, _end.r, t), color.r), scale(mix(_start.g, _end.g, t), color.g),
                     scale(mix(_start.b, _end.b, t), color.b), scale(mix(_start.a, _end.a, t), opacity));
  }
}

}  // namespace ge
