/*
 * Backs the base renderer with a surface in memory. Batches go to SDL, and flushing SDL's own
 * queue puts their pixels in that surface, where single ones can be decoded.
 */
#include "render/OffscreenRenderer.h"

#include <cstring>

#include "core/Log.h"

namespace ge {
namespace {

SDL_Renderer* softwareRendererFor(SDL_Surface* surface) {
  if (surface == nullptr) return nullptr;
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (renderer == nullptr) log("RENDER: cannot make a software renderer: %s", SDL_GetError());
  return renderer;
}

}  // namespace

OffscreenRenderer::OffscreenRenderer(int widthPx, int heightPx, GLView& view)
    : OffscreenRenderer(SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, widthPx, heightPx, 32, kSoftwareFormat)), view) {}

// The base is built before _surface, so the pointer and size are read while `surface` still owns
// the picture; a null one gives a 0 x 0 renderer that is not valid.
OffscreenRenderer::OffscreenRenderer(SurfacePtr surface, GLView& view)
    : SdlRenderer(softwareRendererFor(surface.get()), surface ? surface->w : 0, surface ? surface->h : 0, view),
      _surface(std::move(surface)) {}

// The renderer draws into the surface, so it goes first.
OffscreenRenderer::~OffscreenRenderer() { shutdown(); }

void OffscreenRenderer::endFrame() {
  SdlRenderer::endFrame();
  // The base only hands its batch to SDL, which may keep it queued; this makes getSurface() show
  // the finished frame.
  if (isValid()) SDL_RenderFlush(getSdlRenderer());
}

Color4B OffscreenRenderer::readPixel(int x, int y) {
  flush();
  // isValid() is tested first because without a renderer _surface may be null.
  if (!isValid() || x < 0 || y < 0 || x >= _surface->w || y >= _surface->h) return Color4B(0, 0, 0, 0);
  SDL_RenderFlush(getSdlRenderer());
  const auto* row = static_cast<const uint8_t*>(_surface->pixels) + y * _surface->pitch;
  Uint32 pixel = 0;
  std::memcpy(&pixel, row + x * 4, sizeof pixel);
  Color4B c;
  SDL_GetRGBA(pixel, _surface->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

}  // namespace ge
