/*
 * Builds a node tree from a compiled layout document. The file and bytes entry points differ only
 * in which LayoutCache call supplies the document; a null one passes through as a failed read.
 * Each read uses its own LayoutBuilder, then takes over its animation managers for later lookups.
 */
#include "layout/LayoutReader.h"

#include "core/Log.h"
#include "layout/LayoutBuilder.h"
#include "layout/LayoutCache.h"

namespace ge {

// The library is held by reference, but the assigner and resolver are plain pointers that must
// outlive every read.
LayoutReader::LayoutReader(NodeLoaderLibrary* library, MemberAssigner* memberAssigner,
                           SelectorResolver* selectorResolver)
    : _library(library), _memberAssigner(memberAssigner), _selectorResolver(selectorResolver) {
  GE_EXPECT(library != nullptr, "a layout reader needs a loader library");
}

LayoutReader::~LayoutReader() = default;

Node* LayoutReader::readNodeGraphFromFile(const std::string& file, Ref* owner) {
  return readNodeGraphFromDocument(LayoutCache::getInstance().getDocumentForFile(file), file, owner);
}

Node* LayoutReader::readKeptNodeGraphFromFile(const std::string& file, Ref* owner) {
  return readNodeGraphFromDocument(LayoutCache::getInstance().getKeptDocumentForFile(file), file, owner);
}

Node* LayoutReader::readNodeGraphFromData(std::string_view bytes, const std::string& file, Ref* owner) {
  return readNodeGraphFromDocument(LayoutCache::getInstance().getDocument(bytes, file), file, owner);
}

Node* LayoutReader::readNodeGraphFromDocument(std::shared_ptr<const LayoutDocument> document, const std::string& file,
                                              Ref* owner) {
  // Cleared before the null check, so a failed read cannot leave the previous tree's managers
  // behind.
  _managers.clear();
  _byNode.clear();
  _animationManager = nullptr;
  if (!document) return nullptr;
  LayoutBuilder builder(*_library, owner, _memberAssigner, _selectorResolver);
  Node* root = builder.build(std::move(document), file);
  if (root == nullptr) return nullptr;
  _managers = builder.takeManagers();
  // The map borrows its pointers from _managers, so both must be replaced together.
  for (const RefPtr<AnimationManager>& manager : _managers) _byNode[manager->getRootNode()] = manager.get();
  _animationManager = _managers.front().get();
  return root;
}

AnimationManager* LayoutReader::getAnimationManagerForNode(Node* node) const {
  auto it = _byNode.find(node);
  return it == _byNode.end() ? nullptr : it->second;
}

}  // namespace ge
