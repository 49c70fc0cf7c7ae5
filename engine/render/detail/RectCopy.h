#pragma once
// Recognises a textured quad that shows one whole-texel rectangle of its
// texture in one colour, however it is turned, scaled or mirrored on screen,
// and gives it in the terms of SDL_RenderCopyEx. SDL's software renderer
// rotates such a copy far faster than it fills the same two triangles.

#include <SDL.h>

#include <cmath>
#include <numbers>
#include <optional>

namespace ge::detail {

// A turn clockwise on screen. Held in radians, the unit it is found and
// drawn in; only SDL's rotated copy is handed degrees.
class Angle {
 public:
  constexpr Angle() = default;
  static constexpr Angle fromRadians(double radians) { return Angle(radians); }
  static constexpr Angle fromDegrees(double degrees) { return Angle(degrees * std::numbers::pi / 180); }
  constexpr double radians() const { return _radians; }
  constexpr double degrees() const { return _radians * 180 / std::numbers::pi; }
  constexpr bool isZero() const { return _radians == 0; }
  // Within a thousandth of a degree of a whole number of quarter turns.
  bool onQuarterTurn() const { return std::fabs(std::remainder(degrees(), 90.0)) < 1e-3; }

 private:
  constexpr explicit Angle(double radians) : _radians(radians) {}
  double _radians = 0;
};

struct RectCopy {
  SDL_Rect source;        // texels
  SDL_FRect destination;  // output pixels, before the turn
  Angle angle;            // about the destination's centre
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  SDL_Color color{255, 255, 255, 255};
  // Not turned and not mirrored: a plain copy.
  bool upright() const { return angle.isZero() && flip == SDL_FLIP_NONE; }
};

// `vertices` (4, output pixels) and `indices` (6: two triangles that split
// the quad along a diagonal). Empty when the quad is anything else: not a
// rectangle, colours that differ, texture edges off whole texels.
std::optional<RectCopy> asRectCopy(const SDL_Vertex* vertices, const int* indices, int textureWide,
                                   int textureHigh);

// An untextured quad in one colour whose corners are whole pixels of an
// upright rectangle: that rectangle. Same `indices` rule as above.
std::optional<SDL_Rect> asUprightFill(const SDL_Vertex* vertices, const int* indices);

}  // namespace ge::detail
