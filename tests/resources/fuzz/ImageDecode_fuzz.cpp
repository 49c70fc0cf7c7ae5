// Pictures come from asset files and archives: no PNG, however damaged, may
// crash the decoder or leak, and whatever it decodes is a whole RGBA32
// picture. Whatever the quick RGBA path takes, libpng must read to the very
// same pixels. Other bytes go to the image library's JPEG reader, which is not
// ours to fuzz (damaged JPEG data leaks 16 bytes inside it).

#include <SDL.h>
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Log.h"
#include "resources/Image.h"
#include "resources/RgbaPngDecoder.h"

namespace {

// What libpng makes of bytes the quick path took must be the same picture.
void compareWithLibpng(const uint8_t* data, size_t size, const SDL_Surface& quick) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, data, size) == 0) std::abort();
  image.format = PNG_FORMAT_RGBA;
  if (static_cast<int>(image.width) != quick.w || static_cast<int>(image.height) != quick.h) std::abort();
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) std::abort();
  const size_t rowBytes = static_cast<size_t>(quick.w) * 4;
  for (int row = 0; row < quick.h; ++row) {
    const auto* quickRow = static_cast<const uint8_t*>(quick.pixels) + row * quick.pitch;
    if (std::memcmp(quickRow, pixels.data() + row * rowBytes, rowBytes) != 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // SDL makes its per-thread error text on first use: made here, once, it is
  // not taken for a leak of the first input that fails.
  static const bool ready = (ge::setLogSink([](ge::LogPriority, std::string_view, std::string_view) {}),
                             SDL_SetError("%s", "none yet"), SDL_ClearError(), true);
  (void)ready;
  if (size < 4 || std::memcmp(data, "\x89PNG", 4) != 0) return 0;
  const ge::Image image = ge::Image::decode(data, size, "fuzz.png");
  if (image.isNull()) return 0;
  const SDL_Surface* surface = image.getSurface();
  if (image.getWidth() <= 0 || image.getHeight() <= 0 || surface->format->format != SDL_PIXELFORMAT_RGBA32 ||
      surface->pitch < image.getWidth() * 4) {
    std::abort();
  }
  // Every pixel is there to read.
  const auto* last = static_cast<const uint8_t*>(surface->pixels) + (image.getHeight() - 1) * surface->pitch +
                     (image.getWidth() - 1) * 4;
  volatile uint8_t alpha = last[3];
  (void)alpha;
  if (ge::SurfacePtr quick = ge::detail::decodeRgbaPng(data, size, 16384)) compareWithLibpng(data, size, *quick);
  return 0;
}
