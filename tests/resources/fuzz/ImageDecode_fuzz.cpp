// Pictures come from asset files and archives: no PNG, however damaged, may
// crash the decoder or leak, and whatever it decodes is a whole RGBA32
// picture. Other bytes go to the image library's JPEG reader, which is not
// ours to fuzz (damaged JPEG data leaks 16 bytes inside it).

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/Log.h"
#include "resources/Image.h"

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
  return 0;
}
