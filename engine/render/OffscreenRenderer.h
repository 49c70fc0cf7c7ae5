#pragma once
// Draws into a surface of SDL's native ARGB8888 with its software renderer: no SDL_Init, no
// display and no GPU. Tests read pixels back; tools write screenshots.

#include <string>

#include "render/SdlRenderer.h"

namespace ge {

class OffscreenRenderer : public SdlRenderer {
 public:
  // Check isValid(): SDL can fail to allocate the surface.
  OffscreenRenderer(int widthPx, int heightPx, GLView& view);
  ~OffscreenRenderer() override;

  bool isValid() const { return getSdlRenderer() != nullptr; }
  void endFrame() override;

  // Window pixels, origin top-left; transparent black outside the surface.
  Color4B readPixel(int x, int y);
  bool savePNG(const std::string& path) { return saveScreenshot(path); }
  SDL_Surface* getSurface() const { return _surface.get(); }

 protected:
  SDL_Surface* outputSurface() override { return _surface.get(); }

 private:
  OffscreenRenderer(SurfacePtr surface, GLView& view);
  SurfacePtr _surface;
};

}  // namespace ge
