#pragma once
// Shows part of a sprite as a progress bar.
//
// BAR: the shown part is a rectangle of the sprite that grows from the
// midpoint (in the sprite's unit square) as the percentage rises; the bar
// change rate says how much each axis takes part (1 = grows along it, 0 = the
// full extent always). A bar that would stick out of the square is pushed back
// in, so a midpoint on an edge grows the bar from that edge. The content size
// is the sprite's; the sprite itself is not a child and is drawn only through
// the timer, with its own colour and opacity times the timer's.

#include "core/Math.h"
#include "core/Node.h"
#include "core/Ref.h"
#include "widgets/Sprite.h"

namespace ge {

class ProgressTimer : public Node {
 public:
  enum class Type { BAR };

  static ProgressTimer* create(Sprite* sprite);
  using Node::init;
  bool init(Sprite* sprite);

  void setSprite(Sprite* sprite);
  Sprite* getSprite() const { return _sprite.get(); }
  void setType(Type type) { _type = type; }
  Type getType() const { return _type; }
  // Clamped to [0, 100].
  void setPercentage(float percentage);
  float getPercentage() const { return _percentage; }
  void setMidpoint(const Vec2& midpoint);
  const Vec2& getMidpoint() const { return _midpoint; }
  void setBarChangeRate(const Vec2& rate);
  const Vec2& getBarChangeRate() const { return _barChangeRate; }

  // The shown part in the sprite's local space (zero area at 0 percent).
  Rect getShownRect() const;

  void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t opacity,
            Color3B color) override;

 private:
  RefPtr<Sprite> _sprite;
  Type _type = Type::BAR;
  float _percentage = 0;
  Vec2 _midpoint{0.5f, 0.5f};
  Vec2 _barChangeRate{1, 1};
};

}  // namespace ge
