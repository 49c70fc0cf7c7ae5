#pragma once
// Recognises a textured quad that shows one whole-texel rectangle of its
// texture in one colour, however it is turned, scaled or mirrored on screen,
// and gives it in the terms of SDL_RenderCopyEx. SDL's software renderer
// rotates such a copy far faster than it fills the same two triangles.

#include <SDL.h>

#include <optional>

namespace ge {

struct RectCopy {
  SDL_Rect source;        // texels
  SDL_FRect destination;  // output pixels, before the turn
  double angle = 0;       // degrees clockwise on screen, about the destination's centre
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  SDL_Color color{255, 255, 255, 255};
  // Not turned and not mirrored: a plain copy.
  bool upright() const { return angle == 0 && flip == SDL_FLIP_NONE; }
};

// `vertices` (4, output pixels) and `indices` (6: two triangles that split
// the quad along a diagonal). Empty when the quad is anything else: not a
// rectangle, colours that differ, texture edges off whole texels.
std::optional<RectCopy> asRectCopy(const SDL_Vertex* vertices, const int* indices, int textureWide,
                                   int textureHigh);

// An untextured quad in one colour whose corners are whole pixels of an
// upright rectangle: that rectangle. Same `indices` rule as above.
std::optional<SDL_Rect> asUprightFill(const SDL_Vertex* vertices, const int* indices);

}  // namespace ge
