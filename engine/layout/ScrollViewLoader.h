#pragma once
// The scroll view's loader: "viewSize" (size), "direction" ("none" |
// "horizontal" | "vertical" | "both"), "bounceable", "touchEnabled".
// "contentSize" is the container's (the scroll extent); children go into the
// container, and their percentages refer to it.

#include "layout/NodeLoader.h"

namespace ge {

class ScrollViewLoader : public LayerLoader {
 public:
  static ScrollViewLoader* loader();
  Node* getChildParent(Node* node) override;
  bool addChildNode(Node* node, Node* child, std::string& why) override;

 protected:
  Node* createNode(Node* parent, PropertyReader& props) override;
  void onApplyProperties(Node* node, PropertyReader& props) override;
};

}  // namespace ge
