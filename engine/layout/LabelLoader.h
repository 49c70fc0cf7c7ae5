#pragma once
// The TTF label's loader. The label is made with every text property at once,
// so it renders once: "text", "fontFile" (needed), "fontSize" (default 12),
// "dimensions" (size), "horizontalAlignment" ("left" | "center" | "right"),
// "verticalAlignment" ("top" | "center" | "bottom"); and "textColor"
// [r, g, b(, a)]. On an included root the same properties change the label.

#include "layout/NodeLoader.h"

namespace ge {

class LabelLoader : public NodeLoader {
 public:
  static LabelLoader* loader();

 protected:
  Node* createNode(Node* parent, PropertyReader& props) override;
  void onApplyProperties(Node* node, PropertyReader& props) override;
};

}  // namespace ge
