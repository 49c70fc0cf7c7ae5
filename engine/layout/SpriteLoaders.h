#pragma once
// Loaders of the picture nodes: Sprite, Scale9Sprite and ProgressTimer.
//
// Sprite:        "spriteFrame" (image), "flipX", "flipY"
// Scale9Sprite:  "spriteFrame" (image), "capInsets" [x, y, w, h], "preferredSize" (size)
// ProgressTimer: "sprite" (image), "type" ("bar"), "midpoint" [x, y],
//                "barChangeRate" [x, y], "percentage" (0..100)

#include "layout/NodeLoader.h"

namespace ge {

class SpriteLoader : public NodeLoader {
 public:
  static SpriteLoader* loader();

 protected:
  Node* createNode(Node* parent, PropertyReader& props) override;
  void onApplyProperties(Node* node, PropertyReader& props) override;
};

class Scale9SpriteLoader : public NodeLoader {
 public:
  static Scale9SpriteLoader* loader();

 protected:
  Node* createNode(Node* parent, PropertyReader& props) override;
  void onApplyProperties(Node* node, PropertyReader& props) override;
};

class ProgressTimerLoader : public NodeLoader {
 public:
  static ProgressTimerLoader* loader();

 protected:
  Node* createNode(Node* parent, PropertyReader& props) override;
  void onApplyProperties(Node* node, PropertyReader& props) override;
};

}  // namespace ge
