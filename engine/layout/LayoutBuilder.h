#pragma once
// The layout reader's work for one read (internal to the reader): builds the
// trees of a document and of the files it includes, and only when all of it
// is sound, wires it to the code.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Ref.h"
#include "layout/AnimationManager.h"
#include "layout/LayoutDocument.h"
#include "layout/LayoutInterfaces.h"
#include "layout/NodeLoaderLibrary.h"

namespace ge {

class Node;

class LayoutBuilder {
 public:
  static constexpr size_t kMaxIncludeDepth = 16;

  LayoutBuilder(NodeLoaderLibrary& library, Ref* owner, MemberAssigner* memberAssigner,
                SelectorResolver* selectorResolver);

  // The root, or null (logged).
  Node* build(std::shared_ptr<const LayoutDocument> document, const std::string& file);
  // The managers of every layout root built, the document's first.
  std::vector<RefPtr<AnimationManager>> takeManagers();

 private:
  struct DocumentBuild {
    std::shared_ptr<const LayoutDocument> document;
    std::string file;
    Node* root = nullptr;
    RefPtr<AnimationManager> manager;
    std::unordered_map<std::string, Node*> nodesById;
  };
  enum class StepKind { ResolveCallbacks, Loaded, Assign };
  struct Step {
    StepKind kind;
    Node* node;
    const LayoutNodeDesc* desc;
    NodeLoader* loader;
    DocumentBuild* doc;
  };

  Node* buildDocument(std::shared_ptr<const LayoutDocument> document, const std::string& file, Node* parent,
                      const LayoutNodeDesc* including, const DocumentBuild* includingDoc);
  Node* buildNode(const LayoutNodeDesc& desc, Node* parent, DocumentBuild& doc);
  bool buildChildren(const LayoutNodeDesc& desc, Node* node, NodeLoader& loader, DocumentBuild& doc);
  Node* buildInclude(const LayoutNodeDesc& desc, Node* parent, DocumentBuild& doc);
  bool applyOverrides(Node* root, const LayoutNodeDesc& rootDesc, Node* parent, const LayoutNodeDesc& including,
                      const DocumentBuild& includingDoc);

  void runSteps();
  void assign(const Step& step);
  void resolveSelector(const Step& step);
  void resolveCallbacks(DocumentBuild& doc);
  Ref* targetFor(LayoutTarget target, const DocumentBuild& doc) const;

  NodeLoaderLibrary& _library;
  Ref* _owner = nullptr;
  MemberAssigner* _memberAssigner = nullptr;
  SelectorResolver* _selectorResolver = nullptr;
  std::vector<std::unique_ptr<DocumentBuild>> _docs;
  std::vector<Step> _steps;
  std::vector<std::string> _includeChain;
};

}  // namespace ge
