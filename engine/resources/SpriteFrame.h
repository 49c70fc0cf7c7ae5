#pragma once
// One picture inside a texture: a rectangle of texture pixels, maybe stored
// rotated by 90 degrees clockwise (then the rectangle's size is the upright
// picture's size and it covers height x width pixels), maybe trimmed of its
// transparent border (then `offset` is the trimmed rectangle's centre relative
// to the original picture's centre, in points with y up, and `originalSize`
// the untrimmed size).

#include "core/Math.h"
#include "core/Ref.h"

namespace ge {

class Texture2D;

class SpriteFrame : public Ref {
 public:
  static SpriteFrame* create(Texture2D* texture, const Rect& rectPx, bool rotated, const Vec2& offset,
                             const Size& originalSize);
  // The whole texture, upright and untrimmed.
  static SpriteFrame* createWithTexture(Texture2D* texture);
  ~SpriteFrame() override;

  bool init(Texture2D* texture, const Rect& rectPx, bool rotated, const Vec2& offset,
            const Size& originalSize);

  Texture2D* getTexture() const { return _texture.get(); }
  const Rect& getRect() const { return _rect; }
  bool isRotated() const { return _rotated; }
  const Vec2& getOffset() const { return _offset; }
  const Size& getOriginalSize() const { return _originalSize; }

 private:
  RefPtr<Texture2D> _texture;
  Rect _rect;
  bool _rotated = false;
  Vec2 _offset;
  Size _originalSize;
};

}  // namespace ge
