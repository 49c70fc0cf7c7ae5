/*
 * Builds scroll views and redirects their children into the container, so that the view's own node
 * is not their parent. Its own properties are applied before the inherited ones.
 */
#include "layout/ScrollViewLoader.h"

#include "widgets/ScrollView.h"

namespace ge {

ScrollViewLoader* ScrollViewLoader::loader() { return createRef<ScrollViewLoader>(); }

Node* ScrollViewLoader::getChildParent(Node* node) { return nodeAs<ScrollView>(node)->getContainer(); }

bool ScrollViewLoader::addChildNode(Node* node, Node* child, std::string& why) {
  getChildParent(node)->addChild(child);
  return true;
}

Node* ScrollViewLoader::createNode(Node* parent, PropertyReader& props) { return ScrollView::create(); }

void ScrollViewLoader::onApplyProperties(Node* node, PropertyReader& props) {
  auto* view = nodeAs<ScrollView>(node);
  if (auto v = props.size("viewSize")) view->setViewSize(*v);
  if (auto v = props.choice("direction", {"none", "horizontal", "vertical", "both"})) {
    // The choice index runs from 0 to 3 while the enum is addressed from -1: "none" becomes -1 and
    // "both" becomes 2. Reordering either list breaks this.
    view->setDirection(static_cast<ScrollView::Direction>(*v - 1));
  }
  if (auto v = props.boolean("bounceable")) view->setBounceable(*v);
  if (auto v = props.boolean("touchEnabled")) view->setTouchEnabled(*v);
  LayerLoader::onApplyProperties(node, props);
}

}  // namespace ge
