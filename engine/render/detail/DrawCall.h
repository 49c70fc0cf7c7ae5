#pragma once
// One draw call as the route table sees it: its flags, and the rectangles
// or the fill it was recognised as, worked out once from the call's
// vertices in output pixels.

#include <SDL.h>

#include <cmath>
#include <vector>

#include "render/detail/DrawRoute.h"
#include "render/detail/RectCopy.h"

namespace ge::detail {

// SDL's software renderer copies an upright textured rectangle by whole
// texels, cutting coordinate x size down: a coordinate that a rounding error
// leaves just short of a texel edge would take in the texel before it. Those
// within 1/1000 texel of an inner edge are set a hundredth of a texel past it.
float onTexelEdge(float coordinate, int size);

// SDL's software renderer places every vertex on a whole pixel, and copies an
// upright rectangle at its truncated corner with its truncated width: two
// rectangles meeting at a fractional pixel (the cells of a stretched picture)
// can leave a column or row of background between them. Positions put on the
// nearest whole pixel first make the truncation exact, so shared edges stay
// shared.
inline SDL_FPoint onWholePixel(SDL_FPoint p) { return SDL_FPoint{std::round(p.x), std::round(p.y)}; }

// What the description needs to know besides the call itself.
struct CallContext {
  bool software = false;
  bool ownPixels = false;
  bool opaqueFrame = false;  // cleared with alpha 255
  SDL_Rect drawable{};       // the output inside the clip
  SDL_Rect output{};         // the whole output
};

// The call's picture: null for flat colour.
struct CallPicture {
  const SDL_Surface* pixels = nullptr;
  bool opaque = false;
};

struct DrawCall {
  DrawFlags flags = 0;
  // Turned: the one copy, unrounded. Upright: one per quad, as SDL would
  // place it (whole pixels, whole texels).
  std::vector<RectCopy> copies;
  std::vector<RectCopy> stretched;  // storage the description reuses
  // Filled: the triangles as sent to SDL (see SentTriangles).
  std::vector<SDL_Vertex> sentVertices;
  std::vector<int> sentIndices;
  SDL_Rect fill{};
  SDL_Color fillColor{};
};

// Describes the call (vertices in output pixels, unrounded) into `call`,
// whose storage is reused from call to call.
void describe(const CallContext& context, const CallPicture& picture, const std::vector<SDL_Vertex>& vertices,
              const int* indices, int indexCount, DrawCall& call);

}  // namespace ge::detail
