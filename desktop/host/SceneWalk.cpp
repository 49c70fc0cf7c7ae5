/*
 * Builds the tree listing and the member search on one depth-first walk, so both see nodes in the
 * same order. Hidden nodes are visited too, with shown set to false, and it is up to the visitor
 * to skip them.
 */
#include "SceneWalk.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Node.h"

namespace gunsim {
namespace {

// A sorted copy: the node's own list is sorted lazily, and looking must not
// change what is looked at.
std::vector<ge::Node*> drawingOrder(const ge::Node& node) {
  std::vector<ge::Node*> children = node.getChildren();
  std::stable_sort(children.begin(), children.end(), [](const ge::Node* a, const ge::Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
  });
  return children;
}

void walk(ge::Node* node, int depth, bool ancestorsShown, const std::function<void(const VisitedNode&)>& visit) {
  // One hidden ancestor makes shown false for its whole subtree, whatever the nodes' own flags
  // say.
  const bool shown = ancestorsShown && node->isVisible();
  visit({node, depth, shown});
  for (ge::Node* child : drawingOrder(*node)) walk(child, depth + 1, shown, visit);
}

}  // namespace

void walkTree(ge::Node* root, const std::function<void(const VisitedNode&)>& visit) {
  if (root != nullptr) walk(root, 0, true, visit);
}

ge::Rect worldBox(const ge::Node& node) {
  const ge::Size& size = node.getContentSize();
  return node.getNodeToWorldTransform().apply(ge::Rect(0, 0, size.width, size.height));
}

ge::Node* findShownMember(ge::Node* root, const std::string& member, int nth) {
  ge::Node* found = nullptr;
  int seen = 0;
  walkTree(root, [&](const VisitedNode& v) {
    // The count goes up last, after the other tests pass, so hidden namesakes do not use up a
    // number. An nth of 0 or less matches nothing.
    if (found == nullptr && v.shown && v.node->getMemberName() == member && ++seen == nth) found = v.node;
  });
  return found;
}

}  // namespace gunsim
