/*
 * Builds scenes and layers as nodes that take the Director's visible size during init.
 */
#include "core/Scene.h"

#include "core/Director.h"

namespace ge {

Scene* Scene::create() { return createRef<Scene>(); }

bool Scene::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ZERO);
  setContentSize(Director::getInstance()->getVisibleSize());
  return true;
}

// Arrival numbers are compared because the child list is sorted by z-order first, so its front
// need not be the earliest child.
std::string Scene::getScreenName() const {
  const Node* first = nullptr;
  for (const Node* child : getChildren()) {
    if (first == nullptr || child->getOrderOfArrival() < first->getOrderOfArrival()) first = child;
  }
  return first != nullptr ? first->getClassName() : getClassName();
}

Layer* Layer::create() { return createRef<Layer>(); }

bool Layer::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ZERO);
  setContentSize(Director::getInstance()->getVisibleSize());
  return true;
}

}  // namespace ge
