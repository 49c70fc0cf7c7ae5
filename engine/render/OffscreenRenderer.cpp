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

OffscreenRenderer::OffscreenRenderer(SurfacePtr surface, GLView& view)
    : SdlRenderer(softwareRendererFor(surface.get()), surface ? surface->w : 0, surface ? surface->h : 0, view),
      _surface(std::move(surface)) {}

// The renderer draws into the surface, so it goes first.
OffscreenRenderer::~OffscreenRenderer() { shutdown(); }

void OffscreenRenderer::endFrame() {
  SdlRenderer::endFrame();
  if (isValid()) SDL_RenderFlush(getSdlRenderer());
}

// SDL's sums for a blended fill, channel by channel: the colour is weighted
// by its alpha, what is below by the rest, each product divided by 255 and
// rounded down. Tables make that four lookups a pixel.
bool OffscreenRenderer::blendFill(const SDL_Rect& rect, SDL_Color color) {
  if (_surface->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  auto mul = [](unsigned x, unsigned y) { return x * y / 255; };
  const unsigned a = color.a;
  uint8_t kept[256];
  for (unsigned x = 0; x < 256; ++x) kept[x] = static_cast<uint8_t>(mul(255 - a, x));
  const Uint32 added = (a << 24) | (mul(color.r, a) << 16) | (mul(color.g, a) << 8) | mul(color.b, a);
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(_surface->pixels) + y * _surface->pitch);
    for (int x = rect.x; x < rect.x + rect.w; ++x) {
      const Uint32 p = row[x];
      const Uint32 below = (Uint32{kept[p >> 24]} << 24) | (Uint32{kept[(p >> 16) & 0xff]} << 16) |
                           (Uint32{kept[(p >> 8) & 0xff]} << 8) | kept[p & 0xff];
      row[x] = below + added;  // no channel carries: kept + added <= 255
    }
  }
  return true;
}

Color4B OffscreenRenderer::readPixel(int x, int y) {
  flush();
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
