#pragma once
// Draws into a surface of SDL's native ARGB8888 with its software renderer: no SDL_Init, no
// display and no GPU. Tests read pixels back; tools write screenshots.

#include <string>

#include "render/SdlRenderer.h"

namespace ge {

namespace detail {
// Held in a base listed before the renderer, so that the surface is made
// before the renderer that draws into it and freed after it.
struct OwnedSurface {
  SurfacePtr surface;
};
}  // namespace detail

class OffscreenRenderer : private detail::OwnedSurface, public SdlRenderer {
 public:
  // Check isValid(): SDL can fail to allocate the surface.
  OffscreenRenderer(int widthPx, int heightPx, GLView& view);

  // Window pixels, origin top-left; transparent black outside the surface.
  Color4B readPixel(int x, int y);
  bool savePNG(const std::string& path) { return saveScreenshot(path); }
  SDL_Surface* getSurface() const { return surface.get(); }
};

}  // namespace ge
