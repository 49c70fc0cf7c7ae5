/*
 * Turns compiled layout documents into one node tree in two phases. Building recurses through
 * nodes, children and included files, and queues steps instead of calling the code behind the
 * layout. Once everything has succeeded, the steps run in the order queued to resolve callbacks,
 * notify nodes and assign members and selectors. Each document built gets its own record of root,
 * ids and animation manager, so the ids of an included file don't mix with those of the file
 * around it. takeManagers follows build and hands the managers over.
 */
#include "layout/LayoutBuilder.h"

#include <algorithm>

#include "core/Director.h"
#include "core/Log.h"
#include "core/Node.h"
#include "layout/LayoutCache.h"
#include "layout/PropertyReader.h"
#include "resources/FileUtils.h"
#include "resources/SpriteFrameCache.h"
#include "widgets/Control.h"
#include "widgets/MenuItem.h"

namespace ge {
namespace {

// Percentages are taken from this size: the parent's content size or, for a top root built without
// a parent, the visible size.
Size sizeOf(const Node* parent) {
  return parent ? parent->getContentSize() : Director::getInstance()->getVisibleSize();
}

}  // namespace

LayoutBuilder::LayoutBuilder(NodeLoaderLibrary& library, Ref* owner, MemberAssigner* memberAssigner,
                             SelectorResolver* selectorResolver)
    : _library(library), _owner(owner), _memberAssigner(memberAssigner), _selectorResolver(selectorResolver) {}

Node* LayoutBuilder::build(std::shared_ptr<const LayoutDocument> document, const std::string& file) {
  _includeChain = {file};
  Node* root = buildDocument(std::move(document), file, nullptr, nullptr, nullptr);
  // A failure anywhere unwinds to here, and the queued steps are dropped unrun, so no member is
  // assigned and no handler resolved for a broken layout.
  if (root == nullptr) {
    _docs.clear();
    _steps.clear();
    return nullptr;
  }
  runSteps();
  // Autoplay is armed last, when the sequences already have their callback handlers.
  for (const auto& doc : _docs) doc->manager->startAutoPlayOnEnter();
  return root;
}

std::vector<RefPtr<AnimationManager>> LayoutBuilder::takeManagers() {
  std::vector<RefPtr<AnimationManager>> managers;
  for (const auto& doc : _docs) managers.push_back(doc->manager);
  _docs.clear();
  return managers;
}

Node* LayoutBuilder::buildDocument(std::shared_ptr<const LayoutDocument> document, const std::string& file,
                                   Node* parent, const LayoutNodeDesc* including,
                                   const DocumentBuild* includingDoc) {
  _docs.push_back(std::make_unique<DocumentBuild>());
  // The record sits behind a unique_ptr, so this reference and the pointers in queued steps stay
  // valid while nested includes grow _docs.
  DocumentBuild& doc = *_docs.back();
  doc.document = std::move(document);
  doc.file = file;
  // Loading a sheet twice is harmless, so each document simply asks for its own.
  for (const std::string& sheet : doc.document->spriteSheets) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
  }
  Node* root = buildNode(doc.document->root, parent, doc);
  if (root == nullptr) return nullptr;
  // Overrides go on before the manager is made and bound and before the queued steps run, so
  // onNodeLoaded sees the overridden values.
  if (including != nullptr && !applyOverrides(root, doc.document->root, parent, *including, *includingDoc)) {
    return nullptr;
  }
  doc.manager = AnimationManager::create(doc.document, file, root);
  std::string why, path;
  if (!doc.manager->bindNodes(doc.nodesById, why, path)) {
    logLayoutError(file, path, why);
    return nullptr;
  }
  return root;
}

