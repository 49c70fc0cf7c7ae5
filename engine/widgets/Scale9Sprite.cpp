#include "widgets/Scale9Sprite.h"

#include "core/Log.h"
#include "resources/SpriteFrameCache.h"
#include "resources/Texture2D.h"
#include "resources/TextureCache.h"
#include "widgets/Sprite.h"

namespace ge {
namespace {

struct Split {
  float edges[4];  // the three parts' boundaries: 0, end of first cap, start of last cap, full
};

// Source boundaries of one axis from the centre part [centreStart, centreEnd].
Split sourceSplit(float length, float centreStart, float centreEnd) {
  return {{0, centreStart, centreEnd, length}};
}

// Target boundaries: the caps keep their length unless both do not fit, then
// they share the room in proportion and the centre is empty.
Split targetSplit(const Split& source, float length) {
  const float first = source.edges[1];
  const float last = source.edges[3] - source.edges[2];
  const float caps = first + last;
  if (caps > length && caps > 0) {
    const float k = length / caps;
    return {{0, first * k, first * k, length}};
  }
  return {{0, first, length - last, length}};
}

}  // namespace

Scale9Sprite* Scale9Sprite::create() { return createRef<Scale9Sprite>(); }

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
  Texture2D* texture = TextureCache::getInstance()->addImage(file);
  if (texture == nullptr) return nullptr;
  return createWithSpriteFrame(SpriteFrame::createWithTexture(texture), capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  return createRef<Scale9Sprite>(frame, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  if (frame == nullptr) {
    logAt(LogPriority::Error, "FRAMES", "no sprite frame named %s", name.c_str());
    return nullptr;
  }
  return createWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  return true;
}

bool Scale9Sprite::init(SpriteFrame* frame, const Rect& capInsets) {
  GE_EXPECT(frame != nullptr, "Scale9Sprite needs a sprite frame");
  if (!init()) return false;
  _capInsets = capInsets;
  setSpriteFrame(frame);
  return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (frame == _frame.get()) return;
  _frame = frame;
  if (!_preferredSizeSet) Node::setContentSize(getOriginalSize());
}

void Scale9Sprite::setCapInsets(const Rect& insets) { _capInsets = insets; }

Size Scale9Sprite::getOriginalSize() const { return _frame ? _frame->getRect().size : Size::ZERO; }

void Scale9Sprite::setContentSize(const Size& size) {
  _preferredSizeSet = true;
  Node::setContentSize(size);
}

// The frame's picture is cut in a 3 x 3 grid at the cap insets (given from the
// top-left, turned here into y-up local coordinates) and each cell is drawn
// into the matching cell of the content box.
void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t opacity, Color3B color) {
  if (!_frame) return;
  const Size original = getOriginalSize();
  if (original.width <= 0 || original.height <= 0) return;
  Rect centre = _capInsets;
  if (centre.size.width <= 0 || centre.size.height <= 0) {
    centre = Rect(original.width / 3, original.height / 3, original.width / 3, original.height / 3);
  }
  const Split srcX = sourceSplit(original.width, centre.getMinX(), centre.getMaxX());
  const Split srcY = sourceSplit(original.height, original.height - centre.getMaxY(), original.height - centre.getMinY());
  const Size& size = getContentSize();
  const Split dstX = targetSplit(srcX, size.width);
  const Split dstY = targetSplit(srcY, size.height);

  const TexturedQuad whole = frameQuad(*_frame);
  const Color4B tint(color, opacity);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const Rect from(srcX.edges[col], srcY.edges[row], srcX.edges[col + 1] - srcX.edges[col],
                      srcY.edges[row + 1] - srcY.edges[row]);
      const Rect to(dstX.edges[col], dstY.edges[row], dstX.edges[col + 1] - dstX.edges[col],
                    dstY.edges[row + 1] - dstY.edges[row]);
      if (from.size.width <= 0 || from.size.height <= 0 || to.size.width <= 0 || to.size.height <= 0) continue;
      TexturedQuad cell = whole.cropped(from);
      cell.position[0] = to.origin;
      cell.position[1] = Vec2(to.getMaxX(), to.getMinY());
      cell.position[2] = Vec2(to.getMinX(), to.getMaxY());
      cell.position[3] = Vec2(to.getMaxX(), to.getMaxY());
      drawQuad(renderer, _frame->getTexture(), cell, nodeToWorld, tint);
    }
  }
}

}  // namespace ge
