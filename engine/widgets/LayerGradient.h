#pragma once
// A layer shaded from a start colour to an end colour along a direction
// vector (default (0, -1): start at the top, end at the bottom). Each end has
// its own opacity; the node colour and opacity tint both. With compressed
// interpolation (the default) the corners furthest along the vector reach the
// full end colours whatever the direction; without it a diagonal direction
// stops short of them.

#include "widgets/LayerColor.h"

namespace ge {

class LayerGradient : public LayerColor {
 public:
  static LayerGradient* create();
  static LayerGradient* create(const Color4B& start, const Color4B& end);
  static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& direction);

  bool init() override;
  bool init(const Color4B& start, const Color4B& end, const Vec2& direction);

  void setStartColor(const Color3B& color) { _start = Color4B(color, _start.a); }
  Color3B getStartColor() const { return {_start.r, _start.g, _start.b}; }
  void setEndColor(const Color3B& color) { _end = Color4B(color, _end.a); }
  Color3B getEndColor() const { return {_end.r, _end.g, _end.b}; }
  void setStartOpacity(uint8_t opacity) { _start.a = opacity; }
  uint8_t getStartOpacity() const { return _start.a; }
  void setEndOpacity(uint8_t opacity) { _end.a = opacity; }
  uint8_t getEndOpacity() const { return _end.a; }
  // A zero vector keeps the previous direction.
  void setVector(const Vec2& direction);
  const Vec2& getVector() const { return _direction; }
  void setCompressedInterpolation(bool compressed) { _compressed = compressed; }
  bool isCompressedInterpolation() const { return _compressed; }

 protected:
  void cornerColors(Color3B color, uint8_t opacity, Color4B out[4]) const override;

 private:
  Color4B _start{0, 0, 0, 255};
  Color4B _end{0, 0, 0, 255};
  Vec2 _direction{0, -1};
  bool _compressed = true;
};

}  // namespace ge