Node* LayoutBuilder::buildNode(const LayoutNodeDesc& desc, Node* parent, DocumentBuild& doc) {
  if (desc.isInclude()) return buildInclude(desc, parent, doc);
  NodeLoader* loader = _library.getNodeLoader(desc.className);
  if (loader == nullptr) {
    logLayoutError(doc.file, desc.path, "no loader is registered for the class \"" + desc.className + "\"");
    return nullptr;
  }
  PropertyReader props(desc.properties, doc.file, desc.path, sizeOf(parent));
  Node* node = loader->loadNode(parent, props);
  if (node == nullptr) return nullptr;
  const bool isRoot = doc.root == nullptr;
  // Set before the children are built; otherwise the first child would be taken for the root,
  // since an empty doc.root is the test.
  if (isRoot) doc.root = node;
  if (!desc.id.empty()) doc.nodesById[desc.id] = node;
  if (!desc.selector.empty() && loader->getSelectorKind() == NodeLoader::SelectorKind::None) {
    logLayoutError(doc.file, desc.path, "the class " + desc.className + " takes no selector");
    return nullptr;
  }
  if (!buildChildren(desc, node, *loader, doc)) return nullptr;
  loader->onChildrenLoaded(node, props);
  // The reader is asked about unused properties only now, because onChildrenLoaded is handed it
  // too and may still read some.
  props.checkAllUsed(desc.className);
  if (props.failed()) return nullptr;
  // Steps are queued after the children's, so inner nodes are wired before outer ones. For one
  // node, onNodeLoaded precedes its member assignment, and a root's timeline callbacks are
  // resolved before both.
  if (isRoot) _steps.push_back({StepKind::ResolveCallbacks, node, &desc, loader, &doc});
  if (dynamic_cast<NodeLoaderListener*>(node) != nullptr) _steps.push_back({StepKind::Loaded, node, &desc, loader, &doc});
  _steps.push_back({StepKind::Assign, node, &desc, loader, &doc});
  return node;
}

bool LayoutBuilder::buildChildren(const LayoutNodeDesc& desc, Node* node, NodeLoader& loader, DocumentBuild& doc) {
  // Children are sized against this container, which a loader may choose apart from the node,
  // while addChildNode gets the node itself.
  Node* childParent = loader.getChildParent(node);
  for (const LayoutNodeDesc& childDesc : desc.children) {
    Node* child = buildNode(childDesc, childParent, doc);
    if (child == nullptr) return false;
    std::string why;
    if (!loader.addChildNode(node, child, why)) {
      logLayoutError(doc.file, childDesc.path, why);
      return false;
    }
  }
  return true;
}

