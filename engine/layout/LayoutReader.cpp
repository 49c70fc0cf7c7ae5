/*
 * Turns layout bytes into a node tree through chained reads: a file becomes bytes, bytes become a
 * document from the cache, and a builder made for that one call turns the document into nodes.
 * Each read drops the previous read's animation managers before it can fail, so the lookups
 * describe the latest read only.
 */
#include "layout/LayoutReader.h"

#include "core/Log.h"
#include "layout/LayoutBuilder.h"
#include "layout/LayoutCache.h"
#include "resources/FileUtils.h"

namespace ge {

// The library is held by reference count; the assigner and resolver are plain pointers and must
// outlive the last read.
LayoutReader::LayoutReader(NodeLoaderLibrary* library, MemberAssigner* memberAssigner,
                           SelectorResolver* selectorResolver)
    : _library(library), _memberAssigner(memberAssigner), _selectorResolver(selectorResolver) {
  GE_EXPECT(library != nullptr, "a layout reader needs a loader library");
}

LayoutReader::~LayoutReader() = default;

Node* LayoutReader::readNodeGraphFromFile(const std::string& file, Ref* owner) {
  const Data data = FileUtils::getInstance()->getDataFromFile(file);
  if (data.isNull()) {
    // This return bypasses readNodeGraphFromDocument, which otherwise does the clearing.
    _managers.clear();
    _byNode.clear();
    _animationManager = nullptr;
    logLayoutError(file, "(document)", "the file cannot be read");
    return nullptr;
  }
  return readNodeGraphFromData(std::string_view(reinterpret_cast<const char*>(data.getBytes()), data.getSize()),
                               file, owner);
}

Node* LayoutReader::readNodeGraphFromData(std::string_view bytes, const std::string& file, Ref* owner) {
  return readNodeGraphFromDocument(LayoutCache::getInstance().getDocument(bytes, file), file, owner);
}

Node* LayoutReader::readNodeGraphFromDocument(std::shared_ptr<const LayoutDocument> document, const std::string& file,
                                              Ref* owner) {
  _managers.clear();
  _byNode.clear();
  _animationManager = nullptr;
  if (!document) return nullptr;
  LayoutBuilder builder(*_library, owner, _memberAssigner, _selectorResolver);
  Node* root = builder.build(std::move(document), file);
  if (root == nullptr) return nullptr;
  _managers = builder.takeManagers();
  // The map's plain pointers stay valid because _managers holds the references, so both are
  // replaced together. front() below needs at least one manager from a successful build.
  for (const RefPtr<AnimationManager>& manager : _managers) _byNode[manager->getRootNode()] = manager.get();
  _animationManager = _managers.front().get();
  return root;
}

AnimationManager* LayoutReader::getAnimationManagerForNode(Node* node) const {
  auto it = _byNode.find(node);
  return it == _byNode.end() ? nullptr : it->second;
}

}  // namespace ge
