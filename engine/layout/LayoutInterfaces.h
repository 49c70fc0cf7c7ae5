#pragma once
// What a class built from a layout file implements to be wired to it.
//
// Members, selectors and call-back keyframes name a target: the document's
// root, or the reader's owner (a document read with no separate owner is its
// own owner, so both reach the root). The reader asks the target itself,
// when it implements these interfaces, and then the reader's own assigner or
// resolver, if one was given.

#include <functional>

#include "widgets/Control.h"
#include "widgets/MenuItem.h"

namespace ge {

class Node;
class NodeLoader;
class Ref;

// A button's touch-up-inside handler.
using ControlHandler = Control::Handler;
// A menu item's activation handler.
using MenuItemHandler = MenuItem::Callback;
// A timeline call-back keyframe's handler; it gets the keyframe's target node.
using CallFuncHandler = std::function<void(Node*)>;

class SelectorResolver {
 public:
  virtual ~SelectorResolver() = default;
  // An empty handler leaves the button, item or keyframe without one.
  virtual ControlHandler onResolveControlSelector(Ref* target, const char* selectorName) = 0;
  virtual MenuItemHandler onResolveMenuItemSelector(Ref* target, const char* selectorName) = 0;
  virtual CallFuncHandler onResolveCallFuncSelector(Ref* target, const char* selectorName) { return {}; }
};

class MemberAssigner {
 public:
  virtual ~MemberAssigner() = default;
  // True when the target takes the node under that name; false leaves the
  // member unclaimed (the reader goes on).
  virtual bool onAssignMember(Ref* target, const char* memberName, Node* node) = 0;
};

class NodeLoaderListener {
 public:
  virtual ~NodeLoaderListener() = default;
  // Once per node that implements this, after its whole subtree has been
  // read and every member of it bound; `loader` is the loader that made it.
  virtual void onNodeLoaded(Node* node, NodeLoader* loader) = 0;
};

}  // namespace ge
