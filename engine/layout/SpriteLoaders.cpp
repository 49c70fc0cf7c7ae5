/*
 * Creates picture nodes and gives them their frames and drawing options. Images pass through
 * loadSpriteFrame, which warns and returns null when a picture is missing, and the code here then
 * leaves the sprite's picture unchanged. Generic properties follow through NodeLoader once the
 * class's own are done.
 */
#include "layout/SpriteLoaders.h"

#include "widgets/ProgressTimer.h"
#include "widgets/Scale9Sprite.h"
#include "widgets/Sprite.h"

namespace ge {
namespace {

// Frames named by the sprite-frame cache keep their name on the sprite, so
// tools and tests can see which frame a sprite shows.
void showImage(Sprite* sprite, const LayoutImage& image, SpriteFrame* frame) {
  if (frame == nullptr) return;
  if (image.isFile) {
    sprite->setSpriteFrame(frame);
  } else {
    // The frame was already found in the cache under this name, so it serves here only as proof
    // that the lookup will succeed.
    sprite->setSpriteFrame(image.name);
  }
}

}  // namespace

SpriteLoader* SpriteLoader::loader() { return createRef<SpriteLoader>(); }

Node* SpriteLoader::createNode(Node* parent, PropertyReader& props) { return Sprite::create(); }

void SpriteLoader::onApplyProperties(Node* node, PropertyReader& props) {
  auto* sprite = nodeAs<Sprite>(node);
  if (auto image = props.image("spriteFrame")) showImage(sprite, *image, loadSpriteFrame(*image, props));
  if (auto v = props.boolean("flipX")) sprite->setFlippedX(*v);
  if (auto v = props.boolean("flipY")) sprite->setFlippedY(*v);
  NodeLoader::onApplyProperties(node, props);
}

Scale9SpriteLoader* Scale9SpriteLoader::loader() { return createRef<Scale9SpriteLoader>(); }

Node* Scale9SpriteLoader::createNode(Node* parent, PropertyReader& props) { return Scale9Sprite::create(); }

void Scale9SpriteLoader::onApplyProperties(Node* node, PropertyReader& props) {
  auto* sprite = nodeAs<Scale9Sprite>(node);
  if (auto image = props.image("spriteFrame")) {
    // Sets only a frame that was found, so a missing picture keeps whatever the sprite had.
    if (SpriteFrame* frame = loadSpriteFrame(*image, props)) sprite->setSpriteFrame(frame);
  }
  if (auto v = props.rect("capInsets")) sprite->setCapInsets(*v);
  if (auto v = props.size("preferredSize")) sprite->setPreferredSize(*v);
  NodeLoader::onApplyProperties(node, props);
}

ProgressTimerLoader* ProgressTimerLoader::loader() { return createRef<ProgressTimerLoader>(); }

Node* ProgressTimerLoader::createNode(Node* parent, PropertyReader& props) {
  Sprite* sprite = Sprite::create();
  // The timer is built around a sprite, so this property is read before the timer exists. Reading
  // it here marks it used. With no image the timer still gets a sprite, just an empty one.
  if (auto image = props.image("sprite")) showImage(sprite, *image, loadSpriteFrame(*image, props));
  return ProgressTimer::create(sprite);
}

void ProgressTimerLoader::onApplyProperties(Node* node, PropertyReader& props) {
  auto* timer = nodeAs<ProgressTimer>(node);
  // On a fresh load createNode has normally taken "sprite" already and this finds nothing. It
  // matters when applyProperties runs on an existing timer with a new reader, where the override
  // needs a new sprite.
  if (auto image = props.image("sprite")) {
    Sprite* sprite = Sprite::create();
    showImage(sprite, *image, loadSpriteFrame(*image, props));
    timer->setSprite(sprite);
  }
  // Tests whether a value was read, not the index itself: "bar" has index 0 and still passes.
  if (props.choice("type", {"bar"})) timer->setType(ProgressTimer::Type::BAR);
  if (auto v = props.vec2("midpoint")) timer->setMidpoint(*v);
  if (auto v = props.vec2("barChangeRate")) timer->setBarChangeRate(*v);
  if (auto v = props.number("percentage")) {
    // Both ends are allowed. A value such as 101 fails the reader and is never set; the remaining
    // properties are still applied, but loadNode then returns null.
    if (*v < 0 || *v > 100) {
      props.fail("percentage", "expected 0..100");
    } else {
      timer->setPercentage(*v);
    }
  }
  NodeLoader::onApplyProperties(node, props);
}

}  // namespace ge
