#pragma once
// Loaders make the node of one class from a layout node and apply the
// properties of that class.
//
// The reader calls loadNode for a layout node whose class the loader is
// registered under, adds the built children through addChildNode, then calls
// onChildrenLoaded. A game class gets a loader by deriving from the loader of
// its engine base and overriding createNode to return the class's own
// factory:
//
//   class ChooseGunTypeLoader : public ge::LayerLoader {
//    public:
//     static ChooseGunTypeLoader* loader() { return ge::createRef<ChooseGunTypeLoader>(); }
//    protected:
//     ge::Node* createNode(ge::Node*, ge::PropertyReader&) override { return ChooseGunType::create(); }
//   };
//
// Each loader applies its own class's properties first and then its base's,
// so the generic geometry (position, size, scale) always has the last word.
// Loaders hold no state; one loader serves every node of its class.

#include <string>

#include "core/Log.h"
#include "core/Node.h"
#include "core/Ref.h"
#include "layout/LayoutDocument.h"
#include "layout/PropertyReader.h"

namespace ge {

class SpriteFrame;

class NodeLoader : public Ref {
 public:
  enum class SelectorKind { None, Control, MenuItem };

  static NodeLoader* loader();
  bool init() { return true; }

  // Makes the node and applies its properties. Null when the node could not
  // be made or a property is bad (logged through `props`).
  Node* loadNode(Node* parent, PropertyReader& props);
  // Applies properties to a node this loader made (an including node's
  // overrides on an included root). False when one is bad.
  bool applyProperties(Node* node, PropertyReader& props);
  // Where a node's children go and what their percentages refer to.
  virtual Node* getChildParent(Node* node) { return node; }
  // Adds a built child; false (with `why`) when this class takes no such child.
  virtual bool addChildNode(Node* node, Node* child, std::string& why);
  // After every child has been added: properties that need the children.
  virtual void onChildrenLoaded(Node* node, PropertyReader& props) {}
  // Which selector the nodes of this class take, if any.
  virtual SelectorKind getSelectorKind() const { return SelectorKind::None; }

 protected:
  // The node-making operation; game loaders return their class's factory.
  virtual Node* createNode(Node* parent, PropertyReader& props);
  virtual void onApplyProperties(Node* node, PropertyReader& props);

  // A picture by frame name or file; null (logged, not a fault) when it cannot be found.
  static SpriteFrame* loadSpriteFrame(const LayoutImage& image, const PropertyReader& props);
  // The node as the class this loader handles: a loader whose createNode
  // makes another class is a programming error.
  template <class T>
  static T* nodeAs(Node* node) {
    T* typed = dynamic_cast<T*>(node);
    GE_EXPECT(typed != nullptr, "a loader's createNode made a node of another class than its loader handles");
    return typed;
  }
};

class LayerLoader : public NodeLoader {
 public:
  static LayerLoader* loader();

 protected:
  Node* createNode(Node* parent, PropertyReader& props) override;
};

}  // namespace ge
