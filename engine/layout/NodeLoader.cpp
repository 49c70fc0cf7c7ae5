/*
 * Builds a node from its layout properties in two steps, createNode and then onApplyProperties,
 * both of which derived loaders override. Faults are not returned by those steps but collect in
 * the PropertyReader, which loadNode and applyProperties check to decide their result. The generic
 * properties applied here are shared by the derived loaders, which call this version last.
 */
#include "layout/NodeLoader.h"

#include <cstdint>

#include "core/Node.h"
#include "core/Scene.h"
#include "resources/SpriteFrame.h"
#include "resources/SpriteFrameCache.h"
#include "resources/TextureCache.h"

namespace ge {

NodeLoader* NodeLoader::loader() { return createRef<NodeLoader>(); }

Node* NodeLoader::loadNode(Node* parent, PropertyReader& props) {
  Node* node = createNode(parent, props);
  if (node == nullptr) {
    props.failNode("the node could not be made");
    return nullptr;
  }
  // createNode may itself read properties, as the progress timer's does, so a fault can exist
  // before any are applied.
  if (props.failed()) return nullptr;
  onApplyProperties(node, props);
  return props.failed() ? nullptr : node;
}

bool NodeLoader::applyProperties(Node* node, PropertyReader& props) {
  // Properties absent from this reader leave the node's present values alone. A reader that had
  // already failed also gives false.
  onApplyProperties(node, props);
  return !props.failed();
}

bool NodeLoader::addChildNode(Node* node, Node* child, std::string& why) {
  node->addChild(child);
  return true;
}

Node* NodeLoader::createNode(Node* parent, PropertyReader& props) { return Node::create(); }

void NodeLoader::onApplyProperties(Node* node, PropertyReader& props) {
  if (auto v = props.size("contentSize")) node->setContentSize(*v);
  if (auto v = props.vec2("anchorPoint")) node->setAnchorPoint(*v);
  if (auto v = props.point("position")) node->setPosition(*v);
  // Must come before the single-axis reads, which refine it: a scale of (2, 2) followed by
  // "scaleX" 3 ends as (3, 2).
  if (auto v = props.scale("scale")) node->setScale(v->x, v->y);
  if (auto v = props.number("scaleX")) node->setScaleX(*v);
  if (auto v = props.number("scaleY")) node->setScaleY(*v);
  if (auto v = props.number("rotation")) node->setRotation(*v);
  if (auto v = props.boolean("visible")) node->setVisible(*v);
  // The 0 to 255 bounds keep the narrowing to uint8_t from changing the value.
  if (auto v = props.integer("opacity", 0, 255)) node->setOpacity(static_cast<uint8_t>(*v));
  if (auto v = props.color3("color")) node->setColor(*v);
  if (auto v = props.boolean("cascadeOpacity")) node->setCascadeOpacityEnabled(*v);
  if (auto v = props.boolean("cascadeColor")) node->setCascadeColorEnabled(*v);
  if (auto v = props.integer("tag", INT32_MIN, INT32_MAX)) node->setTag(*v);
  if (auto v = props.string("name")) node->setName(*v);
  if (auto v = props.integer("localZOrder", INT32_MIN, INT32_MAX)) node->setLocalZOrder(*v);
}

SpriteFrame* NodeLoader::loadSpriteFrame(const LayoutImage& image, const PropertyReader& props) {
  if (!image.isFile) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(image.name);
    // A warning does not mark the reader failed, so the node is still built without its picture.
    // Callers must expect null.
    if (frame == nullptr) props.warn("sprite frame \"" + image.name + "\" is not in the sprite-frame cache");
    return frame;
  }
  Texture2D* texture = TextureCache::getInstance()->addImage(image.name);
  if (texture == nullptr) {
    props.warn("picture \"" + image.name + "\" cannot be loaded");
    return nullptr;
  }
  return SpriteFrame::createWithTexture(texture);
}

LayerLoader* LayerLoader::loader() { return createRef<LayerLoader>(); }

Node* LayerLoader::createNode(Node* parent, PropertyReader& props) { return Layer::create(); }

}  // namespace ge
