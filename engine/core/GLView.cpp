/*
 * Converts positions between window pixels, frame pixels and design points, and turns raw touch
 * and key input into events for the director's dispatcher. The frame is fitted into the window by
 * one scale and origin, and the design area into the frame by another; a new frame size recomputes
 * both. Touch input is converted to points and stored in one Touch object per finger id, which
 * lives from the finger's begin to its end or cancel.
 */
#include "core/GLView.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/Director.h"
#include "core/Event.h"
#include "core/EventDispatcher.h"
#include "core/Log.h"
#include "core/Touch.h"

namespace ge {
namespace {
// Process-wide like the GL context they describe.
GLContextAttrs& contextAttrs() {
  // Made on first use, so it does not depend on the order in which static objects are initialised.
  static GLContextAttrs attrs;
  return attrs;
}
}  // namespace

GLView* GLView::create(const std::string& viewName) {
  auto* view = new (std::nothrow) GLView(viewName);
  // The caller has to retain the view to keep it beyond the autorelease pool.
  if (view) view->autorelease();
  return view;
}

GLView* GLView::createWithFrameSize(const std::string& viewName, const Size& framePixels) {
  GLView* view = create(viewName);
  if (view) view->setFrameSize(framePixels.width, framePixels.height);
  return view;
}

GLView::GLView(std::string viewName) : _viewName(std::move(viewName)) {}

GLView::~GLView() {
  // Gives back the references taken in dispatchTouches for fingers that are still down.
  for (auto& [id, touch] : _touches) touch->release();
}

void GLView::setFrameSize(float width, float height) {
  if (Size(width, height) == _frameSize) return;
  _frameSize = Size(width, height);
  updateDesignResolution();
  // Needed even when no window size was set: the window then counts as having the frame's size,
  // and the fit becomes the identity.
  updateWindowFit();
}

void GLView::setWindowSize(float width, float height) {
  GE_EXPECT(width > 0 && height > 0, "a window has an area");
  _windowSize = Size(width, height);
  updateWindowFit();
}

Size GLView::getWindowSize() const { return _windowSize.value_or(_frameSize); }

void GLView::updateWindowFit() {
  const Size window = getWindowSize();
  if (_frameSize.width <= 0 || _frameSize.height <= 0) return;
  if (window == _frameSize) {
    // Exactly the identity, so that a window of the frame's size draws the very
    // pixels an off-screen frame does.
    _windowScale = 1.0f;
    _windowOrigin = Vec2::ZERO;
    return;
  }
  // The smaller ratio keeps the whole frame visible and centres it. A frame of 800x600 in a window
  // of 1600x900 gets min(2, 1.5) = 1.5, covers 1200x900 and starts at x = 200, y = 0.
  const float scale = std::min(window.width / _frameSize.width, window.height / _frameSize.height);
  _windowScale = scale;
  _windowOrigin = Vec2((window.width - _frameSize.width * scale) / 2, (window.height - _frameSize.height * scale) / 2);
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  GE_EXPECT(width > 0 && height > 0, "the design resolution must not be empty");
  _requestedDesign = Size(width, height);
  _policy = policy;
  // May run before the frame size is known; the update then returns early and setFrameSize repeats
  // it.
  updateDesignResolution();
}

// Works from the requested size, not from _designSize, so repeated frame changes do not build on
// an earlier rounding.
void GLView::updateDesignResolution() {
  const double fw = _frameSize.width, fh = _frameSize.height;
  const double dw = _requestedDesign.width, dh = _requestedDesign.height;
  if (fw <= 0 || fh <= 0 || dw <= 0 || dh <= 0) return;
  double sx = fw / dw, sy = fh / dh;
  Size design = _requestedDesign;
  switch (_policy) {
    case ResolutionPolicy::EXACT_FIT: break;
    case ResolutionPolicy::NO_BORDER: sx = sy = std::max(sx, sy); break;
    case ResolutionPolicy::SHOW_ALL: sx = sy = std::min(sx, sy); break;
    case ResolutionPolicy::FIXED_HEIGHT:
      sx = sy;
      // fw * dh / fh rather than fw / scale: exact whenever the width is whole.
      design.width = static_cast<float>(std::ceil(fw * dh / fh));
      break;
    case ResolutionPolicy::FIXED_WIDTH:
      sy = sx;
      design.height = static_cast<float>(std::ceil(fh * dw / fw));
      break;
  }
  _scaleX = static_cast<float>(sx);
  _scaleY = static_cast<float>(sy);
  _designSize = design;
  // Centres the design area. With the same sizes, SHOW_ALL scales by 1.6875 and gives x = 150, a
  // bar on each side; NO_BORDER scales by 2 and gives y = -100, cutting off the top and bottom.
  _viewportOrigin = Vec2(static_cast<float>((fw - design.width * sx) / 2),
                         static_cast<float>((fh - design.height * sy) / 2));
  if (_policy == ResolutionPolicy::FIXED_HEIGHT || _policy == ResolutionPolicy::FIXED_WIDTH) {
    _viewportOrigin = Vec2::ZERO;  // the rounded-up side may reach past the frame by under a pixel
  }
}

// In frame pixels; with NO_BORDER it can reach outside the frame.
Rect GLView::getViewportRect() const {
  return Rect(_viewportOrigin, Size(_designSize.width * _scaleX, _designSize.height * _scaleY));
}

Vec2 GLView::windowToFrame(Vec2 window) const {
  return {(window.x - _windowOrigin.x) / _windowScale, (window.y - _windowOrigin.y) / _windowScale};
}

Vec2 GLView::frameToWindow(Vec2 frame) const {
  return {frame.x * _windowScale + _windowOrigin.x, frame.y * _windowScale + _windowOrigin.y};
}

Vec2 GLView::pixelsToPoints(Vec2 window) const {
  const Vec2 px = windowToFrame(window);
  // Window y grows downwards and point y upwards, hence the flip by the frame height. In the
  // NO_BORDER case above, with the window equal to the frame, pixel (960, 540) gives x = 960 / 2 =
  // 480 and y = (1080 - 540 + 100) / 2 = 320, the centre of the design.
  return {(px.x - _viewportOrigin.x) / _scaleX, (_frameSize.height - px.y - _viewportOrigin.y) / _scaleY};
}

// The exact reverse of pixelsToPoints; a change to one must be made in the other.
Vec2 GLView::pointsToPixels(Vec2 pt) const {
  return frameToWindow(
      Vec2(pt.x * _scaleX + _viewportOrigin.x, _frameSize.height - (pt.y * _scaleY + _viewportOrigin.y)));
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs() = attrs; }

GLContextAttrs GLView::getGLContextAttrs() { return contextAttrs(); }

void GLView::handleTouchesBegin(const std::vector<int>& ids, const std::vector<Vec2>& pixels) {
  dispatchTouches(Phase::Began, ids, pixels);
}

void GLView::handleTouchesMove(const std::vector<int>& ids, const std::vector<Vec2>& pixels) {
  dispatchTouches(Phase::Moved, ids, pixels);
}

void GLView::handleTouchesEnd(const std::vector<int>& ids, const std::vector<Vec2>& pixels) {
  dispatchTouches(Phase::Ended, ids, pixels);
}

void GLView::handleTouchesCancel(const std::vector<int>& ids, const std::vector<Vec2>& pixels) {
  dispatchTouches(Phase::Cancelled, ids, pixels);
}

void GLView::dispatchTouches(Phase phase, const std::vector<int>& ids, const std::vector<Vec2>& pixels) {
  GE_EXPECT(ids.size() == pixels.size(), "one position per touch id");
  const bool ending = phase == Phase::Ended || phase == Phase::Cancelled;
  Director* director = Director::getInstance();
  // Ends and cancels pass even when the director is not animating. Otherwise the finger would stay
  // in _touches, and its next begin would be skipped as already down.
  if (!director->isAnimating() && !ending) return;
  std::vector<Touch*> touches;
  for (size_t i = 0; i < ids.size() && i < pixels.size(); ++i) {
    const Vec2 point = pixelsToPoints(pixels[i]);
    auto it = _touches.find(ids[i]);
    if (phase == Phase::Began) {
      if (it != _touches.end()) continue;  // that finger is already down
      Touch* touch = Touch::create(ids[i], point);
      if (!touch) continue;
      // The reference owned by _touches, released when the finger ends or the view is destroyed.
      touch->retain();
      _touches.emplace(ids[i], touch);
      touches.push_back(touch);
    } else if (it != _touches.end()) {
      it->second->setTouchInfo(ids[i], point);
      touches.push_back(it->second);
    }
  }
  if (touches.empty()) return;
  // Indexed by the value of Phase, so the two orders must agree.
  static constexpr EventTouch::EventCode kCodes[] = {EventTouch::EventCode::BEGAN, EventTouch::EventCode::MOVED,
                                                     EventTouch::EventCode::ENDED,
                                                     EventTouch::EventCode::CANCELLED};
  // The touches are held until the event is over even when they end now.
  std::vector<RefPtr<Touch>> keep(touches.begin(), touches.end());
  // Finished fingers leave the map before the handlers run, so their ids are already free for a
  // new begin. The release gives up only the map's reference; keep still holds the touch.
  if (ending) {
    for (Touch* touch : touches) {
      _touches.erase(touch->getID());
      touch->release();
    }
  }
  EventTouch event(kCodes[static_cast<int>(phase)], touches);
  director->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::handleKey(int keyCode, bool pressed) {
  Director* director = Director::getInstance();
  // Unlike the end of a touch, a key release is dropped here too; no record of pressed keys is
  // kept.
  if (!director->isAnimating()) return;
  EventKeyboard event(static_cast<EventKeyboard::KeyCode>(keyCode), pressed);
  director->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace ge
