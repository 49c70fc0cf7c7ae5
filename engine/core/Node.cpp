/*
 * Keeps the scene tree and carries position, opacity, colour and running state through it. A
 * parent retains its children, while a child points back without retaining. Entering and leaving
 * the running tree resumes and pauses the node's timers, actions and listeners, which live in the
 * Director's managers with the node as their target. Setters only store values and mark caches
 * stale; matrices and child order are brought up to date when next needed, mainly by visit.
 * Callbacks may alter the tree at many points, so loops that run them walk a retained snapshot of
 * the children.
 */
#include "core/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "core/ActionManager.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/Log.h"
#include "core/Renderer.h"
#include "core/Scene.h"
#include "core/Scheduler.h"
#include "core/Touch.h"

namespace ge {
namespace {

// A plain tally read for reports; atomic so that a reader on another thread
// needs no lock, relaxed because it orders nothing.
std::atomic<size_t> g_liveNodes{0};

// Rising number given to every child as it is added, so that children of equal
// z-order keep the order in which they arrived.
unsigned nextOrderOfArrival() {
  // A plain counter, so children are to be added from one thread only. The first child gets 1.
  static unsigned counter = 0;
  return ++counter;
}

// The product is computed as int, so it cannot overflow, and the division rounds down: 128 with
// 128 gives 16384 / 255 = 64. A factor of 255 leaves the other value unchanged.
uint8_t multiplyOpacity(uint8_t a, uint8_t b) { return static_cast<uint8_t>(a * b / 255); }

Color3B multiplyColor(Color3B a, Color3B b) {
  return {multiplyOpacity(a.r, b.r), multiplyOpacity(a.g, b.g), multiplyOpacity(a.b, b.b)};
}

}  // namespace

Node* Node::create() { return createRef<Node>(); }

Node::Node() { g_liveNodes.fetch_add(1, std::memory_order_relaxed); }

size_t Node::getLiveCount() { return g_liveNodes.load(std::memory_order_relaxed); }

Node::~Node() {
  g_liveNodes.fetch_sub(1, std::memory_order_relaxed);
  // A child retained elsewhere outlives this node, so its parent pointer is cleared before the
  // release. Neither onExit nor cleanup is called on the children here.
  for (Node* child : _children) {
    child->_parent = nullptr;
    child->release();
  }
  _children.clear();
  Director* director = Director::getInstance();
  // The managers know this node by its address, so its entries have to go before the memory does.
  director->getActionManager()->removeAllActionsFromTarget(this);
  director->getScheduler()->unscheduleAllForTarget(this);
  director->getEventDispatcher()->removeEventListenersForTarget(this);
}

bool Node::init() { return true; }

// --- tree ---------------------------------------------------------------------

void Node::addChild(Node* child) {
  GE_EXPECT(child != nullptr, "addChild of null");
  addChild(child, child->_localZOrder);
}

void Node::addChild(Node* child, int localZOrder) { insertChild(child, localZOrder); }

void Node::addChild(Node* child, int localZOrder, int tag) {
  GE_EXPECT(child != nullptr, "addChild of null");
  // Set before the insertion, since insertChild may run onEnter, which should already find the
  // tag.
  child->setTag(tag);
  insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  GE_EXPECT(child != nullptr, "addChild of null");
  child->setName(name);
  insertChild(child, localZOrder);
}

// Every addChild ends here. The child must have left its old parent first, because it is
// detachChild that takes it out of that parent's list and listener counts.
void Node::insertChild(Node* child, int localZOrder) {
  GE_EXPECT(child != nullptr, "addChild of null");
  GE_EXPECT(child->_parent == nullptr, "the child already has a parent");
  GE_EXPECT(child != this, "a node cannot be its own child");
  // Balanced by the release in detachChild or in the parent's destructor.
  child->retain();
  child->_parent = this;
  child->_localZOrder = localZOrder;
  child->_orderOfArrival = nextOrderOfArrival();
  _children.push_back(child);
  _childrenOrderDirty = true;
  // Needs _parent to be set already, as the walk up starts from it.
  child->countListenersInAncestors(+1);
  // Comes last so that the child's onEnter sees a finished insertion. Under a parent that is not
  // running, the child enters later, from the parent's own onEnter.
  if (_running && !child->_running) child->onEnter();
}

// Searches direct children only and returns the first match in the current list order, which
// sortAllChildren may change when tags repeat.
Node* Node::getChildByTag(int tag) const {
  for (Node* child : _children) {
    if (child->_tag == tag) return child;
  }
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* child : _children) {
    if (child->_name == name) return child;
  }
  return nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
  // Null is accepted, so removal by tag or name can pass on a failed lookup as it is.
  if (child == nullptr || child->_parent != this) return;
  detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
  // The callbacks may change this node's children, so the child is looked up
  // again afterwards rather than remembered by position.
  RefPtr<Node> keep(child);
  // Runs while the child is still attached, so its callbacks can reach the parent and the scene.
  if (child->_running) child->onExit();
  // Without cleanup the child keeps its actions, timers and listeners, merely paused by onExit,
  // and adding it to a running node again resumes them.
  if (cleanup) child->cleanup();
  if (child->_parent != this) return;  // removed by its own callbacks
  auto it = std::find(_children.begin(), _children.end(), child);
  // Must precede clearing _parent: with no parent to start from, the ancestors would keep counting
  // the listeners that left.
  child->countListenersInAncestors(-1);
  child->_parent = nullptr;
  if (it != _children.end()) {
    _children.erase(it);
    // Gives up the tree's reference only; keep holds the child until this method returns.
    child->release();
  }
}

