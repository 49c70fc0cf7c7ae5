// Turned rectangles copied with SDL's rotated copy must look as they do
// filled as triangles, and what cannot be seen is not sent at all.

#include "render/RectCopy.h"

#include <gtest/gtest.h>

#include <optional>

#include "render/RenderTestSupport.h"
#include "widgets/LayerColor.h"
#include "widgets/Sprite.h"

namespace ge {
namespace {

using namespace rendertest;

constexpr int kQuad[6] = {0, 1, 2, 1, 3, 2};

// Corners bottom-left, bottom-right, top-left, top-right as a sprite sends
// them (y down here: output pixels), showing texels (8,4)-(24,12) of 32x16.
struct Corners {
  SDL_FPoint at[4];
};
std::optional<RectCopy> copyOf(Corners c, const int* indices = kQuad, SDL_Color color = {255, 255, 255, 255}) {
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
    EXPECT_NEAR(std::remainder(copy->angle - c.angle, 360.0), 0, 1e-3);
    EXPECT_EQ(copy->flip, c.flip);
    EXPECT_NEAR(copy->destination.x, 92, 1e-3);
    EXPECT_NEAR(copy->destination.y, 46, 1e-3);
    EXPECT_NEAR(copy->destination.w, 16, 1e-3);
    EXPECT_NEAR(copy->destination.h, 8, 1e-3);
  }
}

TEST(RectCopyTest, WhatACopyCannotShowStaysTriangles) {
  const Corners upright{{{92, 54}, {108, 54}, {92, 46}, {108, 46}}};
  const Corners sheared{{{92, 54}, {108, 54}, {95, 46}, {111, 46}}};
  const Corners notParallel{{{92, 54}, {108, 54}, {92, 46}, {110, 46}}};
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
    offTexel[i] = SDL_Vertex{upright.at[i], {255, 255, 255, 255}, {uv[i].x * 0.55f, uv[i].y}};
  }
  EXPECT_FALSE(asRectCopy(mixed, kQuad, 32, 16)) << "vertex colours that differ";
  EXPECT_FALSE(asRectCopy(offTexel, kQuad, 32, 16)) << "an edge between texels";
}

// A picture whose four quarters differ, the bottom-right one see-through,
// so a wrong turn, flip, tint or blend shows; drawn at one texel a pixel.
Texture2D* quartersTexture() {
  return Texture2D::createWithImage(makeImage(120, 72,
                                              [](int x, int y) {
                                                if (y < 36) return x < 60 ? kRed : kGreen;
                                                return x < 60 ? kBlue : Color4B(255, 255, 255, 140);
                                              }),
                                    "quarters");
}

// Pixels of `a` whose colour `b` has nowhere within two pixels. The two ways
// round a turned edge, and where it meets a clip, each their own way (the
// triangle filler also samples up to a texel off along a texel edge), so
// edges may move by a pixel or two; a wrong turn, flip, tint, opacity or
// clip moves whole quarters or changes their colour.
int pixelsWithoutAMatchNearby(const Image& a, const Image& b) {
  constexpr int kReach = 2;
  auto at = [](const Image& image, int x, int y) {
    const SDL_Surface* s = image.getSurface();
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
  };
  const int w = a.getSurface()->w, h = a.getSurface()->h;
  int unmatched = 0;
  // The output's own border rows and columns have neighbours on one side only.
  for (int y = kReach; y < h - kReach; ++y) {
    for (int x = kReach; x < w - kReach; ++x) {
      const Color4B want = at(a, x, y);
      bool found = false;
      for (int dy = -kReach; dy <= kReach && !found; ++dy) {
        for (int dx = -kReach; dx <= kReach && !found; ++dx) {
          found = near(at(b, x + dx, y + dy), want);
        }
      }
      unmatched += found ? 0 : 1;
    }
  }
  return unmatched;
}

int pixelsUnlike(const Image& image, Color4B background) {
  int count = 0;
  const SDL_Surface* s = image.getSurface();
  for (int y = 0; y < s->h; ++y) {
    for (int x = 0; x < s->w; ++x) {
      const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      count += Color4B(p[0], p[1], p[2], p[3]) == background ? 0 : 1;
    }
  }
  return count;
}

