#pragma once
// Loaders by class name. A library lives as long as the readers that use it
// (they retain it); game builders make a default library and register their
// own classes' loaders in it.

#include <string>
#include <unordered_map>

#include "core/Ref.h"
#include "layout/NodeLoader.h"

namespace ge {

class NodeLoaderLibrary : public Ref {
 public:
  // An empty library (autoreleased).
  static NodeLoaderLibrary* create();
  // A library with every engine class's loader (autoreleased): Node, Layer,
  // Sprite, Scale9Sprite, ProgressTimer, Label, LayerColor, LayerGradient,
  // Menu, MenuItemImage, MenuItemToggle, ControlButton, ScrollView. Included
  // layout files need no loader: the reader reads them itself.
  static NodeLoaderLibrary* newDefaultLibrary();
  bool init() { return true; }

  void registerDefaultNodeLoaders();
  // Replaces a loader registered under the same name; the library retains it.
  void registerNodeLoader(const std::string& className, NodeLoader* loader);
  void unregisterNodeLoader(const std::string& className);
  // Null when no loader is registered under the name (case-sensitive).
  NodeLoader* getNodeLoader(const std::string& className) const;
  void purge() { _loaders.clear(); }

 private:
  std::unordered_map<std::string, RefPtr<NodeLoader>> _loaders;
};

}  // namespace ge
