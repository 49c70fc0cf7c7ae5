#pragma once
// A textured triangle filled as SDL's software renderer fills it: corners
// truncated to whole texels and half pixels, the pixels whose centres the
// triangle covers by the top-left rule, and each pixel's texel and colour
// weighted from the corners in SDL's integer sums. The engine draws the
// triangles SDL would otherwise fill from a copy of the picture of its own.

#include <SDL.h>

#include "render/detail/PixelBlend.h"

namespace ge::detail {

// Whether fillTriangle reads `picture`: the software renderer's own format.
bool fillsFrom(const SDL_Surface* picture);

// Fills the triangle of `corners` (3, as sent to SDL: output pixels and
// texture coordinates) inside `clip` (within the target), blended with the
// sums of SDL's blend of a tinted picture; an opaque picture at full
// alpha comes out as SDL copies it.
void fillTriangle(const PixelTarget& target, const SDL_Rect& clip, const SDL_Surface* picture,
                  const SDL_Vertex* const corners[3]);

}  // namespace ge::detail
