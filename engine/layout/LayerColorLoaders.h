#pragma once
// Loaders of the filled layers. A LayerColor takes the common "color" and
// "opacity" (and "contentSize"; the visible size by default). A LayerGradient
// adds "startColor" and "endColor" ([r, g, b] or [r, g, b, a], the fourth
// being that end's opacity), "vector" [x, y] and "compressedInterpolation".

#include "layout/NodeLoader.h"

namespace ge {

class LayerColorLoader : public LayerLoader {
 public:
  static LayerColorLoader* loader();

 protected:
  Node* createNode(Node* parent, PropertyReader& props) override;
};

class LayerGradientLoader : public LayerColorLoader {
 public:
  static LayerGradientLoader* loader();

 protected:
  Node* createNode(Node* parent, PropertyReader& props) override;
  void onApplyProperties(Node* node, PropertyReader& props) override;
};

}  // namespace ge