Node* LayoutBuilder::buildInclude(const LayoutNodeDesc& desc, Node* parent, DocumentBuild& doc) {
  const std::string& file = desc.includeFile;
  // Only files still open above this one count. Including B twice side by side is fine, but A to B
  // to A is refused, as it would recurse without end.
  if (std::find(_includeChain.begin(), _includeChain.end(), file) != _includeChain.end()) {
    logLayoutError(doc.file, desc.path, "\"" + file + "\" includes itself");
    return nullptr;
  }
  // The chain includes the top file. At the sixteenth nested include its size is 16 and passes; at
  // the seventeenth it is 17 and fails.
  if (_includeChain.size() > kMaxIncludeDepth) {
    logLayoutError(doc.file, desc.path, "included files nest too deep");
    return nullptr;
  }
  const Data data = FileUtils::getInstance()->getDataFromFile(file);
  if (data.isNull()) {
    logLayoutError(doc.file, desc.path, "the included file \"" + file + "\" cannot be read");
    return nullptr;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
  std::shared_ptr<const LayoutDocument> included = LayoutCache::getInstance().getDocument(bytes, file);
  if (!included) {
    logLayoutError(doc.file, desc.path, "the included file \"" + file + "\" is not a valid layout");
    return nullptr;
  }
  _includeChain.push_back(file);
  Node* root = buildDocument(std::move(included), file, parent, &desc, &doc);
  _includeChain.pop_back();
  if (root == nullptr) return nullptr;
  // The included root answers to the including node's id here, so this file's tracks can animate
  // it; ids inside the included file stay in that file's own map.
  if (!desc.id.empty()) doc.nodesById[desc.id] = root;
  // No loader is needed, as the compiler refuses selectors on include nodes and only a selector
  // would use it in this step.
  _steps.push_back({StepKind::Assign, root, &desc, nullptr, &doc});
  return root;
}

// The including node's properties, over the included root's own.
bool LayoutBuilder::applyOverrides(Node* root, const LayoutNodeDesc& rootDesc, Node* parent,
                                   const LayoutNodeDesc& including, const DocumentBuild& includingDoc) {
  NodeLoader* loader = _library.getNodeLoader(rootDesc.className);
  PropertyReader props(including.properties, includingDoc.file, including.path, sizeOf(parent));
  if (!loader->applyProperties(root, props)) return false;
  loader->onChildrenLoaded(root, props);
  props.checkAllUsed(rootDesc.className);
  return !props.failed();
}

void LayoutBuilder::runSteps() {
  for (const Step& step : _steps) {
    switch (step.kind) {
      case StepKind::ResolveCallbacks: resolveCallbacks(*step.doc); break;
      case StepKind::Loaded: dynamic_cast<NodeLoaderListener*>(step.node)->onNodeLoaded(step.node, step.loader); break;
      case StepKind::Assign: assign(step); break;
    }
  }
  _steps.clear();
}

void LayoutBuilder::assign(const Step& step) {
  const LayoutNodeDesc& desc = *step.desc;
  if (!desc.member.empty()) {
    Ref* target = targetFor(desc.memberOwner, *step.doc);
    step.node->setMemberName(desc.member);
    auto* assigner = dynamic_cast<MemberAssigner*>(target);
    // The target itself is asked first; the assigner given to the builder is tried only if the
    // target can't or doesn't claim the name.
    const bool claimed = assigner != nullptr && assigner->onAssignMember(target, desc.member.c_str(), step.node);
    if (!claimed && _memberAssigner != nullptr) _memberAssigner->onAssignMember(target, desc.member.c_str(), step.node);
  }
  if (!desc.selector.empty()) resolveSelector(step);
}

void LayoutBuilder::resolveSelector(const Step& step) {
  const LayoutNodeDesc& desc = *step.desc;
  Ref* target = targetFor(desc.selectorTarget, *step.doc);
  auto* resolver = dynamic_cast<SelectorResolver*>(target);
  const char* name = desc.selector.c_str();
  if (step.loader->getSelectorKind() == NodeLoader::SelectorKind::Control) {
    ControlHandler handler = resolver ? resolver->onResolveControlSelector(target, name) : nullptr;
    if (!handler && _selectorResolver) handler = _selectorResolver->onResolveControlSelector(target, name);
    auto* control = dynamic_cast<Control*>(step.node);
    GE_EXPECT(control != nullptr, "a loader with control selectors makes controls");
    if (handler) control->addTargetWithActionForControlEvents(std::move(handler), Control::EventType::TOUCH_UP_INSIDE);
  } else {
    MenuItemHandler handler = resolver ? resolver->onResolveMenuItemSelector(target, name) : nullptr;
    if (!handler && _selectorResolver) handler = _selectorResolver->onResolveMenuItemSelector(target, name);
    auto* item = dynamic_cast<MenuItem*>(step.node);
    GE_EXPECT(item != nullptr, "a loader with menu-item selectors makes menu items");
    if (handler) item->setCallback(std::move(handler));
  }
}

void LayoutBuilder::resolveCallbacks(DocumentBuild& doc) {
  const auto& sequences = doc.document->sequences;
  for (size_t s = 0; s < sequences.size(); ++s) {
    for (size_t c = 0; c < sequences[s].callbacks.size(); ++c) {
      const CallbackKeyframe& key = sequences[s].callbacks[c];
      Ref* target = targetFor(key.target, doc);
      auto* resolver = dynamic_cast<SelectorResolver*>(target);
      CallFuncHandler handler = resolver ? resolver->onResolveCallFuncSelector(target, key.selector.c_str()) : nullptr;
      if (!handler && _selectorResolver) handler = _selectorResolver->onResolveCallFuncSelector(target, key.selector.c_str());
      // The indices follow the compiled order, which is sorted by time, not the order in the file.
      // A target that is no Node passes null as the last argument.
      doc.manager->setCallbackHandler(s, c, std::move(handler), dynamic_cast<Node*>(target));
    }
  }
}

// With no owner given, owner targets fall back to the root recorded for the document that names
// them, not to the outermost root.
Ref* LayoutBuilder::targetFor(LayoutTarget target, const DocumentBuild& doc) const {
  if (target == LayoutTarget::Owner && _owner != nullptr) return _owner;
  return doc.root;
}

}  // namespace ge
