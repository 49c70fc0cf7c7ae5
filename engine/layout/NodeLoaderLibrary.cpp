/*
 * Maps the class names used in layouts to the loaders that build them. A default library is an
 * empty one filled by registerDefaultNodeLoaders; later registrations add to it or replace
 * entries, and getNodeLoader looks them up.
 */
#include "layout/NodeLoaderLibrary.h"

#include "core/Log.h"
#include "layout/ControlButtonLoader.h"
#include "layout/LabelLoader.h"
#include "layout/LayerColorLoaders.h"
#include "layout/LayoutDocument.h"
#include "layout/MenuLoaders.h"
#include "layout/ScrollViewLoader.h"
#include "layout/SpriteLoaders.h"

namespace ge {

NodeLoaderLibrary* NodeLoaderLibrary::create() { return createRef<NodeLoaderLibrary>(); }

NodeLoaderLibrary* NodeLoaderLibrary::newDefaultLibrary() {
  NodeLoaderLibrary* library = create();
  if (library != nullptr) library->registerDefaultNodeLoaders();
  return library;
}

// Overwrites entries under these names and leaves others alone. Call it before registering a
// replacement for an engine class, or the replacement is lost.
void NodeLoaderLibrary::registerDefaultNodeLoaders() {
  registerNodeLoader("Node", NodeLoader::loader());
  registerNodeLoader("Layer", LayerLoader::loader());
  registerNodeLoader("Sprite", SpriteLoader::loader());
  registerNodeLoader("Scale9Sprite", Scale9SpriteLoader::loader());
  registerNodeLoader("ProgressTimer", ProgressTimerLoader::loader());
  registerNodeLoader("Label", LabelLoader::loader());
  registerNodeLoader("LayerColor", LayerColorLoader::loader());
  registerNodeLoader("LayerGradient", LayerGradientLoader::loader());
  registerNodeLoader("Menu", MenuLoader::loader());
  registerNodeLoader("MenuItemImage", MenuItemImageLoader::loader());
  registerNodeLoader("MenuItemToggle", MenuItemToggleLoader::loader());
  registerNodeLoader("ControlButton", ControlButtonLoader::loader());
  registerNodeLoader("ScrollView", ScrollViewLoader::loader());
}

void NodeLoaderLibrary::registerNodeLoader(const std::string& className, NodeLoader* loader) {
  GE_EXPECT(loader != nullptr, "registerNodeLoader without a loader");
  GE_EXPECT(!className.empty() && className != kIncludeClassName,
            "a loader's class name is not empty and not the reserved \"Include\"");
  // Replacing an entry drops the library's reference to the old loader, so a raw pointer obtained
  // earlier is no longer kept alive by the library.
  _loaders[className] = RefPtr<NodeLoader>(loader);
}

// Erasing a name that is not registered does nothing.
void NodeLoaderLibrary::unregisterNodeLoader(const std::string& className) { _loaders.erase(className); }

NodeLoader* NodeLoaderLibrary::getNodeLoader(const std::string& className) const {
  // Uses find because operator[] would insert an empty entry for an unknown name. The pointer
  // returned is borrowed from the library.
  auto it = _loaders.find(className);
  return it == _loaders.end() ? nullptr : it->second.get();
}

}  // namespace ge