void Node::removeChildByTag(int tag, bool cleanup) { removeChild(getChildByTag(tag), cleanup); }

void Node::removeChildByName(const std::string& name, bool cleanup) {
  removeChild(getChildByName(name), cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  // Removal edits _children, so the loop runs over a copy. A child that an earlier callback
  // already took out fails the parent check in removeChild, and one added meanwhile stays.
  for (const RefPtr<Node>& child : childrenSnapshot()) removeChild(child.get(), cleanup);
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
  // The parent may have held the last reference, so a caller without its own must not touch the
  // node after this.
  if (_parent) _parent->removeChild(this, cleanup);
}

void Node::sortAllChildren() {
  if (!_childrenOrderDirty) return;
  // Sorts by z-order, then by arrival: (z 0, arrival 5), (z -1, arrival 9), (z 0, arrival 2)
  // become (-1, 9), (0, 2), (0, 5). Nodes equal in both, possible through setOrderOfArrival, keep
  // their places.
  std::stable_sort(_children.begin(), _children.end(), [](const Node* l, const Node* r) {
    if (l->_localZOrder != r->_localZOrder) return l->_localZOrder < r->_localZOrder;
    return l->_orderOfArrival < r->_orderOfArrival;
  });
  _childrenOrderDirty = false;
}

Scene* Node::getScene() const {
  const Node* root = this;
  while (root->_parent) root = root->_parent;
  // Null when the topmost node is not a Scene, as in a subtree not yet attached to one.
  return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// Each entry holds a reference, so a child removed during the loop stays valid until the snapshot
// goes. Callers that run callbacks check _parent again before using a child.
std::vector<RefPtr<Node>> Node::childrenSnapshot() const {
  return std::vector<RefPtr<Node>>(_children.begin(), _children.end());
}

// --- ordering -------------------------------------------------------------------

void Node::setLocalZOrder(int z) {
  if (z == _localZOrder) return;
  _localZOrder = z;
  markParentOrderDirty();
}

void Node::setOrderOfArrival(unsigned order) {
  if (order == _orderOfArrival) return;
  _orderOfArrival = order;
  markParentOrderDirty();
}

void Node::markParentOrderDirty() {
  if (!_parent) return;
  _parent->_childrenOrderDirty = true;
  // The dispatcher is told only if this subtree holds listeners, so restacking other nodes does
  // not disturb its order.
  if (_listenersInSubtree > 0) getEventDispatcher()->invalidateListenerOrder();
}

// Moves this subtree's whole count into or out of every ancestor. Attaching a subtree with 2
// listeners to a node counting 1, whose parent also counts 1, makes both 3. The subtree's own
// count is untouched, so it is right again when attached elsewhere.
void Node::countListenersInAncestors(int sign) {
  if (_listenersInSubtree == 0) return;
  for (Node* n = _parent; n != nullptr; n = n->_parent) {
    if (sign > 0) {
      n->_listenersInSubtree += _listenersInSubtree;
    } else {
      n->_listenersInSubtree -= _listenersInSubtree;
    }
  }
  getEventDispatcher()->invalidateListenerOrder();
}

// --- geometry -------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
  // Read once, as the pair it was most likely written as: every running move
  // calls this every frame with a position it has just stored.
  const Vec2 p = position;
  if (p == _position) return;
  _position = p;
  markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
  if (anchor == _anchorPoint) return;
  _anchorPoint = anchor;
  markTransformDirty();
}

// An anchor of (0.5, 0.5) on a 100 by 40 node gives (50, 20).
Vec2 Node::getAnchorPointInPoints() const {
  return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
}

void Node::setContentSize(const Size& size) {
  if (size == _contentSize) return;
  _contentSize = size;
  // The anchor is a fraction of the size, so a new size shifts the matrix as well.
  markTransformDirty();
  // Called last and only on a real change, when the new size is already stored.
  onContentChanged();
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float sx, float sy) {
  setScaleX(sx);
  setScaleY(sy);
}

void Node::setScaleX(float sx) {
  if (sx == _scaleX) return;
  _scaleX = sx;
  markTransformDirty();
}

void Node::setScaleY(float sy) {
  if (sy == _scaleY) return;
  _scaleY = sy;
  markTransformDirty();
}

void Node::setRotation(float degrees) {
  if (degrees == _rotation) return;
  _rotation = degrees;
  markTransformDirty();
}

// Only the node's own matrix is cached. World matrices are multiplied afresh on each request, so
// descendants need no notice.
void Node::markTransformDirty() { _transformDirty = true; }

// --- appearance -------------------------------------------------------------------

void Node::setVisible(bool visible) { _visible = visible; }

void Node::setOpacity(uint8_t opacity) { _opacity = opacity; }

uint8_t Node::getDisplayedOpacity() const {
  // Climbs until a parent does not cascade: own 128 under a cascading parent displayed at 128
  // gives 64. Nothing is stored, so a change above shows at the next call.
  if (_parent && _parent->_cascadeOpacity) return multiplyOpacity(_opacity, _parent->getDisplayedOpacity());
  return _opacity;
}

void Node::setCascadeOpacityEnabled(bool enabled) { _cascadeOpacity = enabled; }

void Node::setColor(const Color3B& color) { _color = color; }

Color3B Node::getDisplayedColor() const {
  if (_parent && _parent->_cascadeColor) return multiplyColor(_color, _parent->getDisplayedColor());
  return _color;
}

void Node::setCascadeColorEnabled(bool enabled) { _cascadeColor = enabled; }

// --- identity -------------------------------------------------------------------

std::string Node::getClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle returns memory from malloc, hence free as the deleter. If it fails, the mangled
  // name is used.
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
  const size_t colon = name.rfind("::");
  // Keeps what follows the last "::", so "ge::Node" becomes "Node".
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// --- transforms -------------------------------------------------------------------

const AffineTransform& Node::getNodeToParentTransform() const {
  if (_transformDirty) {
    const Vec2 anchor = getAnchorPointInPoints();
    // The rightmost factor applies first: shift the anchor to the origin, scale, rotate, then
    // move. With position (200, 100), anchor point (50, 20), scale 2 and no rotation, the corner
    // (0, 0) goes to (-50, -20), then (-100, -40), then (100, 60).
    _transform = AffineTransform::translation(_position.x, _position.y) * AffineTransform::rotation(_rotation) *
                 AffineTransform::scale(_scaleX, _scaleY) * AffineTransform::translation(-anchor.x, -anchor.y);
    _transformDirty = false;
  }
  return _transform;
}

AffineTransform Node::getParentToNodeTransform() const { return getNodeToParentTransform().inverted(); }

AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform t = getNodeToParentTransform();
  // Each parent multiplies from the left, so the node's own transform applies first and the root's
  // last.
  for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform() * t;
  return t;
}

