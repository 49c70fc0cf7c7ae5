/*
 * Turns a sprite frame into a textured quad in node space and sends it to the renderer as two
 * triangles. Files, textures and pixel rectangles are first wrapped in a SpriteFrame, so a picture
 * set in these ways ends up in setSpriteFrame. Setting another frame or changing a flip only marks
 * the quad stale; getQuad rebuilds it at the next read, and draw reads it through getQuad. The
 * free quad helpers know nothing of the node.
 */
#include "widgets/Sprite.h"

#include <algorithm>
#include <utility>

#include "core/Log.h"
#include "resources/SpriteFrameCache.h"
#include "resources/Texture2D.h"
#include "resources/TextureCache.h"

namespace ge {
namespace {

// Index order of both arrays in TexturedQuad: bit 0 set means right, bit 1 set means top.
enum Corner { BL = 0, BR = 1, TL = 2, TR = 3 };

// Texture coordinates of an upright picture's four corners. A rotated frame
// is stored turned 90 degrees clockwise: the picture's left edge runs along
// the stored region's top edge.
void frameTexCoords(const SpriteFrame& frame, Vec2 out[4]) {
  const Texture2D* texture = frame.getTexture();
  const float w = static_cast<float>(texture->getPixelsWide());
  const float h = static_cast<float>(texture->getPixelsHigh());
  const Rect& r = frame.getRect();
  const float left = r.getMinX() / w;
  const float top = r.getMinY() / h;
  // The rectangle's size is that of the upright picture, so a rotated region spans its height
  // across the texture and its width down it. A 30 x 50 picture at (10, 20) in a 100 x 100 texture
  // covers 0.1 to 0.6 across and 0.2 to 0.5 down.
  if (frame.isRotated()) {
    const float right = (r.getMinX() + r.size.height) / w;
    const float bottom = (r.getMinY() + r.size.width) / h;
    out[BL] = {left, top};
    out[BR] = {left, bottom};
    out[TL] = {right, top};
    out[TR] = {right, bottom};
  } else {
    const float right = r.getMaxX() / w;
    const float bottom = r.getMaxY() / h;
    // Texture rows run downwards while node y runs upwards, so the bottom corners take the larger
    // v.
    out[BL] = {left, bottom};
    out[BR] = {right, bottom};
    out[TL] = {left, top};
    out[TR] = {right, top};
  }
}

// Walks from the bottom-left corner along the quad's own two edges, so rotated and flipped
// coordinates interpolate correctly without a special case.
Vec2 lerpTexCoord(const TexturedQuad& quad, float s, float t) {
  return quad.texCoord[BL] + (quad.texCoord[BR] - quad.texCoord[BL]) * s +
         (quad.texCoord[TL] - quad.texCoord[BL]) * t;
}

}  // namespace

// Each far edge is clamped against the near edge already found, so a rectangle wholly outside
// collapses instead of turning inside out: with a box from 0 to 100, asking for 120 to 150 gives
// x0 = 100 and x1 = 100. std::clamp needs ordered limits, so the quad's right and top must not lie
// below its left and bottom.
TexturedQuad TexturedQuad::cropped(const Rect& localRect) const {
  const Rect box = bounds();
  const float x0 = std::clamp(localRect.getMinX(), box.getMinX(), box.getMaxX());
  const float x1 = std::clamp(localRect.getMaxX(), x0, box.getMaxX());
  const float y0 = std::clamp(localRect.getMinY(), box.getMinY(), box.getMaxY());
  const float y1 = std::clamp(localRect.getMaxY(), y0, box.getMaxY());
  const float w = box.size.width;
  const float h = box.size.height;
  // The fraction of the box at which a point lies. At x = 25 in a box 100 wide s is 0.25, so u
  // running from 0.2 to 0.6 becomes 0.3. A flat box would divide by zero, hence the 0.
  auto s = [&](float x) { return w > 0 ? (x - box.getMinX()) / w : 0.0f; };
  auto t = [&](float y) { return h > 0 ? (y - box.getMinY()) / h : 0.0f; };
  TexturedQuad out;
  out.position[BL] = {x0, y0};
  out.position[BR] = {x1, y0};
  out.position[TL] = {x0, y1};
  out.position[TR] = {x1, y1};
  for (int i = 0; i < 4; ++i) out.texCoord[i] = lerpTexCoord(*this, s(out.position[i].x), t(out.position[i].y));
  return out;
}

// Reads two opposite corners only, which is enough because the quad is axis-aligned.
Rect TexturedQuad::bounds() const {
  return Rect(position[BL], Size(position[TR].x - position[BL].x, position[TR].y - position[BL].y));
}

TexturedQuad frameQuad(const SpriteFrame& frame) {
  TexturedQuad quad;
  const Size& size = frame.getRect().size;
  quad.position[BL] = {0, 0};
  quad.position[BR] = {size.width, 0};
  quad.position[TL] = {0, size.height};
  quad.position[TR] = {size.width, size.height};
  frameTexCoords(frame, quad.texCoord);
  return quad;
}

void drawQuad(Renderer& renderer, const Texture2D* texture, const TexturedQuad& quad,
              const AffineTransform& nodeToWorld, Color4B color) {
  // Both triangles share the BR-TL diagonal and wind the same way.
  static constexpr int kIndices[6] = {BL, BR, TL, BR, TR, TL};
  Vertex vertices[4];
  // Corners are transformed here, so the renderer receives world positions.
  for (int i = 0; i < 4; ++i) vertices[i] = Vertex{nodeToWorld.apply(quad.position[i]), color, quad.texCoord[i]};
  renderer.drawTriangles(texture, vertices, 4, kIndices, 6);
}

Sprite* Sprite::create() { return createRef<Sprite>(); }

Sprite* Sprite::create(const std::string& file) { return createRef<Sprite>(file); }

Sprite* Sprite::create(const std::string& file, const Rect& rectPx) { return createRef<Sprite>(file, rectPx); }

Sprite* Sprite::createWithTexture(Texture2D* texture) { return createRef<Sprite>(texture); }

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rectPx, bool rotated) {
  return createRef<Sprite>(texture, rectPx, rotated);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) { return createRef<Sprite>(frame); }

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  if (frame == nullptr) {
    logAt(LogPriority::Error, "FRAMES", "no sprite frame named %s", name.c_str());
    return nullptr;
  }
  Sprite* sprite = createWithSpriteFrame(frame);
  // Has to come after creation, because setSpriteFrame clears the name on the way.
  if (sprite != nullptr) sprite->_frameName = name;
  return sprite;
}

