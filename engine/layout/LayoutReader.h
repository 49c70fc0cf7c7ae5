#pragma once
// Reads a layout file into a node tree (docs/layout-format.md).
//
// A read either gives the whole tree or nothing: any fault in the file, in an
// included file or in a class's properties logs one line
// "LAYOUT: <file>: <node path>: <why>" and returns null, before any member,
// selector or loaded hook has been told about the tree. A good read then, in
// the tree's post-order, binds every member, resolves every selector, and
// calls onNodeLoaded on each node that implements NodeLoaderListener once its
// subtree is bound. Each layout root's auto-play sequence starts when that
// root first runs in a scene (on its first frame there), unless the code
// has run one of its sequences before.
//
// Targets: "root" is the root of the file the node is in; "owner" is the
// owner given to the read or, with none, that same root. So a read with no
// separate owner hands the members and selectors of each file to that file's
// own root (an included file's members go to the included root).
//
// The reader keeps one animation manager per layout root it read (the
// document root and every included root), found by node. Files are read
// through FileUtils and kept compiled as LayoutCache says.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Ref.h"
#include "layout/AnimationManager.h"
#include "layout/LayoutDocument.h"
#include "layout/LayoutInterfaces.h"
#include "layout/NodeLoaderLibrary.h"

namespace ge {

class Node;

class LayoutReader {
 public:
  explicit LayoutReader(NodeLoaderLibrary* library, MemberAssigner* memberAssigner = nullptr,
                        SelectorResolver* selectorResolver = nullptr);
  ~LayoutReader();
  LayoutReader(const LayoutReader&) = delete;
  LayoutReader& operator=(const LayoutReader&) = delete;

  // The root (autoreleased), or null when anything is wrong (logged).
  Node* readNodeGraphFromFile(const std::string& file, Ref* owner = nullptr);
  // The same for a layout built many times a second (a shot's shell): the
  // file is read again only once the file reader may read its name as
  // something else (LayoutCache::getKeptDocumentForFile).
  Node* readKeptNodeGraphFromFile(const std::string& file, Ref* owner = nullptr);
  // The same from bytes already read; `file` names them in log lines.
  Node* readNodeGraphFromData(std::string_view bytes, const std::string& file, Ref* owner = nullptr);
  // The same from a compiled document.
  Node* readNodeGraphFromDocument(std::shared_ptr<const LayoutDocument> document, const std::string& file,
                                  Ref* owner = nullptr);

  // Of the last good read (null before one, and after a failed read).
  AnimationManager* getAnimationManager() const { return _animationManager; }
  // Every layout root of the last good read -> its animation manager.
  const std::unordered_map<Node*, AnimationManager*>& getAnimationManagersForNodes() const { return _byNode; }
  AnimationManager* getAnimationManagerForNode(Node* node) const;
  NodeLoaderLibrary* getNodeLoaderLibrary() const { return _library.get(); }

 private:
  RefPtr<NodeLoaderLibrary> _library;
  MemberAssigner* _memberAssigner = nullptr;
  SelectorResolver* _selectorResolver = nullptr;
  std::vector<RefPtr<AnimationManager>> _managers;
  std::unordered_map<Node*, AnimationManager*> _byNode;
  AnimationManager* _animationManager = nullptr;
};

}  // namespace ge
