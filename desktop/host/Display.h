#pragma once
// Where frames go: a window, or an off-screen surface for headless runs.
// Each owns the renderer it hands to the Director.

#include <memory>
#include <string>

namespace ge {
class GLView;
class Renderer;
}  // namespace ge

namespace gunsim {

class WindowEvents;

class Display {
 public:
  virtual ~Display() = default;
  std::shared_ptr<ge::Renderer> renderer() const { return _renderer; }
  // Hands the window's events since the last call to `sink`.
  virtual void pollEvents(WindowEvents& sink) = 0;
  // Returns when the next frame is due.
  virtual void waitForNextFrame(unsigned long frame) = 0;
  // Draws the running scene as it stands and writes it as PNG; false on failure.
  virtual bool saveScreenshot(const std::string& path) = 0;

 protected:
  std::shared_ptr<ge::Renderer> _renderer;
};

// Throws HostError when the renderer cannot be made. A window in lockstep
// hands out decoded pictures as a headless run does (below), so that a
// recording made in it replays headless frame for frame.
std::unique_ptr<Display> makeHeadlessDisplay(ge::GLView& view);
std::unique_ptr<Display> makeWindowDisplay(ge::GLView& view, const std::string& title, bool lockstep);

// Throws HostError unless a display that can show a window answers. SDL
// falls back to drivers that show nothing (off-screen, dummy) when none
// does, and a window there would run unseen until killed: those count only
// when SDL_VIDEODRIVER names them. Leaves SDL's video started.
void requireWindowDisplay();

// What the texture workers deliver, and in which frame, then does not depend
// on their speed: the first frame shows the first scene before any picture has
// arrived, and from then on each frame waits for every decode asked for
// before it. Called before frame `frame` runs.
void deliverTexturesInLockstep(unsigned long frame);

}  // namespace gunsim
