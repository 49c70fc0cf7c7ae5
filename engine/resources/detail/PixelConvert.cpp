/*
 * Converts a picture to ARGB8888, swapping red and blue itself when the source is ABGR8888 and
 * leaving other formats to SDL.
 */
#include "resources/detail/PixelConvert.h"

#include <cstdint>
#include <cstring>

#include "resources/detail/PixelLanes.h"

namespace ge::detail {
namespace {


void swapRow(const uint8_t* from, uint8_t* to, int w) {
  int x = 0;
  // A row of 11 pixels takes one block of eight and three single pixels. Copying through memcpy
  // means that neither row has to be aligned for a vector.
  for (; x + kLanes <= w; x += kLanes) {
    Pixels block;
    std::memcpy(&block, from + x * 4, sizeof block);
    swapRedAndBlue(block);
    std::memcpy(to + x * 4, &block, sizeof block);
  }
  for (; x < w; ++x) {
    Uint32 pixel = 0;
    std::memcpy(&pixel, from + x * 4, sizeof pixel);
    swapRedAndBlue(pixel);
    std::memcpy(to + x * 4, &pixel, sizeof pixel);
  }
}

}  // namespace

bool convertToArgb(int w, int h, Uint32 fromFormat, const void* from, int fromPitch, void* to, int toPitch) {
  if (fromFormat != SDL_PIXELFORMAT_ABGR8888) {
    return SDL_ConvertPixels(w, h, fromFormat, from, fromPitch, SDL_PIXELFORMAT_ARGB8888, to, toPitch) == 0;
  }
  for (int y = 0; y < h; ++y) {
    swapRow(static_cast<const uint8_t*>(from) + y * fromPitch, static_cast<uint8_t*>(to) + y * toPitch, w);
  }
  return true;
}

}  // namespace ge::detail
