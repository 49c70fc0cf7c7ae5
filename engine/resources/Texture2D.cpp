#include "resources/Texture2D.h"

#include <SDL.h>

#include <cstring>
#include <map>
#include <mutex>

#include "core/Log.h"
#include "resources/detail/PixelConvert.h"

namespace ge {
namespace {

// The one piece of process state textures share: who wants to hear about
// destroyed textures (the renderers' GPU-side copies).
// Listeners are called under the (re-entrant) lock, so a renderer on another
// thread cannot go away while its listener runs.
struct DeletionListeners {
  std::recursive_mutex mutex;
  std::map<int, Texture2D::DeletionListener> listeners;
  int nextId = 1;
};

DeletionListeners& deletionListeners() {
  static DeletionListeners instance;
  return instance;
}

bool everyTexelOpaque(const SDL_Surface* picture) {
  const Uint32 alpha = picture->format->Amask;
  if (alpha == 0) return true;
  for (int y = 0; y < picture->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(picture->pixels) + y * picture->pitch;
    for (int x = 0; x < picture->w; ++x) {
      Uint32 pixel = 0;
      std::memcpy(&pixel, row + x * 4, sizeof pixel);
      if ((pixel & alpha) != alpha) return false;
    }
  }
  return true;
}

}  // namespace

Texture2D* Texture2D::createWithImageData(const uint8_t* bytes, size_t size, const std::string& key) {
  Image image = Image::decode(bytes, size, key);
  if (image.isNull()) return nullptr;
  return createWithImage(std::move(image), key);
}

Texture2D* Texture2D::createWithSurface(SDL_Surface* surface, const std::string& key) {
  if (surface == nullptr) return nullptr;
  return createRef<Texture2D>(SurfacePtr(surface), key);
}

Texture2D* Texture2D::createWithImage(Image image, const std::string& key) {
  return createRef<Texture2D>(std::move(image), key);
}

Texture2D::~Texture2D() {
  auto& registry = deletionListeners();
  std::lock_guard lock(registry.mutex);
  std::map<int, DeletionListener> listeners = registry.listeners;  // a listener may remove itself
  for (auto& [id, listener] : listeners) listener(this);
}

bool Texture2D::init(Image image, const std::string& key) { return init(image.takeSurface(), key); }

// A decoded RGBA32 picture becomes ARGB8888 where it lies (the two differ
// only by red and blue): no second copy of its pixels is ever made.
bool Texture2D::init(SurfacePtr surface, const std::string& key) {
  static_assert(kPixelFormat == SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return false;
  _key = key;
  const Uint32 format = surface->format->format;
  if (format == kPixelFormat) {
    _pixels = std::move(surface);
  } else if (format == SDL_PIXELFORMAT_RGBA32 && SDL_MUSTLOCK(surface.get()) == 0) {
    detail::convertToArgb(surface->w, surface->h, format, surface->pixels, surface->pitch, surface->pixels,
                          surface->pitch);
    _pixels.reset(SDL_CreateRGBSurfaceWithFormatFrom(surface->pixels, surface->w, surface->h, 32, surface->pitch,
                                                     kPixelFormat));
    if (_pixels) _storage = std::move(surface);
  } else {
    _pixels.reset(SDL_ConvertSurfaceFormat(surface.get(), kPixelFormat, 0));
  }
  if (!_pixels) logAt(LogPriority::Error, "TEXTURE", "cannot convert the picture %s: %s", key.c_str(), SDL_GetError());
  return _pixels != nullptr;
}

int Texture2D::getPixelsWide() const { return _pixels ? _pixels->w : 0; }

int Texture2D::getPixelsHigh() const { return _pixels ? _pixels->h : 0; }

bool Texture2D::isOpaque() const {
  if (!_opaque) _opaque = everyTexelOpaque(getSurface());
  return *_opaque;
}

Size Texture2D::getContentSize() const {
  return Size(static_cast<float>(getPixelsWide()), static_cast<float>(getPixelsHigh()));
}

int Texture2D::addDeletionListener(DeletionListener listener) {
  auto& registry = deletionListeners();
  std::lock_guard lock(registry.mutex);
  int id = registry.nextId++;
  registry.listeners.emplace(id, std::move(listener));
  return id;
}

void Texture2D::removeDeletionListener(int id) {
  auto& registry = deletionListeners();
  std::lock_guard lock(registry.mutex);
  registry.listeners.erase(id);
}

}  // namespace ge
