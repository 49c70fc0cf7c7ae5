// Off-screen frames at a fixed step, as fast as the machine allows, with the
// pictures delivered in lockstep with the frames.

#include "Display.h"
#include "JavaRuntime.h"
#include "core/Director.h"
#include "core/GLView.h"
#include "render/OffscreenRenderer.h"
#include "resources/TextureCache.h"

namespace gunsim {
namespace {

// Has no window, so there are no events to pass on, and its only wait between frames is for
// picture decodes, not for the clock.
class HeadlessDisplay : public Display {
 public:
  explicit HeadlessDisplay(ge::GLView& view) {
    const ge::Size& frame = view.getFrameSize();
    _offscreen = std::make_shared<ge::OffscreenRenderer>(static_cast<int>(frame.width),
                                                          static_cast<int>(frame.height), view);
    if (!_offscreen->isValid()) throw HostError("cannot make the off-screen renderer");
    // Both pointers share one renderer: the base hands it out as a plain Renderer, while
    // _offscreen keeps the type that savePNG needs.
    _renderer = _offscreen;
  }

  void pollEvents(WindowEvents&) override {}

  void waitForNextFrame(unsigned long frame) override { deliverTexturesInLockstep(frame); }

  bool saveScreenshot(const std::string& path) override {
    // Draws again first, so that the picture includes what changed since the last frame, such as
    // input handled between frames.
    ge::Director::getInstance()->drawScene();
    return _offscreen->savePNG(path);
  }

 private:
  std::shared_ptr<ge::OffscreenRenderer> _offscreen;
};

}  // namespace

void deliverTexturesInLockstep(unsigned long frame) {
  ge::TextureCache* textures = ge::TextureCache::getInstance();
  // Frames count from 1. Frame 1 sets the hold; frame 2 lifts it and then waits for the decodes.
  textures->holdCompletions(frame <= 1);
  if (frame > 1) textures->waitForDecodes();
}

std::unique_ptr<Display> makeHeadlessDisplay(ge::GLView& view) { return std::make_unique<HeadlessDisplay>(view); }

}  // namespace gunsim