bool Sprite::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  return true;
}

bool Sprite::init(const std::string& file) {
  Texture2D* texture = TextureCache::getInstance()->addImage(file);
  return texture != nullptr && init(texture);
}

bool Sprite::init(const std::string& file, const Rect& rectPx) {
  Texture2D* texture = TextureCache::getInstance()->addImage(file);
  return texture != nullptr && init(texture, rectPx, false);
}

bool Sprite::init(Texture2D* texture) {
  GE_EXPECT(texture != nullptr, "Sprite needs a texture");
  return init(SpriteFrame::createWithTexture(texture));
}

bool Sprite::init(Texture2D* texture, const Rect& rectPx, bool rotated) {
  GE_EXPECT(texture != nullptr, "Sprite needs a texture");
  // A zero offset and an original size equal to the rectangle make the frame untrimmed.
  return init(SpriteFrame::create(texture, rectPx, rotated, Vec2::ZERO, rectPx.size));
}

bool Sprite::init(SpriteFrame* frame) {
  GE_EXPECT(frame != nullptr, "Sprite needs a sprite frame");
  if (!init()) return false;
  setSpriteFrame(frame);
  return true;
}

void Sprite::setTexture(Texture2D* texture) {
  if (texture == nullptr) {
    setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
    return;
  }
  // When the whole texture is already shown upright, the present frame stays and no equal one is
  // built.
  const bool whole = _frame && _frame->getTexture() == texture && !_frame->isRotated() &&
                     _frame->getRect() == Rect(Vec2::ZERO, texture->getContentSize());
  if (whole) return;
  setSpriteFrame(SpriteFrame::createWithTexture(texture));
}

