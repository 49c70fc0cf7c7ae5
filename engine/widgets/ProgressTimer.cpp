/*
 * Computes which rectangle of a sprite a progress bar shows and draws that cut-out. The setters
 * store clamped percentage and midpoint values, getShownRect turns them into a rectangle through
 * barExtent, once per axis, and draw crops the sprite's quad to it. Nothing is cached, so a change
 * shows at the next draw.
 */
#include "widgets/ProgressTimer.h"

#include <algorithm>

#include "core/Log.h"

namespace ge {
namespace {

// Multiplies two channels as fractions of 255; adding 127 rounds to nearest, so 255 leaves the
// other value unchanged and 128 by 128 gives 64.
uint8_t scale(uint8_t value, uint8_t by) { return static_cast<uint8_t>((value * by + 127) / 255); }

// One axis of the bar in the unit square: [min, max] around the midpoint,
// pushed back inside [0, 1].
void barExtent(float midpoint, float rate, float alpha, float& min, float& max) {
  // The length falls from 1 at full alpha towards 1 - rate. With midpoint 0, rate 1 and alpha
  // 0.25, half is 0.125; the span -0.125 to 0.125 is then shifted to 0 to 0.25, keeping its
  // length.
  const float half = ((1 - rate) + alpha * rate) / 2;
  min = midpoint - half;
  max = midpoint + half;
  if (min < 0) {
    max -= min;
    min = 0;
  }
  if (max > 1) {
    min -= max - 1;
    max = 1;
  }
  // Matters when a negative rate makes the span longer than 1: the shift back from 1 then leaves
  // min below 0.
  min = std::max(min, 0.0f);
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) { return createRef<ProgressTimer>(sprite); }

bool ProgressTimer::init(Sprite* sprite) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setSprite(sprite);
  return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
  if (sprite == _sprite.get()) return;
  _sprite = sprite;
  setContentSize(sprite ? sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setPercentage(float percentage) {
  _percentage = std::clamp(percentage, 0.0f, 100.0f);
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
  _midpoint = Vec2(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) { _barChangeRate = rate; }

Rect ProgressTimer::getShownRect() const {
  const Size size = _sprite ? _sprite->getContentSize() : Size::ZERO;
  const float alpha = _percentage / 100;
  // Without this early return, an axis with change rate 0 would still report its full extent at 0
  // percent.
  if (alpha <= 0) return Rect(_midpoint.x * size.width, _midpoint.y * size.height, 0, 0);
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  barExtent(_midpoint.x, _barChangeRate.x, alpha, minX, maxX);
  barExtent(_midpoint.y, _barChangeRate.y, alpha, minY, maxY);
  return Rect(minX * size.width, minY * size.height, (maxX - minX) * size.width, (maxY - minY) * size.height);
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t opacity, Color3B color) {
  if (!_sprite || !_sprite->getTexture() || _percentage <= 0) return;
  const Color3B own = _sprite->getColor();
  const Color4B tint(scale(own.r, color.r), scale(own.g, color.g), scale(own.b, color.b),
                     scale(_sprite->getOpacity(), opacity));
  const TexturedQuad quad = _sprite->getQuad().cropped(getShownRect());
  drawQuad(renderer, _sprite->getTexture(), quad, nodeToWorld, tint);
}

}  // namespace ge
