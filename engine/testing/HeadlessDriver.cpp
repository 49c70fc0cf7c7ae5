/*
 * Runs the shared Director frame by frame and feeds touches and keys to its view. All engine state
 * lives in that singleton and the driver keeps just a frame count, so two drivers must not be
 * alive together: creating or destroying one resets the other's engine. Injecting input runs no
 * frame, except inside tap and drag.
 */
#include "testing/HeadlessDriver.h"

#include <cmath>

#include "core/Director.h"
#include "core/Log.h"

namespace ge::testing {

HeadlessDriver::HeadlessDriver(Size framePixels, Size design, ResolutionPolicy policy) {
  Director* d = Director::getInstance();
  d->reset();
  GLView* glView = GLView::createWithFrameSize("headless", framePixels);
  GE_EXPECT(glView != nullptr, "could not make the headless view");
  glView->setDesignResolutionSize(design.width, design.height, policy);
  d->setOpenGLView(glView);
}

HeadlessDriver::~HeadlessDriver() { Director::getInstance()->reset(); }

void HeadlessDriver::setRenderer(std::shared_ptr<Renderer> renderer) {
  Director::getInstance()->setRenderer(std::move(renderer));
}

// Zero or negative frames run nothing.
void HeadlessDriver::step(int frames, float dt) {
  Director* d = Director::getInstance();
  for (int i = 0; i < frames; ++i) {
    d->mainLoop(dt);
    ++_frames;
  }
}

// Rounding keeps a quotient that lands just under a whole number from losing a frame: 0.5 s gives
// 30 frames, and 0.008 s gives none.
void HeadlessDriver::stepSeconds(float seconds) { step(static_cast<int>(std::lround(seconds / kFrame))); }

void HeadlessDriver::touchDown(Vec2 px, int id) { touchesDown({id}, {px}); }
void HeadlessDriver::touchMove(Vec2 px, int id) { touchesMove({id}, {px}); }
void HeadlessDriver::touchUp(Vec2 px, int id) { touchesUp({id}, {px}); }
void HeadlessDriver::touchCancel(Vec2 px, int id) { touchesCancel({id}, {px}); }

// Ids and positions pair up by index.
void HeadlessDriver::touchesDown(const std::vector<int>& ids, const std::vector<Vec2>& px) {
  view()->handleTouchesBegin(ids, px);
}
void HeadlessDriver::touchesMove(const std::vector<int>& ids, const std::vector<Vec2>& px) {
  view()->handleTouchesMove(ids, px);
}
void HeadlessDriver::touchesUp(const std::vector<int>& ids, const std::vector<Vec2>& px) {
  view()->handleTouchesEnd(ids, px);
}
void HeadlessDriver::touchesCancel(const std::vector<int>& ids, const std::vector<Vec2>& px) {
  view()->handleTouchesCancel(ids, px);
}

void HeadlessDriver::tap(Vec2 px, int id) {
  touchDown(px, id);
  // Lets one frame run with the finger down; none runs after the release, so the caller steps for
  // that.
  step();
  touchUp(px, id);
}

// With 4 frames from x 0 to 100, the moves land on 25, 50, 75 and 100. Zero frames skip the loop,
// and with it the division.
void HeadlessDriver::drag(Vec2 from, Vec2 to, int frames, int id) {
  touchDown(from, id);
  for (int i = 1; i <= frames; ++i) {
    step();
    const float t = static_cast<float>(i) / static_cast<float>(frames);
    touchMove(from + (to - from) * t, id);
  }
  touchUp(to, id);
}

// No frame runs while the key is held; for that, use keyDown, step and keyUp.
void HeadlessDriver::pressKey(EventKeyboard::KeyCode code) {
  keyDown(code);
  keyUp(code);
}
void HeadlessDriver::keyDown(EventKeyboard::KeyCode code) { view()->handleKey(static_cast<int>(code), true); }
void HeadlessDriver::keyUp(EventKeyboard::KeyCode code) { view()->handleKey(static_cast<int>(code), false); }

// Looked up on each call, so no stale pointer survives a reset.
GLView* HeadlessDriver::view() {
  GLView* v = Director::getInstance()->getOpenGLView();
  GE_EXPECT(v != nullptr, "the driver's view was removed (Director::reset outside the driver?)");
  return v;
}

Director* HeadlessDriver::director() { return Director::getInstance(); }

}  // namespace ge::testing
