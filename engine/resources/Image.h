#pragma once
// A decoded picture in memory: one RGBA32 SDL surface (bytes R, G, B, A in
// memory order, straight alpha). Decoding touches no renderer and no global
// engine state, so it is safe on worker threads; textures are made from the
// result on the main thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Surface;

namespace ge {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A new RGBA32 surface of the given size, cleared to transparent black; null
// when SDL cannot allocate it.
SurfacePtr makeRGBA32Surface(int width, int height);

class Image {
 public:
  Image() = default;
  // Takes the surface and converts it to RGBA32 when it is in another format.
  explicit Image(SurfacePtr surface);

  // PNG, JPEG or anything else SDL2_image reads. A picture that cannot be
  // decoded gives an empty image and a "TEXTURE: ..." log line naming `nameForLog`.
  static Image decode(const uint8_t* bytes, size_t size, const std::string& nameForLog);

  bool isNull() const { return _surface == nullptr; }
  int getWidth() const;
  int getHeight() const;
  SDL_Surface* getSurface() const { return _surface.get(); }
  SurfacePtr takeSurface() { return std::move(_surface); }

  // Writes the picture as PNG (screenshots, test fixtures); false on failure.
  bool saveToPNG(const std::string& path) const;

 private:
  SurfacePtr _surface;
};

}  // namespace ge
