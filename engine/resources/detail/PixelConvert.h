#pragma once
// Pictures arrive as RGBA32 (bytes R, G, B, A); SDL's software renderer
// blends fastest from its native ARGB8888. SDL's own conversion goes pixel
// by pixel through generic code (the largest sprite sheets cost
// milliseconds each at launch); as words, RGBA32 on a little-endian
// processor is ABGR8888, which differs from ARGB8888 only by red and blue
// trading places: a few shifts on eight pixels at once.

#include <SDL.h>

namespace ge::detail {

// Converts w x h pixels of `fromFormat` into ARGB8888 at `to` (pitches in
// bytes), as SDL_ConvertPixels would; false (nothing written) when SDL
// could not convert them either. RGBA32 pixels may be converted where they
// are (`to` the same as `from`, with the same pitch).
bool convertToArgb(int w, int h, Uint32 fromFormat, const void* from, int fromPitch, void* to, int toPitch);

}  // namespace ge::detail
