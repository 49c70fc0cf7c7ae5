/*
 * Pairs an SDL surface with a software renderer that draws into it, and reads single pixels back
 * from that surface.
 */
#include "render/OffscreenRenderer.h"

#include <cstring>

#include "core/Log.h"

namespace ge {
namespace {

SDL_Renderer* softwareRendererFor(SDL_Surface* surface) {
  // A failed surface is passed on as a null renderer, which the SdlRenderer constructor accepts.
  if (surface == nullptr) return nullptr;
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (renderer == nullptr) logAt(LogPriority::Error, "RENDER", "cannot make a software renderer: %s", SDL_GetError());
  return renderer;
}

}  // namespace

OffscreenRenderer::OffscreenRenderer(int widthPx, int heightPx, GLView& view)
    : OwnedSurface{SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, widthPx, heightPx, 32, kSoftwareFormat))},
      SdlRenderer(softwareRendererFor(surface.get()), view, [this] { return surface.get(); }) {}

Color4B OffscreenRenderer::readPixel(int x, int y) {
  // The clear and batched calls may still be waiting, so they are sent before the pixel is read.
  drawQueued();
  if (!isValid() || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return Color4B(0, 0, 0, 0);
  const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
  Uint32 pixel = 0;
  std::memcpy(&pixel, row + x * 4, sizeof pixel);
  Color4B c;
  SDL_GetRGBA(pixel, surface->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

}  // namespace ge
