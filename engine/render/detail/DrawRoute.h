#pragma once
// How one draw call reaches the output's pixels, chosen from what the call
// is, the way SDL's blitters are chosen from a copy's flags: the call is
// described once, and the first route of the table whose needs it meets
// takes it. Each optional route can be switched off on its own, so that
// tests can draw a frame with and without it and compare the pixels.

#include <bitset>

namespace ge::detail {

// What a call is, as far as choosing its route goes.
enum DrawFlag : unsigned {
  kSoftware = 1u << 0,    // drawn by SDL's software renderer
  kOwnPixels = 1u << 1,   // the output's pixels are at hand to draw into
  kRectangles = 1u << 2,  // every quad a rectangle in one colour: of whole texels, or a whole-pixel fill
  kOneQuad = 1u << 3,
  kTextured = 1u << 4,
  kReadable = 1u << 5,    // a picture the engine's own drawing reads
  kUpright = 1u << 6,     // neither turned nor mirrored
  kTurned = 1u << 7,      // turned off the quarter turns
  kScaled = 1u << 8,      // other than one texel a pixel
  kTinted = 1u << 9,
  kFaded = 1u << 10,
  kOpaque = 1u << 11,     // an opaque picture at full alpha over an opaque frame
  kInsideClip = 1u << 12, // every rectangle on whole pixels and wholly inside the clip
  kMirrored = 1u << 13,   // a rectangle flipped without a turn
  // Each rectangle one that SDL stretches to its size on its own before
  // copying it at one texel a pixel (mirrored, at one texel a pixel, or
  // reaching past the output's edges), or an upright one inside the clip.
  kStretchedFirst = 1u << 14,
  // Textured triangles that no copy takes and SDL fills one by one (a
  // quarter turn, a shape that is no rectangle), from a picture the engine
  // fills from.
  kFilledBySdl = 1u << 15,
};
using DrawFlags = unsigned;

enum class Route {
  kTriangles,    // to SDL as triangles, batched with the calls of the same texture
  kTurnedHere,   // a turned copy drawn by the engine
  kTurnedBySdl,  // a turned copy through SDL's rotated copy
  kUprightHere,  // upright copies SDL would scale, tint or fade, drawn by the engine
  kFillHere,     // an upright fill blended by the engine
  kPlainHere,    // plain upright copies drawn by the engine, batched as SDL's triangles are
  kStretchedHere,  // mirrored copies and copies cut by the clip or the output's edges, drawn by the engine
  kFilledHere,     // textured triangles filled by the engine as SDL fills them
};
inline constexpr int kRouteCount = 8;

// The routes that may be taken; triangles always may.
class Routes {
 public:
  Routes() { _off.reset(); }
  void enable(Route route, bool on) { _off.set(static_cast<size_t>(route), !on); }
  void enableAll(bool on) {
    for (int r = 1; r < kRouteCount; ++r) enable(static_cast<Route>(r), on);
  }
  bool enabled(Route route) const { return route == Route::kTriangles || !_off.test(static_cast<size_t>(route)); }

 private:
  std::bitset<kRouteCount> _off;
};

// The first enabled route whose needs `flags` meets; triangles when none does.
Route routeFor(DrawFlags flags, const Routes& routes);

}  // namespace ge::detail
