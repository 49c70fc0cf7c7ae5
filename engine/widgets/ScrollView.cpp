/*
 * Scrolls a container node behind a fixed view rectangle by changing the container's position,
 * which is the content offset. Drags, timed scrolls and the fling after a release all end in
 * applyOffset, which moves the container and reports the change. A drag records its last step, a
 * release hands that step to the deceleration, and relocateContainer brings content that ends out
 * of bounds back. A new touch stops a fling, and a drag step stops a timed scroll.
 */
#include "widgets/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "core/Action.h"
#include "core/Renderer.h"
#include "core/Touch.h"

namespace ge {
namespace {

constexpr const char* kDecelerationKey = "ScrollView.decelerate";

// The upper limit is applied last, and that decides the small case. View 200 and content 500 give
// limits -300 and 0, so -350 becomes -300; content 100 gives 100 and 0, and any value ends at 0.
float clampAxis(float v, float lo, float hi) {
  // A container smaller than the view has lo > hi: it rests at hi.
  return std::min(std::max(v, lo), hi);
}

}  // namespace

ScrollView* ScrollView::create() { return createRef<ScrollView>(); }

ScrollView* ScrollView::create(Size viewSize, Node* container) {
  return createRef<ScrollView>(viewSize, container);
}

bool ScrollView::init() { return initWithViewSize(Size(200, 200), nullptr); }

bool ScrollView::initWithViewSize(Size viewSize, Node* container) {
  if (!Layer::init()) return false;
  _container = container ? container : Node::create();
  _container->setAnchorPoint(Vec2::ZERO);
  _container->setPosition(Vec2::ZERO);
  addChild(_container);
  _viewSize = viewSize;
  // Calls the base class directly, because this class's own setContentSize would resize the
  // container now that there is one.
  Layer::setContentSize(viewSize);
  return true;
}

ScrollView::~ScrollView() = default;

// --- geometry -------------------------------------------------------------------

void ScrollView::setViewSize(Size size) {
  if (_viewSize == size) return;
  _viewSize = size;
  Layer::setContentSize(size);
}

void ScrollView::setContainer(Node* container) {
  if (!container || container == _container) return;
  // Both motions are stopped first, or they would go on to move the new container away from its
  // origin.
  stopAnimatedScroll();
  stopDeceleration();
  removeChild(_container, true);
  _container = container;
  _container->setAnchorPoint(Vec2::ZERO);
  _container->setPosition(Vec2::ZERO);
  addChild(_container);
}

// Layer::init sets a content size before the container exists; that one is the view's.
void ScrollView::setContentSize(const Size& size) {
  if (!_container) {
    Layer::setContentSize(size);
    return;
  }
  _container->setContentSize(size);
}

// Once there is a container this is the size of the scrolled content, not of the view; hit tests
// and clipping use _viewSize instead.
const Size& ScrollView::getContentSize() const {
  return _container ? _container->getContentSize() : Node::getContentSize();
}

void ScrollView::setDirection(Direction direction) {
  if (_direction == direction) return;
  _direction = direction;
}

Rect ScrollView::getViewRect() const {
  return getNodeToWorldTransform().apply(Rect(Vec2::ZERO, _viewSize));
}

// --- offset -------------------------------------------------------------------------

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
  // With bouncing on, the offset may pass the bounds here; the end of a drag or fling brings it
  // back.
  if (!_bounceable) offset = clampOffset(offset);
  if (animated) {
    setContentOffsetInDuration(offset, kAnimatedScrollDuration);
  } else {
    applyOffset(offset);
  }
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float seconds) {
  stopAnimatedScroll();
  if (seconds <= 0) {
    applyOffset(offset);
    return;
  }
  // Read after the old animation has stopped, so a new scroll starts from where the content is
  // now.
  const Vec2 from = getContentOffset();
  auto* tween = PropertyTween::create(seconds, 0.0f, 1.0f, [this, from, offset](float t) {
    // Halfway from (0, 0) to (0, -100) gives (0, -50). The last step uses the target itself, so
    // rounding cannot leave the content a fraction away from it.
    applyOffset(t >= 1.0f ? offset : from + (offset - from) * t);
  });
  tween->setTag(kOffsetAnimationTag);
  runAction(tween);
}

