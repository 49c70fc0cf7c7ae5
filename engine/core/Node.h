#pragma once
// The scene-graph node.
//
// Children are kept ordered by local z-order, then by order of arrival; the
// order is re-established lazily before the next walk (`sortAllChildren`).
// Transforms are derived state: setters mark them dirty and they are
// recomputed when read. A node's actions, timers and event listeners only run
// while the node is running (between onEnter and onExit).
//
// Changing the tree while it is being walked: adding and removing children
// from inside onEnter/onExit, actions, timers and event callbacks is safe;
// the walk works on a snapshot of the child list.

#include <functional>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"

namespace ge {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scheduler;
class Scene;
class Touch;

class Node : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  static Node* create();
  ~Node() override;

  // Nodes constructed and not yet destroyed, all classes together: what a
  // long run watches to see that screens give back what they made.
  static size_t getLiveCount();

  // Engine initialisation: the second step of the factory. Subclasses call
  // their base's init first.
  virtual bool init();

  // --- tree -------------------------------------------------------------
  void addChild(Node* child);
  void addChild(Node* child, int localZOrder);
  void addChild(Node* child, int localZOrder, int tag);
  void addChild(Node* child, int localZOrder, const std::string& name);
  Node* getParent() const { return _parent; }
  const std::vector<Node*>& getChildren() const { return _children; }
  size_t getChildrenCount() const { return _children.size(); }
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  // cleanup: stop the child's actions and timers (recursively) as it leaves.
  void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeChildByName(const std::string& name, bool cleanup = true);
  void removeAllChildren();
  void removeAllChildrenWithCleanup(bool cleanup);
  void removeFromParent();
  void removeFromParentAndCleanup(bool cleanup);
  // Re-sorts the children by (local z-order, order of arrival) if needed.
  void sortAllChildren();
  // The scene this node is in, if any.
  Scene* getScene() const;

