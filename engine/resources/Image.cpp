#include "resources/Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <cstring>

#include "core/Log.h"

namespace ge {
namespace {

bool isPng(const uint8_t* bytes, size_t size) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return size >= sizeof kSignature && std::memcmp(bytes, kSignature, sizeof kSignature) == 0;
}

// PNGs through libpng's simplified reader: a damaged file comes back as its
// message, where the image library's reader would print libpng's complaint
// on standard error, out of reach of the engine log.
Image decodePng(const uint8_t* bytes, size_t size, const std::string& nameForLog) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes, size) == 0) {
    log("TEXTURE: cannot decode %s: %s", nameForLog.c_str(), image.message);
    return {};
  }
  image.format = PNG_FORMAT_RGBA;
  SurfacePtr surface = makeRGBA32Surface(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!surface) {
    png_image_free(&image);
    log("TEXTURE: no memory for the %ux%u picture %s", image.width, image.height, nameForLog.c_str());
    return {};
  }
  if (png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr) == 0) {
    log("TEXTURE: cannot decode %s: %s", nameForLog.c_str(), image.message);
    return {};
  }
  return Image(std::move(surface));
}

}  // namespace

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
  if (isPng(bytes, size)) return decodePng(bytes, size, nameForLog);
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
