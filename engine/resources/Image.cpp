#include "resources/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include "core/Log.h"

namespace ge {

void SurfaceDeleter::operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }

SurfacePtr makeRGBA32Surface(int width, int height) {
  return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
}

Image::Image(SurfacePtr surface) {
  if (!surface) return;
  if (surface->format->format == SDL_PIXELFORMAT_RGBA32) {
    _surface = std::move(surface);
    return;
  }
  _surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!_surface) log("TEXTURE: cannot convert a %dx%d picture to RGBA32: %s", surface->w, surface->h, SDL_GetError());
}

Image Image::decode(const uint8_t* bytes, size_t size, const std::string& nameForLog) {
  if (bytes == nullptr || size == 0) {
    log("TEXTURE: no data for %s", nameForLog.c_str());
    return {};
  }
  SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(size));
  SurfacePtr decoded(stream ? IMG_Load_RW(stream, 1) : nullptr);
  if (!decoded) {
    log("TEXTURE: cannot decode %s: %s", nameForLog.c_str(), IMG_GetError());
    return {};
  }
  return Image(std::move(decoded));
}

int Image::getWidth() const { return _surface ? _surface->w : 0; }

int Image::getHeight() const { return _surface ? _surface->h : 0; }

bool Image::saveToPNG(const std::string& path) const {
  if (!_surface) return false;
  if (IMG_SavePNG(_surface.get(), path.c_str()) != 0) {
    log("TEXTURE: cannot write %s: %s", path.c_str(), IMG_GetError());
    return false;
  }
  return true;
}

}  // namespace ge
