#pragma once
// A view onto a larger container that the finger drags.
//
// The view is the node's own content size (so its bounding box is the view
// rectangle); the container is a child, anchor (0, 0), whose content size is
// the scroll extent and whose position is the content offset. setContentSize
// and getContentSize on a ScrollView speak of the container.
//
// The content offset lies between minContainerOffset() (the container's far
// edge at the view's far edge) and maxContainerOffset() (0, 0). A bounceable
// view may be dragged past them and springs back when released; otherwise
// every offset is clamped. Every change of the offset reaches the delegate's
// scrollViewDidScroll.
//
// Touches: a one-by-one listener with the view's scene-graph priority that
// does NOT swallow, so listeners of the cells (all-at-once ones included)
// still hear the touches the view drags with. The view claims a touch that
// begins inside its world rectangle while it is visible along with all its
// ancestors, and tracks one touch at a time (further fingers are left to
// others). A touch counts as moved once it has gone kMoveThreshold points
// from where it began; from then on the content follows the finger exactly,
// along the scroll direction, while the finger is inside the view. On release
// a moved touch decelerates: a per-frame step moves on by the last drag
// distance, shrinking by kDecelerationRate each frame until it is below one
// point or the content reaches an edge, and then the offset is brought back
// within its bounds. A cancelled touch does not decelerate; it only comes back
// within bounds. A running offset tween goes on under a finger that has not
// moved (a tap during a snap leaves the snap alone) and stops once it drags.
//
// Add-ons (paged scrolling) plug into the touch handling through PagingHooks
// and may keep per-view state in the extension slot (setExtension): the view
// owns that object and destroys it with itself.

#include <functional>
#include <memory>

#include "core/Math.h"
#include "core/Scene.h"
#include "widgets/TouchTracking.h"

namespace ge {

class Renderer;
class ScrollView;
class Touch;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView* view) {}
};

// Per-view state of an add-on; get it back with dynamic_cast.
class ScrollViewExtension {
 public:
  virtual ~ScrollViewExtension() = default;
};

class ScrollView : public Layer, public TouchTarget {
 public:
  enum class Direction { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

  struct PagingHooks {
    // A touch began and is the only one the view tracks; called after the view
    // has recorded it (touch point set, moved flag cleared, dragging set).
    std::function<void(ScrollView&, Touch*)> afterTouchBegan;
    // The tracked touch ended (or was cancelled) after it had moved, before any
    // deceleration starts; true means the hook has taken over the release and
    // the view neither decelerates nor springs back.
    std::function<bool(ScrollView&, Touch*)> onMovedTouchEnded;
  };

  static constexpr float kMoveThreshold = 7.0f;        // points
  static constexpr float kDecelerationRate = 0.95f;    // per frame
  static constexpr float kDecelerationStop = 1.0f;     // points per frame
  static constexpr float kAnimatedScrollDuration = 0.15f;
  static constexpr int kOffsetAnimationTag = 0x5c01;

  static ScrollView* create();  // a 200 x 200 view
  static ScrollView* create(Size viewSize, Node* container = nullptr);
  bool init() override;
  bool init(Size viewSize, Node* container) { return initWithViewSize(viewSize, container); }
  // A null container makes an empty node.
  virtual bool initWithViewSize(Size viewSize, Node* container = nullptr);
  ~ScrollView() override;

  // --- geometry ---------------------------------------------------------
  void setViewSize(Size size);
  const Size& getViewSize() const { return _viewSize; }
  // Replaces the container (null is ignored); the offset becomes (0, 0).
  void setContainer(Node* container);
  Node* getContainer() const { return _container; }
  // The container's size: the scroll extent.
  void setContentSize(const Size& size) override;
  const Size& getContentSize() const;
  virtual void setDirection(Direction direction);
  Direction getDirection() const { return _direction; }
  // The view rectangle in world space.
  Rect getViewRect() const;

  // --- offset -------------------------------------------------------------
  // Animated: over kAnimatedScrollDuration. Clamped unless bounceable.
  void setContentOffset(Vec2 offset, bool animated = false);
  // Tweens the offset there over `seconds` (replacing a running tween); the
  // delegate hears every step. Not clamped: a bounceable view goes where told.
  void setContentOffsetInDuration(Vec2 offset, float seconds);
  Vec2 getContentOffset() const;
  Vec2 minContainerOffset() const;
  Vec2 maxContainerOffset() const;
  // Stops a running offset tween where it is.
  void stopAnimatedScroll();
  bool isAnimatingScroll() const;
  void setBounceable(bool bounceable) { _bounceable = bounceable; }
  bool isBounceable() const { return _bounceable; }

  // --- touch ----------------------------------------------------------------
  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return _touchEnabled; }
  bool isDragging() const { return _dragging; }
  bool isTouchMoved() const { return _touchMoved; }
  // Where the tracked touch was last seen, in the view's own space.
  Vec2 getTouchPoint() const { return _touchPoint; }
  // The last drag step (container space), which deceleration carries on.
  Vec2 getScrollDistance() const { return _scrollDistance; }
  bool isDecelerating() const;

  void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }  // not owned
  ScrollViewDelegate* getDelegate() const { return _delegate; }
  void setPagingHooks(PagingHooks hooks) { _hooks = std::move(hooks); }
  const PagingHooks& getPagingHooks() const { return _hooks; }
  void setExtension(std::unique_ptr<ScrollViewExtension> extension) { _extension = std::move(extension); }
  ScrollViewExtension* getExtension() const { return _extension.get(); }

  // --- drawing --------------------------------------------------------------
  void setClippingToBounds(bool clipping) { _clipping = clipping; }
  bool isClippingToBounds() const { return _clipping; }
  void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
             Color3B parentColor) override;

  void onEnter() override;
  void onExit() override;

 protected:
  bool onTouchBegan(Touch* touch) override;
  void onTouchMoved(Touch* touch) override;
  void onTouchEnded(Touch* touch) override;
  void onTouchCancelled(Touch* touch) override;
  // Every change of the offset; the default tells the delegate.
  virtual void onScrolled();
  // Brings the offset back within its bounds.
  void relocateContainer(bool animated);
  bool isShownInTree() const;
  bool isTracking(const Touch* touch) const { return _touches.isFollowing(touch); }
  Vec2 clampOffset(Vec2 offset) const;

 private:
  void applyOffset(Vec2 offset);
  Vec2 restrictToDirection(Vec2 v) const;
  void dragBy(Vec2 delta);
  void startDeceleration();
  void stopDeceleration();
  void decelerationStep();
  void releaseTouch(Touch* touch, bool cancelled);
  void resetTracking();

  Node* _container = nullptr;  // child
  Size _viewSize;
  Direction _direction = Direction::BOTH;
  ScrollViewDelegate* _delegate = nullptr;
  PagingHooks _hooks;
  std::unique_ptr<ScrollViewExtension> _extension;
  TouchTracking _touches{*this, *this, false};
  Vec2 _touchPoint;
  Vec2 _touchStart;
  Vec2 _scrollDistance;
  bool _touchEnabled = true;
  bool _dragging = false;
  bool _touchMoved = false;
  bool _bounceable = true;
  bool _clipping = true;
};

}  // namespace ge
