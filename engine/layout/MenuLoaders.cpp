/*
 * Turns menu entries of a layout into widgets and decides which children they accept. Each loader
 * makes an empty widget in createNode, then onApplyProperties sets the class's own properties and
 * hands over to the base loader for the generic ones. Children arrive later through addChildNode,
 * so a toggle's selection has to wait for onChildrenLoaded.
 */
#include "layout/MenuLoaders.h"

#include "widgets/Menu.h"
#include "widgets/MenuItem.h"

namespace ge {

MenuLoader* MenuLoader::loader() { return createRef<MenuLoader>(); }

bool MenuLoader::addChildNode(Node* node, Node* child, std::string& why) {
  if (dynamic_cast<MenuItem*>(child) == nullptr) {
    why = "a Menu holds only menu items";
    return false;
  }
  node->addChild(child);
  return true;
}

Node* MenuLoader::createNode(Node* parent, PropertyReader& props) {
  Menu* menu = Menu::create();
  // Set before the properties are applied, so a "position" in the layout still replaces it. A null
  // menu is passed on, and loadNode reports it.
  if (menu != nullptr) menu->setPosition(Vec2::ZERO);
  return menu;
}

void MenuLoader::onApplyProperties(Node* node, PropertyReader& props) {
  if (auto v = props.boolean("enabled")) nodeAs<Menu>(node)->setEnabled(*v);
  LayerLoader::onApplyProperties(node, props);
}

MenuItemImageLoader* MenuItemImageLoader::loader() { return createRef<MenuItemImageLoader>(); }

Node* MenuItemImageLoader::createNode(Node* parent, PropertyReader& props) { return MenuItemImage::create(); }

void MenuItemImageLoader::onApplyProperties(Node* node, PropertyReader& props) {
  auto* item = nodeAs<MenuItemImage>(node);
  if (auto image = props.image("normal")) item->setNormalSpriteFrame(loadSpriteFrame(*image, props));
  if (auto image = props.image("selected")) item->setSelectedSpriteFrame(loadSpriteFrame(*image, props));
  if (auto image = props.image("disabled")) item->setDisabledSpriteFrame(loadSpriteFrame(*image, props));
  if (auto v = props.boolean("enabled")) item->setEnabled(*v);
  // Runs after the pictures are set, so an explicit "contentSize" is applied last.
  NodeLoader::onApplyProperties(node, props);
}

MenuItemToggleLoader* MenuItemToggleLoader::loader() { return createRef<MenuItemToggleLoader>(); }

bool MenuItemToggleLoader::addChildNode(Node* node, Node* child, std::string& why) {
  auto* item = dynamic_cast<MenuItem*>(child);
  if (item == nullptr) {
    why = "a MenuItemToggle's children are its sub-items, which are menu items";
    return false;
  }
  // Goes through addSubItem, not addChild, because onChildrenLoaded counts and selects from
  // getSubItems.
  nodeAs<MenuItemToggle>(node)->addSubItem(item);
  return true;
}

void MenuItemToggleLoader::onChildrenLoaded(Node* node, PropertyReader& props) {
  auto* toggle = nodeAs<MenuItemToggle>(node);
  const int count = static_cast<int>(toggle->getSubItems().size());
  if (!props.has("selectedIndex")) return;
  // Without this check the range below would be 0 to -1. With three sub-items it is 0 to 2.
  if (count == 0) {
    props.fail("selectedIndex", "the toggle has no sub-items");
    return;
  }
  if (auto v = props.integer("selectedIndex", 0, count - 1)) toggle->setSelectedIndex(static_cast<unsigned>(*v));
}

Node* MenuItemToggleLoader::createNode(Node* parent, PropertyReader& props) {
  // Starts with no callback and no sub-items; addChildNode supplies the items.
  return MenuItemToggle::createWithCallback(nullptr, std::vector<MenuItem*>{});
}

void MenuItemToggleLoader::onApplyProperties(Node* node, PropertyReader& props) {
  if (auto v = props.boolean("enabled")) nodeAs<MenuItemToggle>(node)->setEnabled(*v);
  NodeLoader::onApplyProperties(node, props);
}

}  // namespace ge
