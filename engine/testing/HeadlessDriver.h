#pragma once
// Drives the engine without a window: a fresh Director with a headless view of
// any frame size, frames stepped at a fixed dt, and input injected in window
// pixels (origin top-left) through the view, as a host would deliver it.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Event.h"
#include "core/GLView.h"
#include "core/Math.h"

namespace ge {
class Director;
class Renderer;
}  // namespace ge

namespace ge::testing {

class HeadlessDriver {
 public:
  static constexpr float kFrame = 1.0f / 60;

  explicit HeadlessDriver(Size framePixels = {1280, 720}, Size design = {1280, 720},
                          ResolutionPolicy policy = ResolutionPolicy::FIXED_HEIGHT);
  // Director::reset(): the next test starts from a fresh engine.
  ~HeadlessDriver();
  HeadlessDriver(const HeadlessDriver&) = delete;
  HeadlessDriver& operator=(const HeadlessDriver&) = delete;

  // Hands the renderer to the Director; each stepped frame draws through it.
  void setRenderer(std::shared_ptr<Renderer> renderer);

  void step(int frames = 1, float dt = kFrame);
  // As many frames of kFrame as fit in `seconds` (rounded to the nearest).
  void stepSeconds(float seconds);

  void touchDown(Vec2 px, int id = 0);
  void touchMove(Vec2 px, int id = 0);
  void touchUp(Vec2 px, int id = 0);
  void touchCancel(Vec2 px, int id = 0);
  // Several fingers in one event (one position per id).
  void touchesDown(const std::vector<int>& ids, const std::vector<Vec2>& px);
  void touchesMove(const std::vector<int>& ids, const std::vector<Vec2>& px);
  void touchesUp(const std::vector<int>& ids, const std::vector<Vec2>& px);
  void touchesCancel(const std::vector<int>& ids, const std::vector<Vec2>& px);
  // Down, one frame, up.
  void tap(Vec2 px, int id = 0);
  // Down at `from`; then `frames` times one frame and a move along the line,
  // the last move at `to`; then up at `to`.
  void drag(Vec2 from, Vec2 to, int frames, int id = 0);

  void pressKey(EventKeyboard::KeyCode code);  // press then release
  void keyDown(EventKeyboard::KeyCode code);
  void keyUp(EventKeyboard::KeyCode code);

  // Frames stepped through this driver.
  uint64_t frames() const { return _frames; }
  GLView* view();
  Director* director();

 private:
  uint64_t _frames = 0;
};

}  // namespace ge::testing
