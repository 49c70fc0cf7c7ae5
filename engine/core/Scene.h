#pragma once
// A scene is the root of one screen on the Director's stack; a layer is a node
// sized to the visible area that screens derive from (touches and keys are
// taken through event listeners registered on it).

#include <string>

#include "core/Node.h"

namespace ge {

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;  // content size = the visible size, anchor (0,0)
  // What log lines call the scene: the class of the screen it holds (its
  // first child by arrival), or its own class when it holds none.
  std::string getScreenName() const;
};

class Layer : public Node {
 public:
  static Layer* create();
  bool init() override;  // content size = the visible size, anchor (0,0)
};

}  // namespace ge
