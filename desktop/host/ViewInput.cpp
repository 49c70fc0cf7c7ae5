/*
 * Feeds touches, the back key and window sizes to the engine's view, and finds where a layout
 * member is shown. Points travel in frame pixels and are turned into window pixels only on entry
 * to the view, so the result of shownMemberCentre can be passed straight to touchInFrame.
 */
#include "ViewInput.h"

#include <vector>

#include "SceneWalk.h"
#include "core/Director.h"
#include "core/Event.h"
#include "core/GLView.h"
#include "core/Node.h"
#include "core/Scene.h"

namespace gunsim {

namespace {
constexpr int kBackKey = static_cast<int>(ge::EventKeyboard::KeyCode::KEY_BACK);
}  // namespace

void touchInFrame(ge::GLView& view, TouchPhase phase, Point at, int id) {
  const std::vector<int> ids{id};
  const std::vector<ge::Vec2> pixels{view.frameToWindow(ge::Vec2(at.x, at.y))};
  switch (phase) {
    case TouchPhase::Down: view.handleTouchesBegin(ids, pixels); break;
    case TouchPhase::Move: view.handleTouchesMove(ids, pixels); break;
    case TouchPhase::Up: view.handleTouchesEnd(ids, pixels); break;
    case TouchPhase::Cancel: view.handleTouchesCancel(ids, pixels); break;
  }
}

Point windowToFrame(const ge::GLView& view, Point at) {
  const ge::Vec2 frame = view.windowToFrame(ge::Vec2(at.x, at.y));
  return Point{frame.x, frame.y};
}

void holdBackKey(ge::GLView& view, bool pressed) { view.handleKey(kBackKey, pressed); }

void resizeWindow(ge::GLView& view, int width, int height) {
  // A size with a zero or negative side is ignored and the view keeps its last one.
  if (width > 0 && height > 0) view.setWindowSize(static_cast<float>(width), static_cast<float>(height));
}

std::optional<Point> shownMemberCentre(const ge::GLView& view, const std::string& name, int nth) {
  ge::Node* node = findShownMember(ge::Director::getInstance()->getRunningScene(), name, nth);
  if (node == nullptr) return std::nullopt;
  const ge::Rect box = worldBox(*node);
  // Two steps: design points to window pixels, then window pixels to frame pixels.
  const ge::Vec2 pixels = view.windowToFrame(view.pointsToPixels(ge::Vec2(box.getMidX(), box.getMidY())));
  return Point{pixels.x, pixels.y};
}

}  // namespace gunsim