void Sprite::setTexture(const std::string& file) {
  if (Texture2D* texture = TextureCache::getInstance()->addImage(file)) setTexture(texture);
}

Texture2D* Sprite::getTexture() const { return _frame ? _frame->getTexture() : nullptr; }

void Sprite::setTextureRect(const Rect& rectPx) { setTextureRect(rectPx, false, rectPx.size); }

void Sprite::setTextureRect(const Rect& rectPx, bool rotated, const Size& untrimmedSize) {
  // The texture comes from the current frame, so one must be set already. With a zero trim offset
  // the rectangle is centred: 60 x 40 inside an untrimmed 100 x 100 starts at (20, 30).
  Texture2D* texture = getTexture();
  GE_EXPECT(texture != nullptr, "setTextureRect needs a sprite with a texture");
  setSpriteFrame(SpriteFrame::create(texture, rectPx, rotated, Vec2::ZERO, untrimmedSize));
}

// Frames are compared by pointer: setting the same one again keeps the quad and content size but
// still forgets the name.
void Sprite::setSpriteFrame(SpriteFrame* frame) {
  _frameName.clear();
  if (frame == _frame.get()) return;
  _frame = frame;
  setContentSize(frame ? frame->getOriginalSize() : Size::ZERO);
  _quadDirty = true;
}

void Sprite::setSpriteFrame(const std::string& frameName) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
  if (frame == nullptr) {
    logAt(LogPriority::Error, "FRAMES", "no sprite frame named %s", frameName.c_str());
    return;
  }
  setSpriteFrame(frame);
  _frameName = frameName;
}

void Sprite::setFlippedX(bool flipped) {
  if (flipped == _flippedX) return;
  _flippedX = flipped;
  _quadDirty = true;
}

void Sprite::setFlippedY(bool flipped) {
  if (flipped == _flippedY) return;
  _flippedY = flipped;
  _quadDirty = true;
}

const TexturedQuad& Sprite::getQuad() const {
  if (_quadDirty) updateQuad();
  return _quad;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t opacity, Color3B color) {
  if (!_frame) return;
  drawQuad(renderer, _frame->getTexture(), getQuad(), nodeToWorld, Color4B(color, opacity));
}

// The trimmed picture sits at its offset from the centre of the original box;
// a flip mirrors that offset too, so the picture stays where the untrimmed one
// would have been mirrored.
void Sprite::updateQuad() const {
  // Cleared before the early return, so a sprite without a frame keeps an empty quad that counts
  // as up to date.
  _quadDirty = false;
  _quad = TexturedQuad{};
  if (!_frame) return;
  const Size& original = _frame->getOriginalSize();
  const Size& size = _frame->getRect().size;
  Vec2 offset = _frame->getOffset();
  if (_flippedX) offset.x = -offset.x;
  if (_flippedY) offset.y = -offset.y;
  // The offset is measured between centres; this converts it to the picture's lower-left corner. A
  // 60 x 40 picture in a 100 x 80 box with offset (10, -5) starts at (30, 15), leaving margins of
  // 30 and 10 at the sides. Flipped in x it starts at 10, and the margins change places.
  const Vec2 origin(offset.x + (original.width - size.width) / 2, offset.y + (original.height - size.height) / 2);
  _quad = frameQuad(*_frame);
  for (Vec2& corner : _quad.position) corner += origin;
  // Flips swap texture coordinates and leave positions alone, which keeps the corner order that
  // bounds and cropped rely on.
  if (_flippedX) {
    std::swap(_quad.texCoord[BL], _quad.texCoord[BR]);
    std::swap(_quad.texCoord[TL], _quad.texCoord[TR]);
  }
  if (_flippedY) {
    std::swap(_quad.texCoord[BL], _quad.texCoord[TL]);
    std::swap(_quad.texCoord[BR], _quad.texCoord[TR]);
  }
}

}  // namespace ge
