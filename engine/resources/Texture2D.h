#pragma once
// A picture the renderers can draw, held once, in the pixel format the
// software renderer draws from (ARGB8888; a decoded RGBA32 picture is
// converted where it lies), and never changed after it is made. 1 pixel = 1
// design point. Renderers that need a copy of their own (a GPU's, or SDL's
// for what it draws itself) make it at first use and drop it through a
// deletion listener.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/Math.h"
#include "core/Ref.h"
#include "resources/Image.h"

namespace ge {

class Texture2D : public Ref {
 public:
  // Decodes PNG or JPEG bytes; null (and a "TEXTURE: ..." log line) when they
  // cannot be decoded. `key` names the texture (the cache uses the full path).
  static Texture2D* createWithImageData(const uint8_t* bytes, size_t size, const std::string& key);
  // The pixel format of every texture's surface.
  static constexpr uint32_t kPixelFormat = 0x16362004u;  // SDL_PIXELFORMAT_ARGB8888
  // Takes the surface (converted when needed); null for a null surface.
  static Texture2D* createWithSurface(SDL_Surface* surface, const std::string& key);
  static Texture2D* createWithImage(Image image, const std::string& key);
  ~Texture2D() override;

  // Two-step factory hooks: take the picture; fail when it is empty or
  // cannot be converted.
  bool init(Image image, const std::string& key);
  bool init(SurfacePtr surface, const std::string& key);

  // The picture, in kPixelFormat.
  SDL_Surface* getSurface() const { return _pixels.get(); }
  int getPixelsWide() const;
  int getPixelsHigh() const;
  Size getContentSize() const;
  const std::string& getKey() const { return _key; }
  // Every texel has alpha 255: drawn at full alpha over an opaque frame, the
  // picture needs no blending. Found once, at the first question.
  bool isOpaque() const;

  // Called with each texture as it is destroyed, on the thread that destroys
  // it. Returns an id for removeDeletionListener.
  using DeletionListener = std::function<void(const Texture2D*)>;
  static int addDeletionListener(DeletionListener listener);
  static void removeDeletionListener(int id);

 private:
  SurfacePtr _storage;  // owns the pixels when _pixels only views them
  SurfacePtr _pixels;
  std::string _key;
  mutable std::optional<bool> _opaque;
};

}  // namespace ge
