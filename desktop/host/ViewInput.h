#pragma once
// What a script's or a window's input does to the engine's view, the same
// for every host (the desktop's and the page's): a script's coordinates are
// pixels of the frame, a window's are pixels of the window, and the view's
// fit of the frame into the window turns one into the other.

#include <optional>
#include <string>

#include "ScriptPlayer.h"

namespace ge {
class GLView;
}  // namespace ge

namespace gunsim {

// One touch at `at`, in pixels of the frame, so that a script (or a
// recording made in a resized window) means the same at any window size.
void touchInFrame(ge::GLView& view, TouchPhase phase, Point at, int id);
// Where a point of the window lies in the frame.
Point windowToFrame(const ge::GLView& view, Point at);
void holdBackKey(ge::GLView& view, bool pressed);
// The design stays what the launch made it (a phone's screen never changes
// size); the frame is fitted into the new window.
void resizeWindow(ge::GLView& view, int width, int height);
// The centre, in pixels of the frame, of the `nth` shown member `name` of the
// running scene; nothing when no such member is shown.
std::optional<Point> shownMemberCentre(const ge::GLView& view, const std::string& name, int nth);

}  // namespace gunsim
