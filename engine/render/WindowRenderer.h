#pragma once
// Draws into an SDL window: an accelerated renderer where the machine has one,
// SDL's software renderer otherwise; the frame is shown at endFrame. The
// output follows the window's drawable size.

#include <functional>
#include <utility>
#include <string>

#include "render/SdlRenderer.h"

namespace ge {

class WindowRenderer : public SdlRenderer {
 public:
  // Draws into the caller's window (not owned).
  WindowRenderer(SDL_Window* window, GLView& view);
  // Makes its own window of the view's frame size. SDL video is initialised
  // when needed and left to the host to quit. Check isValid().
  WindowRenderer(const std::string& title, GLView& view);
  ~WindowRenderer() override;

  bool isValid() const { return getSdlRenderer() != nullptr; }
  bool isAccelerated() const { return _accelerated; }
  SDL_Window* getWindow() const { return _window; }

  void beginFrame(Color4B clearColor) override;
  void endFrame() override;

  // Writes the next finished frame as PNG just before it is shown; `done`
  // (may be empty) gets whether that worked.
  void requestScreenshot(const std::string& path, std::function<void(bool)> done = {});

 private:
  struct Made {
    SDL_Renderer* renderer = nullptr;
    bool accelerated = false;
  };
  static Made makeRenderer(SDL_Window* window);
  WindowRenderer(SDL_Window* window, bool ownsWindow, GLView& view);
  WindowRenderer(SDL_Window* window, bool ownsWindow, Made made, GLView& view);
  static SDL_Window* makeWindow(const std::string& title, GLView& view);

  SDL_Window* _window = nullptr;
  bool _ownsWindow = false;
  bool _accelerated = false;
  std::string _screenshotPath;
  std::function<void(bool)> _screenshotDone;
};

}  // namespace ge