  // --- ordering -----------------------------------------------------------
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return _localZOrder; }
  // Ties in z-order keep this order (lower first); addChild assigns a rising number.
  void setOrderOfArrival(unsigned order);
  unsigned getOrderOfArrival() const { return _orderOfArrival; }

  // --- geometry -----------------------------------------------------------
  virtual void setPosition(const Vec2& position);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return _position; }
  void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
  void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
  float getPositionX() const { return _position.x; }
  float getPositionY() const { return _position.y; }
  // (0,0) is bottom-left of the content, (1,1) top-right.
  virtual void setAnchorPoint(const Vec2& anchor);
  const Vec2& getAnchorPoint() const { return _anchorPoint; }
  Vec2 getAnchorPointInPoints() const;
  virtual void setContentSize(const Size& size);
  const Size& getContentSize() const { return _contentSize; }
  virtual void setScale(float scale);
  void setScale(float sx, float sy);
  virtual void setScaleX(float sx);
  virtual void setScaleY(float sy);
  // getScale() is the x scale when the two differ.
  float getScale() const { return _scaleX; }
  float getScaleX() const { return _scaleX; }
  float getScaleY() const { return _scaleY; }
  // Degrees, clockwise.
  virtual void setRotation(float degrees);
  float getRotation() const { return _rotation; }

  // --- appearance ---------------------------------------------------------
  virtual void setVisible(bool visible);
  bool isVisible() const { return _visible; }
  virtual void setOpacity(uint8_t opacity);
  uint8_t getOpacity() const { return _opacity; }
  // Own opacity times the parent's displayed opacity when cascading is on.
  uint8_t getDisplayedOpacity() const;
  void setCascadeOpacityEnabled(bool enabled);
  bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }
  virtual void setColor(const Color3B& color);
  const Color3B& getColor() const { return _color; }
  Color3B getDisplayedColor() const;
  void setCascadeColorEnabled(bool enabled);
  bool isCascadeColorEnabled() const { return _cascadeColor; }

  // --- identity -----------------------------------------------------------
  void setTag(int tag) { _tag = tag; }
  int getTag() const { return _tag; }
  void setName(const std::string& name) { _name = name; }
  const std::string& getName() const { return _name; }
  // The layout member name the node was bound as (tools and logs read it).
  void setMemberName(const std::string& name) { _memberName = name; }
  const std::string& getMemberName() const { return _memberName; }
  // The most-derived class name without namespace ("Node", "Sprite", "Gun").
  std::string getClassName() const;

  // --- transforms -------------------------------------------------------
  // Local space to the parent's space (anchor, position, rotation, scale).
  const AffineTransform& getNodeToParentTransform() const;
  AffineTransform getParentToNodeTransform() const;
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const;
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  // Relative to the anchor point instead of the bottom-left corner.
  Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
  Vec2 convertTouchToNodeSpace(const Touch* touch) const;
  // The content rectangle in the parent's space (hidden nodes have one too).
  Rect getBoundingBox() const;

  // --- lifecycle ------------------------------------------------------------
  bool isRunning() const { return _running; }
  // Entering a running scene: starts timers, actions and listeners, then the children.
  virtual void onEnter();
  virtual void onExit();
  // Stops actions and timers of this node and its subtree.
  virtual void cleanup();
  // Pauses/resumes this node's timers, actions and event listeners.
  void pause();
  void resume();

  // --- actions --------------------------------------------------------------
  // Runs the action on this node (retained while it runs). An action runs on
  // one node at a time: clone() it to run the same on several.
  Action* runAction(Action* action);
  void stopAction(Action* action);
  void stopAllActions();
  void stopActionByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;

  // --- timers -----------------------------------------------------------
  // `repeat` extra runs after the first (kRepeatForever for no end). Scheduling
  // a key that exists re-arms it with the new settings.
  void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                const std::string& key);
  void schedule(std::function<void(float)> callback, float interval, const std::string& key);
  void schedule(std::function<void(float)> callback, const std::string& key);  // every frame
  void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  void unscheduleAllCallbacks();
  // update(dt) every frame while running.
  void scheduleUpdate();
  void unscheduleUpdate();
  virtual void update(float dt) {}

  // --- drawing --------------------------------------------------------------
  // Walks the subtree in drawing order: children with z < 0, this node, the rest.
  virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                     Color3B parentColor);
  // Draws this node only; `nodeToWorld` is its full transform.
  virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t opacity,
                    Color3B color) {}

  // The engine services this node uses (the Director's).
  Scheduler* getScheduler() const;
  ActionManager* getActionManager() const;
  EventDispatcher* getEventDispatcher() const;

 protected:
  template <class T, class... Args>
  friend T* createRef(Args&&... args);
  Node();
  // Called when the content changes in a way that needs a redraw of cached data.
  virtual void onContentChanged() {}
  void markTransformDirty();

 private:
  void insertChild(Node* child, int localZOrder);
  void detachChild(Node* child, bool cleanup);
  void markParentOrderDirty();
  // Moves this subtree's listener count in or out of the ancestors' counts.
  void countListenersInAncestors(int sign);
  // The children with a reference held, for walks that callbacks may change.
  std::vector<RefPtr<Node>> childrenSnapshot() const;

  // What actions change every frame comes first, in the cache line the
  // virtual call and the reference count already bring in.
  Vec2 _position;
  float _scaleX = 1.0f;
  float _scaleY = 1.0f;
  float _rotation = 0.0f;
  mutable bool _transformDirty = true;
  Vec2 _anchorPoint;
  Size _contentSize;
  mutable AffineTransform _transform;

  Node* _parent = nullptr;
  std::vector<Node*> _children;
  bool _childrenOrderDirty = false;
  int _localZOrder = 0;
  unsigned _orderOfArrival = 0;

  bool _visible = true;
  uint8_t _opacity = 255;
  bool _cascadeOpacity = false;
  Color3B _color = Color3B::WHITE;
  bool _cascadeColor = false;

  int _tag = INVALID_TAG;
  std::string _name;
  std::string _memberName;

  bool _running = false;
  // Event listeners registered on this node and its descendants (kept by the
  // event dispatcher), so that tree changes nobody listens in cost it nothing.
  unsigned _listenersInSubtree = 0;
  friend class EventDispatcher;
};

}  // namespace ge
