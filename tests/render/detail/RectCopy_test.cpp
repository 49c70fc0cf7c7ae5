// Quads recognised as rectangle copies (with their turn and flip) or as
// whole-pixel fills, and the quads that must stay triangles.

#include "render/detail/RectCopy.h"

#include <gtest/gtest.h>

#include <optional>

#include "render/RenderTestSupport.h"

namespace ge {
namespace {

using namespace rendertest;
using namespace detail;

// The two triangles share the diagonal from corner 1 to corner 2 and between them use all four
// corners, which is what makes them one quad.
constexpr int kQuad[6] = {0, 1, 2, 1, 3, 2};

// Corners bottom-left, bottom-right, top-left, top-right as a sprite sends
// them (y down here: output pixels), showing texels (8,4)-(24,12) of 32x16.
struct Corners {
  SDL_FPoint at[4];
};
std::optional<RectCopy> copyOf(Corners c, const int* indices = kQuad, SDL_Color color = {255, 255, 255, 255}) {
  // In a 32 x 16 texture 0.25 and 0.75 fall on columns 8 and 24 and on rows 4 and 12, all whole
  // texels. The bottom corners take the larger v because texture rows run downwards.
  const SDL_FPoint uv[4] = {{0.25f, 0.75f}, {0.75f, 0.75f}, {0.25f, 0.25f}, {0.75f, 0.25f}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{c.at[i], color, uv[i]};
  return asRectCopy(v, indices, 32, 16);
}

TEST(RectCopyTest, RectanglesOfTheTextureBecomeCopiesWithTheirTurnAndFlip) {
  struct Case {
    const char* what;
    Corners corners;
    double angle;
    // A mirror from top to bottom is expected as a half turn with a left to right mirror, which
    // shows the same picture, so SDL_FLIP_VERTICAL is not among the expected values.
    SDL_RendererFlip flip;
  };
  // 16 x 8 pixels centred on (100, 50); "bottom" corners have the larger y.
  const Case cases[] = {
      {"upright", {{{92, 54}, {108, 54}, {92, 46}, {108, 46}}}, 0, SDL_FLIP_NONE},
      {"quarter turn clockwise", {{{96, 42}, {96, 58}, {104, 42}, {104, 58}}}, 90, SDL_FLIP_NONE},
      {"half turn", {{{108, 46}, {92, 46}, {108, 54}, {92, 54}}}, 180, SDL_FLIP_NONE},
      {"mirrored left to right", {{{108, 54}, {92, 54}, {108, 46}, {92, 46}}}, 0, SDL_FLIP_HORIZONTAL},
      {"mirrored top to bottom", {{{92, 46}, {108, 46}, {92, 54}, {108, 54}}}, 180, SDL_FLIP_HORIZONTAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<RectCopy> copy = copyOf(c.corners);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->source.x, 8);
    EXPECT_EQ(copy->source.y, 4);
    EXPECT_EQ(copy->source.w, 16);
    EXPECT_EQ(copy->source.h, 8);
    // The remainder folds the difference into -180 to 180, so angles a whole turn apart count as
    // equal: -180 against 180 gives 0.
    EXPECT_NEAR(std::remainder(copy->angle.degrees() - c.angle, 360.0), 0, 1e-3);
    EXPECT_EQ(copy->flip, c.flip);
    // The destination is the rectangle before its turn, so it is the same in every case. The
    // quarter turn's corners span 96 to 104 by 42 to 58, yet 16 x 8 about (100, 50) is still
    // expected.
    EXPECT_NEAR(copy->destination.x, 92, 1e-3);
    EXPECT_NEAR(copy->destination.y, 46, 1e-3);
    EXPECT_NEAR(copy->destination.w, 16, 1e-3);
    EXPECT_NEAR(copy->destination.h, 8, 1e-3);
  }
}

TEST(RectCopyTest, WhatACopyCannotShowStaysTriangles) {
  const Corners upright{{{92, 54}, {108, 54}, {92, 46}, {108, 46}}};
  // Opposite sides stay parallel here, but the top is moved 3 pixels along, so the corners are no
  // longer right angles.
  const Corners sheared{{{92, 54}, {108, 54}, {95, 46}, {111, 46}}};
  const Corners notParallel{{{92, 54}, {108, 54}, {92, 46}, {110, 46}}};
  // These triangles meet along the bottom edge instead of a diagonal, so they overlap. The next
  // list has a triangle with no area, and the last one leaves out corner 3.
  const int alongAnEdge[6] = {0, 1, 2, 0, 1, 3};
  const int repeated[6] = {0, 1, 2, 1, 2, 2};
  const int sameTriangleTwice[6] = {0, 1, 2, 2, 1, 0};
  EXPECT_FALSE(copyOf(sheared));
  EXPECT_FALSE(copyOf(notParallel));
  EXPECT_FALSE(copyOf(upright, alongAnEdge));
  EXPECT_FALSE(copyOf(upright, repeated));
  EXPECT_FALSE(copyOf(upright, sameTriangleTwice));

  SDL_Vertex mixed[4];
  SDL_Vertex offTexel[4];
  const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    mixed[i] = SDL_Vertex{upright.at[i], {255, 255, 255, static_cast<Uint8>(i == 3 ? 128 : 255)}, uv[i]};
    // Column 0.55 * 32 is 17.6, which is no whole texel; the corners and colours stay acceptable,
    // so only the texture edge can cause the refusal.
    offTexel[i] = SDL_Vertex{upright.at[i], {255, 255, 255, 255}, {uv[i].x * 0.55f, uv[i].y}};
  }
  EXPECT_FALSE(asRectCopy(mixed, kQuad, 32, 16)) << "vertex colours that differ";
  EXPECT_FALSE(asRectCopy(offTexel, kQuad, 32, 16)) << "an edge between texels";
}

TEST(RectCopyTest, UprightWholePixelFillsAreRecognised) {
  auto fill = [](Corners c, SDL_Color color = {10, 20, 30, 128}, SDL_Color last = {10, 20, 30, 128}) {
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{c.at[i], i == 3 ? last : color, {0, 0}};
    return asUprightFill(v, kQuad);
  };
  const std::optional<SDL_Rect> upright = fill({{{92, 54}, {108, 54}, {92, 46}, {108, 46}}});
  ASSERT_TRUE(upright.has_value());
  EXPECT_EQ(upright->x, 92);
  EXPECT_EQ(upright->y, 46);
  EXPECT_EQ(upright->w, 16);
  EXPECT_EQ(upright->h, 8);
  EXPECT_FALSE(fill({{{92, 54}, {108, 54}, {92, 46}, {108.5f, 46}}})) << "a corner between pixels";
  // All four corners are whole pixels here, so the refusal has to come from the edges being
  // slanted.
  EXPECT_FALSE(fill({{{100, 42}, {108, 50}, {92, 50}, {100, 58}}})) << "turned";
  EXPECT_FALSE(fill({{{92, 54}, {108, 54}, {92, 46}, {108, 46}}}, {10, 20, 30, 128}, {10, 20, 30, 127}))
      << "colours that differ";
}

}  // namespace
}  // namespace ge