TEST(TurnedCopyTest, ACopiedSpriteLooksAsItDoesFilledAsTriangles) {
  struct Case {
    const char* what;
    float rotation;
    bool flipX, flipY;
    Color3B tint;
    uint8_t opacity;
    Vec2 position;
    bool clipped;  // to a band across the sprite's middle
    bool copied;   // sent as a turned copy
  };
  const Color3B white{255, 255, 255};
  const Case cases[] = {
      {"upright", 0, false, false, white, 255, {300, 300}, false, false},
      {"turned", 30, false, false, white, 255, {300, 300}, false, true},
      {"quarter turn: triangles land exactly", 90, false, false, white, 255, {300, 300}, false, false},
      {"turned and mirrored", 200, true, false, white, 255, {300, 300}, false, true},
      {"turned and upside down", 45, false, true, white, 255, {300, 300}, false, true},
      {"turned, tinted and half see-through", 30, false, false, {255, 128, 0}, 128, {300, 300}, false, true},
      {"turned and clipped", 60, false, false, white, 255, {300, 300}, true, true},
      {"turned and partly off the screen", 30, false, false, white, 255, {10, 715}, false, true},
  };
  const Color4B background{40, 40, 40, 255};
  RefPtr<Texture2D> texture = quartersTexture();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto draw = [&](bool copies) {
      Canvas canvas;
      canvas.renderer->setFastPaths(copies);
      RefPtr<Sprite> sprite = Sprite::createWithTexture(texture.get());
      sprite->setPosition(c.position);
      sprite->setScale(1);
      sprite->setRotation(c.rotation);
      sprite->setFlippedX(c.flipX);
      sprite->setFlippedY(c.flipY);
      sprite->setColor(c.tint);
      sprite->setOpacity(c.opacity);
      canvas.renderer->beginFrame(background);
      if (c.clipped) canvas.renderer->pushClip(Rect(200, 290, 200, 20));
      sprite->visit(*canvas.renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
      if (c.clipped) canvas.renderer->popClip();
      canvas.renderer->endFrame();
      EXPECT_EQ(canvas.renderer->getTurnedCopyCount(), copies && c.copied ? 1 : 0);
      return canvas.renderer->readFrame();
    };
    const Image copied = draw(true);
    const Image filled = draw(false);
    ASSERT_FALSE(copied.isNull());
    ASSERT_FALSE(filled.isNull());
    EXPECT_GT(pixelsUnlike(filled, background), 1000);
    EXPECT_EQ(pixelsWithoutAMatchNearby(copied, filled), 0);
    EXPECT_EQ(pixelsWithoutAMatchNearby(filled, copied), 0);
  }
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
  EXPECT_FALSE(fill({{{100, 42}, {108, 50}, {92, 50}, {100, 58}}})) << "turned";
  EXPECT_FALSE(fill({{{92, 54}, {108, 54}, {92, 46}, {108, 46}}}, {10, 20, 30, 128}, {10, 20, 30, 127}))
      << "colours that differ";
}

// Every value a channel below can hold, under fills of several strengths:
// the backend's own blend must leave exactly the pixels SDL's would.
TEST(BlendFillTest, SeeThroughFillsLeaveTheSamePixelsAsSdlsOwn) {
  const Color4B fills[] = {{255, 255, 255, 1}, {0, 0, 0, 128}, {200, 100, 50, 77}, {13, 250, 128, 254},
                           {90, 180, 30, 255}};
  for (const Color4B& colour : fills) {
    SCOPED_TRACE(::testing::Message() << "fill " << colour);
    auto draw = [&](bool fastPaths) {
      Canvas canvas;
      canvas.renderer->setFastPaths(fastPaths);
      canvas.renderer->beginFrame(kBlack);
      canvas.renderer->readPixel(0, 0);  // the clear is done
      SDL_Surface* surface = canvas.renderer->getSurface();
      for (int y = 0; y < 256; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < 256; ++x) {
          row[x] = SDL_MapRGBA(surface->format, x, 255 - x, (x + y) & 0xff, y);
        }
      }
      RefPtr<LayerColor> layer = LayerColor::create(colour, 300, 300);
      layer->setPosition(0, 720 - 300);
      layer->visit(*canvas.renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
      canvas.renderer->endFrame();
      std::vector<Uint32> pixels;
      for (int y = 0; y < 300; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        pixels.insert(pixels.end(), row, row + 300);
      }
      return std::make_pair(pixels, canvas.renderer->getBatchCount());
    };
    const auto [ours, oursBatches] = draw(true);
    const auto [sdls, sdlBatches] = draw(false);
    int differing = 0;
    for (size_t i = 0; i < ours.size(); ++i) differing += ours[i] != sdls[i] ? 1 : 0;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(oursBatches, 1);
  }
}

// The range's full-screen touch catcher is a colour layer of opacity 0, and
// sprites fly off the screen: neither reaches SDL.
TEST(UnseenDrawingTest, TransparentAndOffScreenDrawingIsNotSent) {
  Canvas canvas;
  RefPtr<Node> root = Node::create();
  LayerColor* catcher = LayerColor::create(Color4B(255, 255, 255, 0));
  root->addChild(catcher);
  Sprite* gone = Sprite::createWithTexture(solidTexture(8, 8, kRed));
  gone->setPosition(1400, 300);
  root->addChild(gone);
  canvas.draw(root.get());
  EXPECT_EQ(canvas.renderer->getBatchCount(), 0);
  EXPECT_EQ(canvas.at({640, 360}), kBlack);

  gone->setPosition(1283, 300);  // half an edge still on the screen
  canvas.draw(root.get());
  EXPECT_EQ(canvas.renderer->getBatchCount(), 1);
  EXPECT_EQ(canvas.at({1279.5f, 300}), kRed);
}

}  // namespace
}  // namespace ge
