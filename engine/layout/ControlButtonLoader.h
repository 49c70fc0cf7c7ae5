#pragma once
// The push button's loader. Per-state values are objects keyed by "normal",
// "highlighted", "disabled" and "selected":
//   "backgroundSpriteFrames" {state: image}, "titles" {state: text},
//   "titleColors" {state: [r, g, b]}; and "titleFontFile", "titleFontSize",
//   "preferredSize" (size), "zoomOnTouchDown", "enabled".
// Takes a control selector (touch up inside).

#include "layout/NodeLoader.h"

namespace ge {

class ControlButtonLoader : public NodeLoader {
 public:
  static ControlButtonLoader* loader();
  SelectorKind getSelectorKind() const override { return SelectorKind::Control; }

 protected:
  Node* createNode(Node* parent, PropertyReader& props) override;
  void onApplyProperties(Node* node, PropertyReader& props) override;
};

}  // namespace ge
