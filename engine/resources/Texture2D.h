#pragma once
// A picture the renderers can draw: an RGBA32 surface that never changes after
// it is made. 1 pixel = 1 design point. Renderers keep their own GPU-side copy
// per texture and drop it through a deletion listener.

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
  // Takes the surface (converted to RGBA32 when needed); null for a null surface.
  static Texture2D* createWithSurface(SDL_Surface* surface, const std::string& key);
  static Texture2D* createWithImage(Image image, const std::string& key);
  ~Texture2D() override;

  // Two-step factory hook: takes the image; fails when it is empty.
  bool init(Image image, const std::string& key);

  SDL_Surface* getSurface() const { return _image.getSurface(); }
  int getPixelsWide() const { return _image.getWidth(); }
  int getPixelsHigh() const { return _image.getHeight(); }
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
  Image _image;
  std::string _key;
  mutable std::optional<bool> _opaque;
};

}  // namespace ge
