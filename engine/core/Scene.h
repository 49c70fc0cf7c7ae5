#pragma once
// A scene is the root of one screen on the Director's stack; a layer is a node
// sized to the visible area that screens derive from (touches and keys are
// taken through event listeners registered on it).

#include "core/Node.h"

namespace ge {

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;  // content size = the visible size, anchor (0,0)
};

class Layer : public Node {
 public:
  static Layer* create();
  bool init() override;  // content size = the visible size, anchor (0,0)
};

}  // namespace ge
