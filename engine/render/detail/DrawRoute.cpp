#include "render/detail/DrawRoute.h"

namespace ge::detail {
namespace {

struct Entry {
  DrawFlags all;      // every one of these
  DrawFlags any;      // at least one of these (none asked when 0)
  DrawFlags without;  // none of these
  Route route;
};

// Turned copies cost SDL's triangle filler several times the engine's
// drawing, and its rotated copy still a third of the triangles. Upright
// copies that SDL scales, tints or fades go through its generic per-pixel
// code, slower than the engine's same sums. Plain ones SDL copies fast, but
// only from a copy of the picture of its own: the engine copies them as
// fast from the one picture there is. Fills the engine blends with SDL's sums.
// Mirrored copies, those the clip or the output's edges cut, and triangles
// SDL fills one by one would need SDL's copy of the picture as well.
constexpr Entry kTable[] = {
    {kSoftware | kOwnPixels | kRectangles | kOneQuad | kTextured | kReadable | kTurned, 0, 0, Route::kTurnedHere},
    {kSoftware | kRectangles | kOneQuad | kTextured | kTurned, 0, 0, Route::kTurnedBySdl},
    {kSoftware | kOwnPixels | kRectangles | kTextured | kReadable | kUpright | kInsideClip, kScaled | kTinted | kFaded, 0,
     Route::kUprightHere},
    {kSoftware | kOwnPixels | kRectangles | kOneQuad | kUpright, 0, kTextured, Route::kFillHere},
    {kSoftware | kOwnPixels | kRectangles | kTextured | kReadable | kUpright | kInsideClip, 0,
     kScaled | kTinted | kFaded, Route::kPlainHere},
    {kSoftware | kOwnPixels | kRectangles | kTextured | kReadable | kStretchedFirst, 0, 0, Route::kStretchedHere},
    {kSoftware | kOwnPixels | kTextured | kFilledBySdl, 0, 0, Route::kFilledHere},
};

bool meets(DrawFlags flags, const Entry& e) {
  return (flags & e.all) == e.all && (e.any == 0 || (flags & e.any) != 0) && (flags & e.without) == 0;
}

}  // namespace

Route routeFor(DrawFlags flags, const Routes& routes) {
  for (const Entry& e : kTable) {
    if (routes.enabled(e.route) && meets(flags, e)) return e.route;
  }
  return Route::kTriangles;
}

}  // namespace ge::detail
