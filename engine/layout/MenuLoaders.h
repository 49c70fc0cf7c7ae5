#pragma once
// Loaders of menus and menu items.
//
// Menu: "enabled"; its children must be menu items. Unlike Menu::create(), a
//   menu read from a layout starts at (0, 0) of its parent: a layout places
//   every node itself.
// MenuItemImage: "normal", "selected", "disabled" (images), "enabled"; with
//   no pictures and a "contentSize" it is an invisible touch area. Takes a
//   menu-item selector.
// MenuItemToggle: its children are its sub-items, in order; "selectedIndex"
//   (applied once they are added), "enabled". Takes a menu-item selector.

#include "layout/NodeLoader.h"

namespace ge {

class MenuLoader : public LayerLoader {
 public:
  static MenuLoader* loader();
  bool addChildNode(Node* node, Node* child, std::string& why) override;

 protected:
  Node* createNode(Node* parent, PropertyReader& props) override;
  void onApplyProperties(Node* node, PropertyReader& props) override;
};

class MenuItemImageLoader : public NodeLoader {
 public:
  static MenuItemImageLoader* loader();
  SelectorKind getSelectorKind() const override { return SelectorKind::MenuItem; }

 protected:
  Node* createNode(Node* parent, PropertyReader& props) override;
  void onApplyProperties(Node* node, PropertyReader& props) override;
};

class MenuItemToggleLoader : public NodeLoader {
 public:
  static MenuItemToggleLoader* loader();
  bool addChildNode(Node* node, Node* child, std::string& why) override;
  void onChildrenLoaded(Node* node, PropertyReader& props) override;
  SelectorKind getSelectorKind() const override { return SelectorKind::MenuItem; }

 protected:
  Node* createNode(Node* parent, PropertyReader& props) override;
  void onApplyProperties(Node* node, PropertyReader& props) override;
};

}  // namespace ge
