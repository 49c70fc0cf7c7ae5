#pragma once
// Draws into an SDL window: an accelerated renderer where the machine has one,
// SDL's software renderer otherwise (also where the only OpenGL is one drawn
// on the processor, logged; SDL_RENDER_DRIVER still chooses over that); the frame is shown at endFrame. The
// output follows the window's drawable size, and the view is told the
// window's size, so that drawing and touches share the view's fit of the
// frame into the window.
//
// A frame's calls are recorded and only sent at endFrame, and a frame whose
// calls are the same as those of the frame on show is neither rasterised nor
// presented: a menu at rest costs the scene walk, not a full redraw.

#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <string_view>

#include "render/FrameRecord.h"
#include "render/SdlRenderer.h"

namespace ge {

// The largest size of `wanted`'s aspect that fits in `bounds`, in whole units;
// `wanted` itself when it fits.
SDL_Point fitWindowSize(SDL_Point wanted, SDL_Point bounds);

// Whether an OpenGL GL_RENDERER string names one of Mesa's GLs drawn on the
// processor.
bool isSoftwareGlName(std::string_view glRenderer);

class WindowRenderer : public ReadableRenderer {
 public:
  // Draws into the caller's window (not owned).
  WindowRenderer(SDL_Window* window, GLView& view);
  // Makes its own resizable window of the view's frame size, or, when that is
  // larger than the display, of the largest size of its aspect that fits
  // (logged). SDL video is initialised when needed and left to the host to
  // quit. Check isValid().
  WindowRenderer(const std::string& title, GLView& view);
  ~WindowRenderer() override;

  bool isValid() const { return _backend.isValid(); }
  bool isAccelerated() const { return _accelerated; }
  SDL_Window* getWindow() const { return _window.get(); }
  // What draws the recorded frames into the window.
  SdlRenderer& backend() { return _backend; }
  const SdlRenderer& backend() const { return _backend; }

  void beginFrame(Color4B clearColor) override;
  void drawTriangles(const Texture2D* texture, const Vertex* vertices, int vertexCount, const int* indices,
                     int indexCount) override;
  void pushClip(const Rect& worldRect) override;
  void popClip() override;
  void endFrame() override;

  // The frame drawn so far: what is recorded is rasterised to be read.
  Image readFrame() override;
  // The window's content was lost (exposed, restored): draw the next frame
  // even if it is the same.
  void redrawNextFrame() { _redraw = true; }
  // Frames rasterised and presented, and frames left as they were shown.
  long getPresentedFrames() const { return _presented; }
  long getUnchangedFrames() const { return _unchanged; }

  // Writes the next finished frame as PNG just before it is shown; `done`
  // (may be empty) gets whether that worked.
  void requestScreenshot(const std::string& path, std::function<void(bool)> done = {});

 private:
  // Destroys the window when it was made here; declared first, so that the
  // renderer drawing into it goes before it.
  struct WindowCloser {
    bool owned = false;
    void operator()(SDL_Window* window) const {
      if (owned) SDL_DestroyWindow(window);
    }
  };
  WindowRenderer(SDL_Window* window, bool owned, GLView& view);
  static SDL_Window* makeWindow(const std::string& title, GLView& view);
  static SDL_Renderer* makeRenderer(SDL_Window* window);
  // SDL's software renderer draws into the window's surface.
  SDL_Surface* outputSurface() const;

  std::unique_ptr<SDL_Window, WindowCloser> _window;
  SdlRenderer _backend;
  bool _accelerated = false;
  // The textures they hold let go while the backend is there to drop its copies.
  FrameRecord _frame;  // being recorded
  FrameRecord _shown;  // on the screen
  bool _redraw = true;
  long _presented = 0;
  long _unchanged = 0;
  std::string _screenshotPath;
  std::function<void(bool)> _screenshotDone;
};

}  // namespace ge