// If the node or an ancestor has scale 0 there is no inverse, and converted points come out as
// NaN, which no rectangle contains.
AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
  // Measured from the anchor instead of the bottom-left corner: node point (60, 20) with the
  // anchor at (50, 20) gives (10, 0).
  return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
  // The anchor is added before converting because it is in node units, not yet scaled or rotated.
  return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
  GE_EXPECT(touch != nullptr, "convertTouchToNodeSpace of null");
  return convertToNodeSpace(touch->getLocation());
}

Rect Node::getBoundingBox() const {
  // An upright box in the parent's space around the turned node: 100 by 40 rotated by 90 degrees
  // is about 40 wide and 100 high. Children outside the content size do not enlarge it.
  return getNodeToParentTransform().apply(Rect(0, 0, _contentSize.width, _contentSize.height));
}

// --- lifecycle ----------------------------------------------------------------------

void Node::onEnter() {
  // Set before anything else, so a child added during the calls below is entered at once by
  // insertChild. The loop then skips it, as it is already running. An override has to call this
  // base method, or the node never counts as running.
  _running = true;
  resume();
  for (const RefPtr<Node>& child : childrenSnapshot()) {
    if (child->_parent == this && !child->_running) child->onEnter();
  }
}

void Node::onExit() {
  // The reverse of onEnter: children leave first, while this node still counts as running.
  for (const RefPtr<Node>& child : childrenSnapshot()) {
    if (child->_parent == this && child->_running) child->onExit();
  }
  pause();
  _running = false;
}