Vec2 ScrollView::getContentOffset() const { return _container->getPosition(); }

// The offset at which the far edge of the content meets that of the view, scale included: view 200
// with content 250 at scale 2 gives 200 - 500 = -300.
Vec2 ScrollView::minContainerOffset() const {
  const Size& content = _container->getContentSize();
  return Vec2(_viewSize.width - content.width * _container->getScaleX(),
              _viewSize.height - content.height * _container->getScaleY());
}

Vec2 ScrollView::maxContainerOffset() const { return Vec2::ZERO; }

void ScrollView::stopAnimatedScroll() { stopActionByTag(kOffsetAnimationTag); }

bool ScrollView::isAnimatingScroll() const { return getActionByTag(kOffsetAnimationTag) != nullptr; }

// --- touch -----------------------------------------------------------------------------

void ScrollView::setTouchEnabled(bool enabled) {
  if (_touchEnabled == enabled) return;
  _touchEnabled = enabled;
  if (!enabled) {
    _touches.stopListening();
    resetTracking();
  } else if (isRunning()) {
    _touches.listen();
  }
}

bool ScrollView::isDecelerating() const { return isScheduled(kDecelerationKey); }

// --- drawing ---------------------------------------------------------------------------

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                       Color3B parentColor) {
  if (!isVisible()) return;
  if (!_clipping) {
    Layer::visit(renderer, parentToWorld, parentOpacity, parentColor);
    return;
  }
  // Needed only for the clip rectangle, as the base visit is given the parent's transform and not
  // this one. The pop must match the push, or the clip would also apply to nodes drawn later.
  const AffineTransform nodeToWorld = parentToWorld * getNodeToParentTransform();
  renderer.pushClip(nodeToWorld.apply(Rect(Vec2::ZERO, _viewSize)));
  Layer::visit(renderer, parentToWorld, parentOpacity, parentColor);
  renderer.popClip();
}

void ScrollView::onEnter() {
  Layer::onEnter();
  if (_touchEnabled) _touches.listen();
}

void ScrollView::onExit() {
  // Touches stop before the base class exits, and the reset drops a drag or fling in progress, so
  // neither resumes when the node enters again.
  _touches.stopListening();
  resetTracking();
  Layer::onExit();
}

bool ScrollView::onTouchBegan(Touch* touch) {
  // Follows one finger at a time and declines further ones. The test uses the view rectangle, so
  // content that sticks out of the view cannot be grabbed.
  if (_touches.isFollowingAny() || !isShownInTree() || !getViewRect().containsPoint(touch->getLocation())) {
    return false;
  }
  stopDeceleration();
  _touches.follow(touch);
  _touchStart = _touchPoint = convertTouchToNodeSpace(touch);
  _touchMoved = false;
  _dragging = true;
  _scrollDistance = Vec2::ZERO;
  if (_hooks.afterTouchBegan) _hooks.afterTouchBegan(*this, touch);
  return true;
}

// Until the finger has gone kMoveThreshold from where it began the content
// stays put; then it catches up, so it moves exactly as far as the finger.
void ScrollView::onTouchMoved(Touch* touch) {
  if (!isTracking(touch) || !_dragging) return;
  const Vec2 point = convertTouchToNodeSpace(touch);
  Vec2 delta = restrictToDirection(point - _touchPoint);
  if (!_touchMoved) {
    // Only movement along the allowed direction counts: in a vertical view a finger that has gone
    // (3, 4) has travelled 4, not 5.
    const Vec2 fromStart = restrictToDirection(point - _touchStart);
    if (fromStart.length() < kMoveThreshold) return;
    _touchMoved = true;
    delta = fromStart;
  }
  // Stored before the view test, so movement outside the view is dropped and the content does not
  // jump when the finger comes back in.
  _touchPoint = point;
  if (!getViewRect().containsPoint(touch->getLocation())) return;
  dragBy(delta);
}

void ScrollView::onTouchEnded(Touch* touch) {
  if (isTracking(touch)) releaseTouch(touch, false);
}

