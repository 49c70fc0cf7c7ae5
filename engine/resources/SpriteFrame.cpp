/*
 * Frames are made in two steps: a static factory hands its arguments to createRef, and init stores
 * them unchanged, with a counted reference that keeps the texture alive as long as the frame.
 */
#include "resources/SpriteFrame.h"

#include "core/Log.h"
#include "resources/Texture2D.h"

namespace ge {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectPx, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
  return createRef<SpriteFrame>(texture, rectPx, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture) {
  GE_EXPECT(texture != nullptr, "SpriteFrame::createWithTexture needs a texture");
  Size size = texture->getContentSize();
  // A 64 by 32 texture gives the rectangle (0, 0, 64, 32) and an original size of 64 by 32.
  return create(texture, Rect(Vec2::ZERO, size), false, Vec2::ZERO, size);
}

SpriteFrame::~SpriteFrame() = default;

bool SpriteFrame::init(Texture2D* texture, const Rect& rectPx, bool rotated, const Vec2& offset,
                       const Size& originalSize) {
  GE_EXPECT(texture != nullptr, "a sprite frame needs a texture");
  _texture = texture;
  _rect = rectPx;
  _rotated = rotated;
  _offset = offset;
  _originalSize = originalSize;
  return true;
}

}  // namespace ge