// Drops actions, timers and listeners for good, through the whole subtree. The tree itself and the
// running state stay as they are.
void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  getEventDispatcher()->removeEventListenersForTarget(this);
  for (const RefPtr<Node>& child : childrenSnapshot()) {
    if (child->_parent == this) child->cleanup();
  }
}

// Affects this node alone; on exit the children are paused through their own onExit.
void Node::pause() {
  getScheduler()->pauseTarget(this);
  getActionManager()->pauseTarget(this);
  getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
  getScheduler()->resumeTarget(this);
  getActionManager()->resumeTarget(this);
  getEventDispatcher()->resumeEventListenersForTarget(this);
}

// --- actions ------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
  GE_EXPECT(action != nullptr, "runAction of null");
  // On a node that is not running the action is added paused and starts with the resume in
  // onEnter.
  getActionManager()->addAction(action, this, !_running);
  return action;
}

// Goes by the action alone, unlike the calls below, which are limited to this node.
void Node::stopAction(Action* action) { getActionManager()->removeAction(action); }

void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }

void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return getActionManager()->getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const { return getActionManager()->getNumberOfRunningActionsInTarget(this); }

// --- timers -------------------------------------------------------------------------

// A timer's callback may end its own node (a screen that removes or replaces
// itself): the node is held until the callback returns.
void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
  // The waiting timer holds only a plain pointer, so it does not keep the node alive; the
  // destructor removes it from the scheduler. The reference is taken just for the length of the
  // call.
  auto held = [this, callback = std::move(callback)](float dt) {
    RefPtr<Node> keep(this);
    callback(dt);
  };
  getScheduler()->schedule(std::move(held), this, interval, repeat, delay, !_running, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
  schedule(std::move(callback), interval, kRepeatForever, 0.0f, key);
}

void Node::schedule(std::function<void(float)> callback, const std::string& key) {
  schedule(std::move(callback), 0.0f, kRepeatForever, 0.0f, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
  schedule(std::move(callback), 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const {
  return getScheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks() { getScheduler()->unscheduleAllForTarget(this); }

void Node::scheduleUpdate() {
  getScheduler()->scheduleUpdate(this, 0, !_running, [this](float dt) {
    // As with schedule, update may remove the last outside reference to this node.
    RefPtr<Node> keep(this);
    update(dt);
  });
}

void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }

// --- drawing --------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                 Color3B parentColor) {
  // Hides the whole subtree. Timers and actions are not affected and go on.
  if (!_visible) return;
  // Must come before the snapshot, since the split below relies on ascending z-order.
  sortAllChildren();
  const AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
  const uint8_t opacity = multiplyOpacity(_opacity, parentOpacity);
  const Color3B color = multiplyColor(_color, parentColor);
  // 255 and white are neutral in the multiplication, so without cascading the children start from
  // their own values.
  const uint8_t childOpacity = _cascadeOpacity ? opacity : 255;
  const Color3B childColor = _cascadeColor ? color : Color3B::WHITE;
  const std::vector<RefPtr<Node>> children = childrenSnapshot();
  size_t i = 0;
  // Children below zero are drawn behind the node, the rest in front: z-orders -1, 0, 2 give -1,
  // the node, 0, 2. The index carries on into the second loop, so no child is drawn twice.
  for (; i < children.size() && children[i]->_localZOrder < 0; ++i) {
    children[i]->visit(renderer, toWorld, childOpacity, childColor);
  }
  draw(renderer, toWorld, opacity, color);
  for (; i < children.size(); ++i) children[i]->visit(renderer, toWorld, childOpacity, childColor);
}

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }

ActionManager* Node::getActionManager() const { return Director::getInstance()->getActionManager(); }

EventDispatcher* Node::getEventDispatcher() const { return Director::getInstance()->getEventDispatcher(); }

}  // namespace ge