void ScrollView::onTouchCancelled(Touch* touch) {
  if (isTracking(touch)) releaseTouch(touch, true);
}

void ScrollView::onScrolled() {
  if (_delegate) _delegate->scrollViewDidScroll(this);
}

void ScrollView::relocateContainer(bool animated) {
  const Vec2 offset = getContentOffset();
  const Vec2 target = clampOffset(offset);
  if (target != offset) setContentOffset(target, animated);
}

bool ScrollView::isShownInTree() const {
  for (const Node* node = this; node; node = node->getParent()) {
    if (!node->isVisible()) return false;
  }
  return true;
}

Vec2 ScrollView::clampOffset(Vec2 offset) const {
  const Vec2 lo = minContainerOffset();
  const Vec2 hi = maxContainerOffset();
  return Vec2(clampAxis(offset.x, lo.x, hi.x), clampAxis(offset.y, lo.y, hi.y));
}

// --- private -------------------------------------------------------------------------------

void ScrollView::applyOffset(Vec2 offset) {
  // Setting the offset it already has does not notify the delegate.
  if (offset == _container->getPosition()) return;
  _container->setPosition(offset);
  onScrolled();
}

Vec2 ScrollView::restrictToDirection(Vec2 v) const {
  switch (_direction) {
    case Direction::HORIZONTAL: return Vec2(v.x, 0);
    case Direction::VERTICAL: return Vec2(0, v.y);
    case Direction::BOTH: return v;
    case Direction::NONE: break;
  }
  return Vec2::ZERO;
}

void ScrollView::dragBy(Vec2 delta) {
  if (delta == Vec2::ZERO) return;
  stopAnimatedScroll();
  // The latest step, not an average, becomes the speed of the fling if the finger is lifted now.
  _scrollDistance = delta;
  setContentOffset(getContentOffset() + delta);
}

// A cancelled drag does not fling; it only comes back within bounds (unless
// the hook has taken the release over).
void ScrollView::releaseTouch(Touch* touch, bool cancelled) {
  // The hook or the delegate may drop the last reference to this view; this one keeps it alive
  // until the method returns.
  RefPtr<ScrollView> keep(this);
  const bool moved = _touchMoved;
  // The hook is asked only after a real drag, and before the tracking state is cleared. If it
  // returns true, neither the fling nor the return to bounds is started.
  const bool takenOver = moved && _hooks.onMovedTouchEnded && _hooks.onMovedTouchEnded(*this, touch);
  _touches.forget();
  _dragging = false;
  _touchMoved = false;
  if (takenOver) return;
  if (moved && !cancelled) {
    startDeceleration();
  } else {
    // A touch without a drag comes here too: it may have stopped a fling beyond the edge, and the
    // content must not stay there.
    relocateContainer(true);
  }
}

void ScrollView::startDeceleration() {
  schedule([this](float) { decelerationStep(); }, kDecelerationKey);
}

void ScrollView::stopDeceleration() { unschedule(kDecelerationKey); }

// Moves the content by the remaining distance, then shrinks that distance for the next step, until
// it is small on both axes or the content can go no further.
void ScrollView::decelerationStep() {
  if (_dragging) {
    stopDeceleration();
    return;
  }
  const Vec2 before = getContentOffset();
  setContentOffset(before + _scrollDistance);
  _scrollDistance = _scrollDistance * kDecelerationRate;
  const Vec2 now = getContentOffset();
  const bool slow = std::fabs(_scrollDistance.x) <= kDecelerationStop &&
                    std::fabs(_scrollDistance.y) <= kDecelerationStop;
  // Covers both kinds of edge. With a lower limit of -300 and steps of -20 from -290, a bouncing
  // view reaches -310, which is out of bounds, and is then animated back. A view without bounce is
  // held at -300, and its next step changes nothing.
  const bool stuck = now == before || clampOffset(now) != now;
  if (slow || stuck) {
    stopDeceleration();
    relocateContainer(true);
  }
}

// Leaves the content where it is, without a return to bounds, and does not stop a timed scroll.
void ScrollView::resetTracking() {
  _touches.forget();
  _dragging = false;
  _touchMoved = false;
  stopDeceleration();
}

}  // namespace ge
