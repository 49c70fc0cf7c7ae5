#include "resources/Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <cstring>
#include <optional>

#include "core/Log.h"
#include "resources/ClaimedSize.h"
#include "resources/PngWriter.h"
#include "resources/RgbaPngDecoder.h"

namespace ge {
namespace {

// Wider or taller than any texture a phone's GPU takes; a damaged header
// claiming more must not make the decoder ask for gigabytes.
constexpr png_uint_32 kMaxPngSide = 16384;

// The image library takes anything starting so for a PNG and hands it to
// libpng, which then prints what is wrong with the rest of the signature.
bool isPng(const uint8_t* bytes, size_t size) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G'};
  return size >= sizeof kSignature && std::memcmp(bytes, kSignature, sizeof kSignature) == 0;
}

bool isJpeg(const uint8_t* bytes, size_t size) { return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF; }

// PNGs through libpng's simplified reader: a damaged file comes back as its
// message, where the image library's reader would print libpng's complaint
// on standard error, out of reach of the engine log. The kind every asset
// is decodes faster on its own path first.
Image decodePng(const uint8_t* bytes, size_t size, const std::string& nameForLog) {
  if (SurfacePtr decoded = detail::decodeRgbaPng(bytes, size, kMaxPngSide)) return Image(std::move(decoded));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes, size) == 0) {
    logAt(LogPriority::Error, "TEXTURE", "cannot decode %s: %s", nameForLog.c_str(), image.message);
    return {};
  }
  if (image.width > kMaxPngSide || image.height > kMaxPngSide) {
    logAt(LogPriority::Error, "TEXTURE", "cannot decode %s: %ux%u is larger than %u on a side", nameForLog.c_str(),
          image.width, image.height, kMaxPngSide);
    png_image_free(&image);
    return {};
  }
  image.format = PNG_FORMAT_RGBA;
  SurfacePtr surface = makeRGBA32Surface(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!surface) {
    png_image_free(&image);
    logAt(LogPriority::Error, "TEXTURE", "no memory for the %ux%u picture %s", image.width, image.height,
          nameForLog.c_str());
    return {};
  }
  if (png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr) == 0) {
    logAt(LogPriority::Error, "TEXTURE", "cannot decode %s: %s", nameForLog.c_str(), image.message);
    return {};
  }
  return Image(std::move(surface));
}

// Before any decoder allocates the picture its header claims.
bool claimIsPossible(const std::optional<detail::ClaimedSize>& claim, size_t size, const std::string& nameForLog) {
  if (!claim || claim->possible) return true;
  logAt(LogPriority::Error, "TEXTURE", "cannot decode %s: its header claims %ux%u pixels, more than %zu bytes can hold",
        nameForLog.c_str(), claim->width, claim->height, size);
  return false;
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
  if (!_surface) {
    logAt(LogPriority::Error, "TEXTURE", "cannot convert a %dx%d picture to RGBA32: %s", surface->w, surface->h,
          SDL_GetError());
  }
}

Image Image::decode(const uint8_t* bytes, size_t size, const std::string& nameForLog) {
  if (bytes == nullptr || size == 0) {
    logAt(LogPriority::Error, "TEXTURE", "no data for %s", nameForLog.c_str());
    return {};
  }
  if (isPng(bytes, size)) {
    if (!claimIsPossible(detail::claimedPngSize(bytes, size), size, nameForLog)) return {};
    return decodePng(bytes, size, nameForLog);
  }
  // Only the formats pictures come in: the image library's other readers
  // (its vector one leaks on damaged input) never see an asset's bytes.
  if (!isJpeg(bytes, size)) {
    logAt(LogPriority::Error, "TEXTURE", "cannot decode %s: not a PNG or JPEG picture", nameForLog.c_str());
    return {};
  }
  if (!claimIsPossible(detail::claimedJpegSize(bytes, size), size, nameForLog)) return {};
  SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(size));
  SurfacePtr decoded(stream ? IMG_LoadTyped_RW(stream, 1, "JPG") : nullptr);
  if (!decoded) {
    logAt(LogPriority::Error, "TEXTURE", "cannot decode %s: %s", nameForLog.c_str(), IMG_GetError());
    return {};
  }
  return Image(std::move(decoded));
}

int Image::getWidth() const { return _surface ? _surface->w : 0; }

int Image::getHeight() const { return _surface ? _surface->h : 0; }

bool Image::saveToPNG(const std::string& path) const {
  if (!_surface) return false;
  PngWriter png(path, _surface->w, _surface->h);
  png.writeRows(static_cast<const uint8_t*>(_surface->pixels), _surface->pitch, _surface->h);
  return png.finish();
}

}  // namespace ge
