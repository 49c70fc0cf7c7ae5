#pragma once
// A node that shows one picture: a sprite frame, or a rectangle of a texture.
//
// The content size is the frame's original (untrimmed) size; a trimmed frame
// is drawn at its offset inside it. Flipping mirrors the picture inside the
// content box. The colour and opacity tint the picture (vertex colour = node
// colour x displayed opacity). Anchor (0.5, 0.5).

#include <string>

#include "core/Math.h"
#include "core/Node.h"
#include "core/Renderer.h"
#include "resources/SpriteFrame.h"

namespace ge {

class Texture2D;

// Four corners of a textured rectangle in a node's local space, in the order
// bottom-left, bottom-right, top-left, top-right.
struct TexturedQuad {
  Vec2 position[4];
  Vec2 texCoord[4];
  // The part of the quad inside `localRect` (an axis-aligned rectangle of the
  // same space), with texture coordinates to match; empty rects give a quad of
  // zero area.
  TexturedQuad cropped(const Rect& localRect) const;
  Rect bounds() const;
};

// The frame's picture upright at (0, 0) - (rect width, rect height), without
// its trim offset.
TexturedQuad frameQuad(const SpriteFrame& frame);

// Emits one quad as two triangles through the renderer.
void drawQuad(Renderer& renderer, const Texture2D* texture, const TexturedQuad& quad,
              const AffineTransform& nodeToWorld, Color4B color);

class Sprite : public Node {
 public:
  static Sprite* create();
  // A picture file through the texture cache; null when it cannot be loaded.
  static Sprite* create(const std::string& file);
  static Sprite* create(const std::string& file, const Rect& rectPx);
  static Sprite* createWithTexture(Texture2D* texture);
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rectPx, bool rotated = false);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  // Null (logged "FRAMES: ...") for a name the sprite-frame cache does not know.
  static Sprite* createWithSpriteFrameName(const std::string& name);

  bool init() override;
  bool init(const std::string& file);
  bool init(const std::string& file, const Rect& rectPx);
  bool init(Texture2D* texture);
  bool init(Texture2D* texture, const Rect& rectPx, bool rotated);
  bool init(SpriteFrame* frame);

  // --- picture ----------------------------------------------------------
  // The whole texture; null shows nothing.
  void setTexture(Texture2D* texture);
  // A picture file through the texture cache; a file that cannot be loaded
  // leaves the sprite as it was.
  void setTexture(const std::string& file);
  Texture2D* getTexture() const;
  // A rectangle of the current texture (pixels), upright and untrimmed.
  void setTextureRect(const Rect& rectPx);
  void setTextureRect(const Rect& rectPx, bool rotated, const Size& untrimmedSize);
  const Rect& getTextureRect() const { return _frame ? _frame->getRect() : Rect::ZERO; }
  bool isTextureRectRotated() const { return _frame && _frame->isRotated(); }

  void setSpriteFrame(SpriteFrame* frame);
  // A name unknown to the sprite-frame cache leaves the sprite as it was (logged "FRAMES: ...").
  void setSpriteFrame(const std::string& frameName);
  SpriteFrame* getSpriteFrame() const { return _frame.get(); }
  // The frame name the picture was last set by; empty when it was set otherwise.
  const std::string& getSpriteFrameName() const { return _frameName; }
  bool isFrameDisplayed(const SpriteFrame* frame) const { return frame == _frame.get(); }

  // --- appearance -----------------------------------------------------------
  void setFlippedX(bool flipped);
  void setFlippedY(bool flipped);
  bool isFlippedX() const { return _flippedX; }
  bool isFlippedY() const { return _flippedY; }

  // The picture's quad in local space (trim offset and flips applied).
  const TexturedQuad& getQuad() const;

  void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t opacity,
            Color3B color) override;

 private:
  void updateQuad() const;

  RefPtr<SpriteFrame> _frame;
  std::string _frameName;
  bool _flippedX = false;
  bool _flippedY = false;
  mutable TexturedQuad _quad;
  mutable bool _quadDirty = true;
};

}  // namespace ge
