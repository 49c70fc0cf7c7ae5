// The SDL backend's own decisions: which route each call takes, and that
// every route the engine draws itself leaves the pixels SDL would (turned
// copies as the triangles do, give or take an edge pixel), batching, what is
// never sent, and the textures it keeps.

#include "render/SdlRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "core/AutoreleasePool.h"
#include "render/RenderTestSupport.h"
#include "render/detail/DrawRoute.h"
#include "widgets/LayerColor.h"
#include "widgets/Scale9Sprite.h"
#include "widgets/Sprite.h"

namespace ge {
namespace {

// SDL's own blitter for an untinted see-through picture rounds differently
// off x86-64 (other code, other sums); the engine keeps the x86-64 sums, so
// elsewhere each blend may leave a channel up to 2 away from SDL's.
#if defined(__x86_64__)
constexpr int kSlackPerBlend = 0;
#else
constexpr int kSlackPerBlend = 2;
#endif

bool sameWithinSlack(Uint32 a, Uint32 b, int blends = 1) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int apart = std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
    if (apart > kSlackPerBlend * blends) return false;
  }
  return true;
}

Uint32 pixelOf(const SDL_Surface* s, int x, int y) {
  Uint32 p = 0;
  std::memcpy(&p, static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
  return p;
}

// Rows of two frames of one size that differ by more than `blends` blends' slack.
int rowsDifferingBeyondSlack(const SDL_Surface* a, const SDL_Surface* b, int blends) {
  int rows = 0;
  for (int y = 0; y < a->h; ++y) {
    bool same = true;
    for (int x = 0; x < a->w && same; ++x) same = sameWithinSlack(pixelOf(a, x, y), pixelOf(b, x, y), blends);
    rows += same ? 0 : 1;
  }
  return rows;
}

// Pixels of two frames of one size that differ by more than one blend's slack.
int pixelsDifferingBeyondSlack(const SDL_Surface* a, const SDL_Surface* b) {
  int pixels = 0;
  for (int y = 0; y < a->h; ++y) {
    for (int x = 0; x < a->w; ++x) pixels += sameWithinSlack(pixelOf(a, x, y), pixelOf(b, x, y)) ? 0 : 1;
  }
  return pixels;
}

using namespace rendertest;
using namespace detail;

// The table's choices, and each optional route off on its own.
TEST(RouteTest, EachCallTakesTheFirstRouteItMeetsAndOnlyRoutesSwitchedOn) {
  const DrawFlags sprite = kSoftware | kOwnPixels | kRectangles | kOneQuad | kTextured | kReadable;
  struct Case {
    const char* what;
    DrawFlags flags;
    std::optional<Route> off;
    Route route;
  };
  const Case cases[] = {
      {"turned, into the output", sprite | kTurned, {}, Route::kTurnedHere},
      {"turned, the engine's copy off", sprite | kTurned, Route::kTurnedHere, Route::kTurnedBySdl},
      {"turned, both copies off", sprite | kTurned, Route::kTurnedBySdl, Route::kTriangles},
      {"turned, no output pixels", (sprite & ~kOwnPixels) | kTurned, {}, Route::kTurnedBySdl},
      {"turned, a picture the engine cannot read", (sprite & ~kReadable) | kTurned, {}, Route::kTurnedBySdl},
      {"turned, several quads", (sprite & ~kOneQuad) | kTurned, {}, Route::kTriangles},
      {"turned, accelerated", (sprite & ~kSoftware) | kTurned, {}, Route::kTriangles},
      {"upright, scaled", sprite | kUpright | kScaled | kInsideClip, {}, Route::kUprightHere},
      {"upright, tinted, nine slices", (sprite & ~kOneQuad) | kUpright | kTinted | kInsideClip, {}, Route::kUprightHere},
      {"upright, faded, opaque", sprite | kUpright | kFaded | kOpaque | kInsideClip, {}, Route::kUprightHere},
      {"upright, scaled, the engine's copy off", sprite | kUpright | kScaled | kInsideClip, Route::kUprightHere,
       Route::kTriangles},
      {"upright, plain", sprite | kUpright | kInsideClip, {}, Route::kPlainHere},
      {"upright, plain, nine slices, opaque", (sprite & ~kOneQuad) | kUpright | kOpaque | kInsideClip, {},
       Route::kPlainHere},
      {"upright, plain, the engine's copy off", sprite | kUpright | kInsideClip, Route::kPlainHere, Route::kTriangles},
      {"upright, plain, cut by the clip", sprite | kUpright, {}, Route::kTriangles},
      {"upright, plain, no output pixels", (sprite & ~kOwnPixels) | kUpright | kInsideClip, {}, Route::kTriangles},
      {"upright, scaled, cut by the clip", sprite | kUpright | kScaled, {}, Route::kTriangles},
      {"a fill", kSoftware | kOwnPixels | kRectangles | kOneQuad | kUpright, {}, Route::kFillHere},
      {"a fill, the engine's off", kSoftware | kOwnPixels | kRectangles | kOneQuad | kUpright, Route::kFillHere,
       Route::kTriangles},
      {"a fill, no output pixels", kSoftware | kRectangles | kOneQuad | kUpright, {}, Route::kTriangles},
      {"no rectangle", kSoftware | kOwnPixels | kOneQuad | kTextured | kReadable, {}, Route::kTriangles},
      {"mirrored", sprite | kMirrored | kStretchedFirst, {}, Route::kStretchedHere},
      {"mirrored, the engine's copy off", sprite | kMirrored | kStretchedFirst, Route::kStretchedHere,
       Route::kTriangles},
      {"mirrored, no output pixels", (sprite & ~kOwnPixels) | kMirrored | kStretchedFirst, {}, Route::kTriangles},
      {"upright, plain, cut as SDL stretches it", sprite | kUpright | kStretchedFirst, {}, Route::kStretchedHere},
      {"upright, scaled, cut as SDL stretches it", sprite | kUpright | kScaled | kStretchedFirst, {},
       Route::kStretchedHere},
      {"triangles SDL fills", kSoftware | kOwnPixels | kTextured | kFilledBySdl, {}, Route::kFilledHere},
      {"triangles SDL fills, the engine's off", kSoftware | kOwnPixels | kTextured | kFilledBySdl, Route::kFilledHere,
       Route::kTriangles},
      {"triangles SDL fills, no output pixels", kSoftware | kTextured | kFilledBySdl, {}, Route::kTriangles},
  };
  for (const Case& c : cases) {
    Routes routes;
    if (c.off) routes.enable(*c.off, false);
    if (c.off == Route::kTurnedBySdl) routes.enable(Route::kTurnedHere, false);
    EXPECT_EQ(routeFor(c.flags, routes), c.route) << c.what;
    routes.enableAll(false);
    EXPECT_EQ(routeFor(c.flags, routes), Route::kTriangles) << c.what << ", every route off";
  }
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
    // Every route, then SDL's rotated copy in place of the engine's, then triangles only.
    auto draw = [&](bool copies, bool here = true) {
      Canvas canvas;
      canvas.renderer->setFastPaths(copies);
      canvas.renderer->setRouteEnabled(Route::kTurnedHere, copies && here);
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
    const Image copiedBySdl = draw(true, false);
    const Image filled = draw(false);
    ASSERT_FALSE(copied.isNull());
    ASSERT_FALSE(copiedBySdl.isNull());
    ASSERT_FALSE(filled.isNull());
    EXPECT_GT(pixelsUnlike(filled, background), 1000);
    for (const Image* other : {&copied, &copiedBySdl}) {
      EXPECT_EQ(pixelsWithoutAMatchNearby(*other, filled), 0);
      EXPECT_EQ(pixelsWithoutAMatchNearby(filled, *other), 0);
    }
  }
}


// Upright pictures that SDL would scale, tint or fade through its generic
// code are drawn by the engine: texel for texel and sum for sum the same
// frame as SDL's own copy, wherever they stand.
TEST(UprightCopyTest, ScaledTintedAndFadedPicturesLeaveTheSamePixelsAsSdlsOwnCopy) {
  enum class Kind { kSprite, kBetweenTexels, kNineSlice };
  struct Case {
    const char* what;
    Kind kind;
    float scale;
    Color3B tint;
    uint8_t opacity;
    Vec2 position;
    bool clipped;
    int drawnHere;  // rectangles
    bool opaque = false;  // an opaque picture over an opaque frame, copied without blending
    bool solid = false;   // runs of wholly opaque and wholly clear texels, as a sprite's inside and surround
  };
  const Color3B white{255, 255, 255};
  const Case cases[] = {
      {"enlarged", Kind::kSprite, 2.6f, white, 255, {400, 300}, false, 1},
      {"shrunk", Kind::kSprite, 0.8f, white, 255, {400, 300}, false, 1},
      {"tinted at one texel a pixel", Kind::kSprite, 1, {255, 196, 64}, 255, {400, 300}, false, 1},
      {"faded and shrunk", Kind::kSprite, 0.7f, white, 90, {400, 300}, false, 1},
      {"tinted, faded and enlarged", Kind::kSprite, 3.1f, {10, 200, 90}, 28, {640, 360}, false, 1},
      {"twice the size, as on a screen of twice the density", Kind::kSprite, 2, white, 255, {400, 300}, false, 1},
      {"twice the size, opaque and clear runs", Kind::kSprite, 2, white, 255, {400, 300}, false, 1, false, true},
      {"tinted, twice the size, opaque and clear runs", Kind::kSprite, 2, {255, 196, 64}, 255, {400, 300}, false, 1,
       false, true},
      {"three times the size, faded", Kind::kSprite, 3, white, 160, {640, 360}, false, 1},
      {"nine slices twice the size", Kind::kNineSlice, 2, white, 255, {400, 300}, false, 9},
      {"a rectangle of the sheet between texels", Kind::kBetweenTexels, 1.7f, white, 255, {400, 300}, false, 1},
      {"nine slices shrunk, as the menu's cards", Kind::kNineSlice, 0.8f, white, 255, {400, 300}, false, 9},
      {"opaque and enlarged", Kind::kSprite, 2.6f, white, 255, {400, 300}, false, 1, true},
      {"opaque, enlarged a little", Kind::kSprite, 1.25f, white, 255, {400, 300}, false, 1, true},
      {"opaque and shrunk", Kind::kSprite, 0.8f, white, 255, {400, 300}, false, 1, true},
      {"partly off the screen: SDL's", Kind::kSprite, 2, white, 255, {10, 700}, false, 0},
      {"cut by a clip: SDL's", Kind::kSprite, 2, white, 255, {300, 300}, true, 0},
      {"plain at one texel a pixel: SDL's", Kind::kSprite, 1, white, 255, {400, 300}, false, 0},
  };
  // Texels of every alpha, so each blend sum shows; the middle of a sheet.
  auto sheetOf = [](const Case& c) {
    return Texture2D::createWithImage(
        makeImage(160, 100,
                  [&](int x, int y) {
                    const int band = (x / 24 + y / 20) % 3;  // 24 texels of each, then some of every alpha
                    const int solid = band == 0 ? 255 : band == 1 ? 0 : (x * 3 + y * 11) & 0xff;
                    const auto alpha = static_cast<uint8_t>(c.opaque ? 255 : c.solid ? solid : (x * 3 + y * 11) & 0xff);
                    return Color4B(static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 13),
                                   static_cast<uint8_t>((x + y) * 5), alpha);
                  }),
        "sheet");
  };
  const Color4B background{90, 60, 30, 255};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RefPtr<Texture2D> sheet = sheetOf(c);
    auto draw = [&](bool fastPaths) {
      Canvas canvas;
      canvas.renderer->setFastPaths(fastPaths);
      RefPtr<Node> sprite;
      if (c.kind == Kind::kNineSlice) {
        // Cut at a third of the frame's height, between texels, as a button's
        // background is: nine rectangles in one call.
        Scale9Sprite* nine = Scale9Sprite::createWithSpriteFrame(
            SpriteFrame::create(sheet.get(), Rect(20, 10, 97, 61), false, Vec2::ZERO, Size(97, 61)));
        nine->setContentSize(Size(97, 61));
        sprite = nine;
      } else {
        const Rect texels = c.kind == Kind::kBetweenTexels ? Rect(20.3f, 10.6f, 97.2f, 60.9f) : Rect(20, 10, 97, 61);
        sprite = Sprite::createWithTexture(sheet.get(), texels);
      }
      sprite->setPosition(c.position);
      sprite->setScale(c.scale);
      sprite->setColor(c.tint);
      sprite->setOpacity(c.opacity);
      canvas.renderer->beginFrame(background);
      if (c.clipped) canvas.renderer->pushClip(Rect(250, 280, 100, 30));
      sprite->visit(*canvas.renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
      if (c.clipped) canvas.renderer->popClip();
      canvas.renderer->endFrame();
      EXPECT_EQ(canvas.renderer->getUprightCopyCount(), fastPaths ? c.drawnHere : 0);
      return canvas.renderer->readFrame();
    };
    const Image ours = draw(true), sdls = draw(false);
    ASSERT_FALSE(ours.isNull());
    ASSERT_FALSE(sdls.isNull());
    EXPECT_EQ(pixelsDifferingBeyondSlack(ours.getSurface(), sdls.getSurface()), 0);
    EXPECT_GT(pixelsUnlike(sdls, background), 100);
  }
}

// Mirrored pictures, and pictures the clip or the output's edges cut, are
// drawn by the engine from the one picture too: SDL keeps no copy of its
// own, and the frame is SDL's texel for texel and sum for sum. An upright
// picture that SDL scales straight into the output across the clip stays
// SDL's.
TEST(StretchedCopyTest, MirroredAndCutPicturesLeaveSdlsPixelsFromTheOnePicture) {
  enum class Kind { kSprite, kBetweenTexels, kNineSlice };
  struct Case {
    const char* what;
    Kind kind;
    float scale;
    bool flipX, flipY;
    Color3B tint;
    uint8_t opacity;
    Vec2 position;
    bool clipped;
    bool opaque;  // an opaque picture over an opaque frame
    int drawnHere;  // rectangles
  };
  const Color3B white{255, 255, 255};
  const Case cases[] = {
      {"mirrored", Kind::kSprite, 1, true, false, white, 255, {400, 300}, false, false, 1},
      {"upside down", Kind::kSprite, 1, false, true, white, 255, {400, 300}, false, false, 1},
      {"mirrored and upside down, enlarged", Kind::kSprite, 2.3f, true, true, white, 255, {400, 300}, false, false, 1},
      {"mirrored, tinted, faded and shrunk", Kind::kSprite, 0.7f, true, false, {200, 90, 40}, 100, {400, 300}, false,
       false, 1},
      {"mirrored between texels", Kind::kBetweenTexels, 1.6f, true, false, white, 255, {400, 300}, false, false, 1},
      {"mirrored, partly off the screen", Kind::kSprite, 1.5f, false, true, white, 255, {20, 710}, false, false, 1},
      {"mirrored and clipped", Kind::kSprite, 1.8f, true, false, white, 255, {300, 300}, true, false, 1},
      {"mirrored, opaque", Kind::kSprite, 1.4f, true, false, white, 255, {400, 300}, false, true, 1},
      {"mirrored, opaque and tinted", Kind::kSprite, 1, false, true, {30, 140, 250}, 255, {400, 300}, false, true, 1},
      {"one texel a pixel, cut by a clip", Kind::kSprite, 1, false, false, white, 255, {300, 300}, true, false, 1},
      {"one texel a pixel, tinted, off the left edge", Kind::kSprite, 1, false, false, {255, 60, 90}, 170, {5, 300},
       false, false, 1},
      {"one texel a pixel, opaque, off the bottom edge", Kind::kSprite, 1, false, false, white, 255, {640, 10}, false,
       true, 1},
      {"enlarged, off the top edge", Kind::kSprite, 2.2f, false, false, white, 255, {640, 700}, false, false, 1},
      {"shrunk, tinted and faded, off the right edge", Kind::kSprite, 0.9f, false, false, {20, 220, 120}, 60,
       {1270, 300}, false, false, 1},
      {"enlarged, opaque, off a corner", Kind::kSprite, 3, false, false, white, 255, {1275, 5}, false, true, 1},
      {"enlarged, off the edge and clipped", Kind::kSprite, 7, false, false, white, 255, {300, 300}, true, false, 1},
      {"nine slices, the left column off the screen", Kind::kNineSlice, 1.3f, false, false, white, 255, {15, 300},
       false, false, 3},
      {"enlarged, cut by a clip only: SDL's", Kind::kSprite, 2, false, false, white, 255, {300, 300}, true, false, 0},
  };
  // Texels of every alpha, so each blend sum shows; the middle of a sheet.
  auto sheetOf = [](bool opaque) {
    return Texture2D::createWithImage(
        makeImage(160, 100,
                  [&](int x, int y) {
                    const auto alpha = static_cast<uint8_t>(opaque ? 255 : (x * 3 + y * 11) & 0xff);
                    return Color4B(static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 13),
                                   static_cast<uint8_t>((x + y) * 5), alpha);
                  }),
        "sheet");
  };
  const Color4B background{90, 60, 30, 255};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RefPtr<Texture2D> sheet = sheetOf(c.opaque);
    auto draw = [&](bool fastPaths) {
      Canvas canvas;
      canvas.renderer->setFastPaths(fastPaths);
      RefPtr<Node> sprite;
      if (c.kind == Kind::kNineSlice) {
        Scale9Sprite* nine = Scale9Sprite::createWithSpriteFrame(
            SpriteFrame::create(sheet.get(), Rect(20, 10, 97, 61), false, Vec2::ZERO, Size(97, 61)));
        nine->setContentSize(Size(97, 61));
        sprite = nine;
      } else {
        const Rect texels = c.kind == Kind::kBetweenTexels ? Rect(20.3f, 10.6f, 97.2f, 60.9f) : Rect(20, 10, 97, 61);
        Sprite* plain = Sprite::createWithTexture(sheet.get(), texels);
        plain->setFlippedX(c.flipX);
        plain->setFlippedY(c.flipY);
        sprite = plain;
      }
      sprite->setPosition(c.position);
      sprite->setScale(c.scale);
      sprite->setColor(c.tint);
      sprite->setOpacity(c.opacity);
      canvas.renderer->beginFrame(background);
      if (c.clipped) canvas.renderer->pushClip(Rect(250, 280, 100, 30));
      sprite->visit(*canvas.renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
      if (c.clipped) canvas.renderer->popClip();
      canvas.renderer->endFrame();
      EXPECT_EQ(canvas.renderer->getStretchedCopyCount(), fastPaths ? c.drawnHere : 0);
      if (fastPaths && c.drawnHere > 0) {
        EXPECT_EQ(canvas.renderer->getTextureCount(), 0u);
      }
      return canvas.renderer->readFrame();
    };
    const Image ours = draw(true), sdls = draw(false);
    ASSERT_FALSE(ours.isNull());
    ASSERT_FALSE(sdls.isNull());
    EXPECT_EQ(pixelsDifferingBeyondSlack(ours.getSurface(), sdls.getSurface()), 0);
    EXPECT_GT(pixelsUnlike(sdls, background), 100);
  }
}

// Textured triangles no copy takes (a quarter turn, a half turn SDL does
// not pair, a shape that is no rectangle, colours that differ from corner
// to corner) are filled by the engine as SDL fills them: the same frame,
// pixel for pixel, and SDL keeps no copy of the picture.
TEST(FilledTrianglesTest, TrianglesSdlWouldFillLeaveItsPixelsFromTheOnePicture) {
  enum class Kind { kSprite, kFan };
  struct Case {
    const char* what;
    Kind kind;
    float rotation;
    float scale;
    Color3B tint;
    uint8_t opacity;
    Vec2 position;
    bool clipped;
    bool opaque;  // an opaque picture over an opaque frame
    bool filled = true;  // false: SDL takes it as a mirrored copy
  };
  const Color3B white{255, 255, 255};
  const Case cases[] = {
      {"a quarter turn", Kind::kSprite, 90, 1, white, 255, {400, 300}, false, false},
      {"three quarters, enlarged", Kind::kSprite, 270, 2.4f, white, 255, {400, 300}, false, false},
      {"a quarter turn, tinted, faded and shrunk", Kind::kSprite, 90, 0.6f, {230, 100, 20}, 120, {400, 300}, false,
       false},
      {"a quarter turn, opaque and tinted", Kind::kSprite, 90, 1.3f, {90, 255, 180}, 255, {400, 300}, false, true},
      {"a quarter turn, clipped", Kind::kSprite, 90, 2, white, 255, {300, 300}, true, false},
      {"a quarter turn, partly off the screen", Kind::kSprite, 270, 1.5f, white, 255, {1275, 715}, false, false},
      {"a half turn, which SDL copies mirrored both ways", Kind::kSprite, 180, 1.2f, white, 255, {400, 300}, false,
       false, false},
      {"a fan of corners in other colours", Kind::kFan, 0, 1, white, 255, {400, 300}, false, false},
      {"a fan, clipped and faded", Kind::kFan, 0, 1, white, 90, {300, 300}, true, false},
  };
  auto sheetOf = [](bool opaque) {
    return Texture2D::createWithImage(
        makeImage(160, 100,
                  [&](int x, int y) {
                    const auto alpha = static_cast<uint8_t>(opaque ? 255 : (x * 3 + y * 11) & 0xff);
                    return Color4B(static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 13),
                                   static_cast<uint8_t>((x + y) * 5), alpha);
                  }),
        "sheet");
  };
  // Five corners around a centre, each its own colour; texels of the sheet's middle.
  auto drawFan = [](Renderer& renderer, Texture2D* sheet, Vec2 centre, uint8_t opacity) {
    std::vector<Vertex> corners{{centre, Color4B(255, 255, 255, opacity), {0.5f, 0.5f}}};
    const Color4B colours[] = {{255, 40, 40, 255}, {40, 255, 40, 200}, {40, 40, 255, 255}, {255, 255, 0, 128},
                               {0, 255, 255, 255}};
    for (int i = 0; i < 5; ++i) {
      const float turn = 2 * 3.14159265f * static_cast<float>(i) / 5;
      const Color4B c = colours[i];
      corners.push_back(Vertex{centre + Vec2(std::cos(turn), std::sin(turn)) * 70.3f,
                               Color4B(c.r, c.g, c.b, static_cast<uint8_t>(c.a * opacity / 255)),
                               {0.5f + 0.3f * std::cos(turn), 0.5f + 0.4f * std::sin(turn)}});
    }
    std::vector<int> indices;
    for (int i = 1; i <= 5; ++i) indices.insert(indices.end(), {0, i, i % 5 + 1});
    renderer.drawTriangles(sheet, corners.data(), static_cast<int>(corners.size()), indices.data(),
                           static_cast<int>(indices.size()));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RefPtr<Texture2D> sheet = sheetOf(c.opaque);
    const Color4B background{90, 60, 30, 255};
    auto draw = [&](bool fastPaths) {
      Canvas canvas;
      canvas.renderer->setFastPaths(fastPaths);
      canvas.renderer->beginFrame(background);
      if (c.clipped) canvas.renderer->pushClip(Rect(250, 280, 100, 30));
      if (c.kind == Kind::kFan) {
        drawFan(*canvas.renderer, sheet.get(), c.position, c.opacity);
      } else {
        RefPtr<Sprite> sprite = Sprite::createWithTexture(sheet.get(), Rect(20, 10, 97, 61));
        sprite->setPosition(c.position);
        sprite->setRotation(c.rotation);
        sprite->setScale(c.scale);
        sprite->setColor(c.tint);
        sprite->setOpacity(c.opacity);
        sprite->visit(*canvas.renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
      }
      if (c.clipped) canvas.renderer->popClip();
      canvas.renderer->endFrame();
      if (fastPaths) {
        EXPECT_EQ(canvas.renderer->getFilledTriangleCount() > 0, c.filled);
        EXPECT_EQ(canvas.renderer->getStretchedCopyCount(), c.filled ? 0 : 1);
        EXPECT_EQ(canvas.renderer->getTextureCount(), 0u);
      } else {
        EXPECT_EQ(canvas.renderer->getFilledTriangleCount(), 0);
      }
      return canvas.renderer->readFrame();
    };
    const Image ours = draw(true), sdls = draw(false);
    ASSERT_FALSE(ours.isNull());
    ASSERT_FALSE(sdls.isNull());
    // SDL fills triangles with the same sums on every processor; a copy it
    // blends plainly rounds its own way off x86-64.
    const int blends = c.filled ? 0 : 1;
    EXPECT_EQ(rowsDifferingBeyondSlack(ours.getSurface(), sdls.getSurface(), blends), 0) << "rows that differ";
    EXPECT_GT(pixelsUnlike(sdls, background), 100);
  }
}

// Plain upright copies come from the one picture the texture holds: SDL gets
// no copy of its own, the pixels are SDL's, and a run of one picture's
// sprites is still one batch.
TEST(PlainCopyTest, PlainSpritesLeaveSdlsPixelsFromTheOnePicture) {
  struct Case {
    const char* what;
    Color4B clear;
    bool seeThroughPicture;
  };
  const Case cases[] = {
      {"opaque pictures over an opaque frame: copied", Color4B(90, 60, 30, 255), false},
      {"see-through pictures", Color4B(90, 60, 30, 255), true},
      {"opaque pictures over a see-through frame: blended", Color4B(90, 60, 30, 100), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RefPtr<Texture2D> sheet = Texture2D::createWithImage(
        makeImage(64, 48,
                  [&](int x, int y) {
                    const auto alpha = static_cast<uint8_t>(c.seeThroughPicture ? (x * 4 + y * 5) & 0xff : 255);
                    return Color4B(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5),
                                   static_cast<uint8_t>(x ^ y), alpha);
                  }),
        "plain");
    RefPtr<Node> root = Node::create();
    for (int i = 0; i < 6; ++i) {
      Sprite* sprite = Sprite::createWithTexture(sheet.get(), Rect(i * 8, i * 4, 24, 20));
      sprite->setPosition(100 + i * 17, 200 + i * 9);  // overlapping, so each blends over the one before
      root->addChild(sprite);
    }
    auto draw = [&](bool fastPaths) {
      Canvas canvas;
      canvas.renderer->setFastPaths(fastPaths);
      canvas.draw(root.get(), c.clear);
      EXPECT_EQ(canvas.renderer->getPlainCopyCount(), fastPaths ? 6 : 0);
      EXPECT_EQ(canvas.renderer->getBatchCount(), 1);
      EXPECT_EQ(canvas.renderer->getTextureCount(), fastPaths ? 0u : 1u);
      return canvas.renderer->readFrame();
    };
    const Image ours = draw(true), sdls = draw(false);
    ASSERT_FALSE(ours.isNull());
    ASSERT_FALSE(sdls.isNull());
    const SDL_Surface* a = ours.getSurface();
    const SDL_Surface* b = sdls.getSurface();
    // Each sprite overlaps the one before it: a pixel is blended at most twice.
    EXPECT_EQ(rowsDifferingBeyondSlack(a, b, 2), 0) << "rows that differ";
  }
}

// A clip may reach past the output (a scroll view half off the screen): a
// see-through fill and a turned copy inside it still stop at the output's
// edges (under the sanitizers, a write past them fails the test).
TEST(OwnPixelsTest, DrawingInsideAClipLargerThanTheOutputStaysInTheOutput) {
  Canvas canvas;
  canvas.renderer->beginFrame(kBlack);
  canvas.renderer->pushClip(Rect(-200, -200, 1800, 1200));
  RefPtr<LayerColor> dim = LayerColor::create(Color4B(255, 255, 255, 128), 2000, 2000);
  dim->setPosition(-300, -300);
  dim->visit(*canvas.renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
  RefPtr<Sprite> sprite = Sprite::createWithTexture(solidTexture(200, 200, Color4B(0, 0, 255, 255)));
  sprite->setPosition(0, 0);
  sprite->setScale(8);
  sprite->setRotation(20);
  sprite->visit(*canvas.renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
  canvas.renderer->popClip();
  canvas.renderer->endFrame();
  EXPECT_EQ(canvas.renderer->getTurnedCopyCount(), 1);
  EXPECT_TRUE(near(canvas.renderer->readPixel(1279, 0), Color4B(128, 128, 128, 255)));
  EXPECT_TRUE(near(canvas.renderer->readPixel(0, 719), Color4B(0, 0, 255, 255)));
}

// A window of another shape than the frame shows the design area fitted
// into it with bars beside it: a node reaching far past the design area,
// whichever route draws it, leaves the bars the clear colour and still
// fills the design area up to its edges.
TEST(FittedDesignTest, NodesLargerThanTheDesignLeaveTheBarsClear) {
  const struct {
    const char* what;
    Size window;  // in the window's units
    int density;  // output pixels per window unit
    SDL_Rect fit;  // where the design area lies in the output's pixels
  } windows[] = {{"wider", {1600, 720}, 1, {160, 0, 1280, 720}},
                 {"taller", {1280, 900}, 1, {0, 90, 1280, 720}},
                 {"wider and smaller", {960, 360}, 1, {160, 0, 640, 360}},
                 {"taller at twice the density", {400, 450}, 2, {0, 225, 800, 450}},
                 {"exact", {1280, 720}, 1, {0, 0, 1280, 720}}};
  const auto bigOpaquePicture = [] {
    Sprite* s = Sprite::createWithTexture(solidTexture(200, 120, kRed));
    s->setPosition(640, 360);
    s->setScale(12);
    return static_cast<Node*>(s);
  };
  const auto bigSeeThroughFill = [] {
    LayerColor* layer = LayerColor::create(Color4B(255, 255, 255, 128), 3000, 2000);
    layer->setPosition(-900, -600);
    return static_cast<Node*>(layer);
  };
  const struct {
    const char* what;
    bool fast;  // the engine's own routes, or everything through SDL
    std::function<Node*()> make;
    bool clipped = false;  // drawn inside a clip larger than the output
  } nodes[] = {
      {"opaque picture", true, bigOpaquePicture},
      {"see-through fill", true, bigSeeThroughFill},
      {"turned picture", true,
       [] {
         Sprite* s = Sprite::createWithTexture(solidTexture(200, 200, kBlue));
         s->setPosition(640, 360);
         s->setScale(12);
         s->setRotation(20);
         return s;
       }},
      {"opaque picture as triangles", false, bigOpaquePicture},
      {"fill inside a larger clip", true, bigSeeThroughFill, true},
  };
  const Color4B clear(0, 0, 40, 255);
  for (const auto& w : windows) {
    RefPtr<GLView> view = GLView::createWithFrameSize("fit", Size(1280, 720));
    view->setDesignResolutionSize(1280, 720, ResolutionPolicy::FIXED_HEIGHT);
    view->setWindowSize(w.window.width, w.window.height);
    OffscreenRenderer renderer(int(w.window.width) * w.density, int(w.window.height) * w.density, *view);
    for (const auto& n : nodes) {
      AutoreleasePool pool;
      const std::string what = std::string(w.what) + ", " + n.what;
      RefPtr<Node> node = n.make();
      renderer.setFastPaths(n.fast);
      renderer.beginFrame(clear);
      if (n.clipped) renderer.pushClip(Rect(-2000, -2000, 6000, 6000));
      node->visit(renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
      if (n.clipped) renderer.popClip();
      renderer.endFrame();
      const Image frame = renderer.readFrame();
      ASSERT_FALSE(frame.isNull()) << what;
      const SDL_Surface* pixels = frame.getSurface();
      int barsDrawn = 0, fitLeftClear = 0;
      for (int y = 0; y < pixels->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(pixels->pixels) + y * pixels->pitch;
        for (int x = 0; x < pixels->w; ++x) {
          const SDL_Point at{x, y};
          const bool isClear = row[x * 4] == clear.r && row[x * 4 + 1] == clear.g && row[x * 4 + 2] == clear.b;
          if (SDL_PointInRect(&at, &w.fit)) {
            fitLeftClear += isClear ? 1 : 0;
          } else {
            barsDrawn += isClear ? 0 : 1;
          }
        }
      }
      EXPECT_EQ(barsDrawn, 0) << what;
      EXPECT_EQ(fitLeftClear, 0) << what;
    }
  }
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
      canvas.renderer->setRouteEnabled(Route::kFillHere, fastPaths);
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

// A frame whose first call copies an opaque picture over the whole output
// is not cleared first. Whatever the output held before must then not show,
// in the frame's pixels or their alpha: each frame is drawn over two
// different leftovers (one of them transparent, as a fresh surface is) and
// must come out the same, with the clear colour wherever nothing covers it.
TEST(ClearTest, AFrameShowsNothingOfTheFrameBeforeIt) {
  const Color4B clear(30, 40, 50, 255);
  struct Case {
    const char* what;
    Color4B clear;
    std::function<void(Node& root)> build;
    std::optional<Vec2> clearShowsAt;  // design point
    bool clipped = false;
  };
  auto sprite = [](Node& root, Texture2D* picture, Vec2 at, float scale = 1) {
    Sprite* s = Sprite::createWithTexture(picture);
    s->setPosition(at);
    s->setScale(scale);
    root.addChild(s);
    return s;
  };
  Texture2D* wide = solidTexture(1300, 740, Color4B(200, 10, 10, 255), "wide");
  Texture2D* small = solidTexture(64, 36, Color4B(10, 200, 10, 255), "small");
  Texture2D* seeThrough = solidTexture(1300, 740, Color4B(10, 10, 200, 120), "see-through");
  Texture2D* short1 = solidTexture(1279, 720, Color4B(200, 200, 10, 255), "short");
  const Case cases[] = {
      {"one texel a pixel, past every edge", clear, [&](Node& r) { sprite(r, wide, {640, 360}); }, {}},
      {"scaled over the whole output", clear, [&](Node& r) { sprite(r, small, {640, 360}, 20); }, {}},
      {"one pixel short of the right edge", clear, [&](Node& r) { sprite(r, short1, {639.5f, 360}); },
       Vec2(1279.5f, 360)},
      {"a see-through picture over everything", clear, [&](Node& r) { sprite(r, seeThrough, {640, 360}); }, {}},
      {"faded", clear, [&](Node& r) { sprite(r, wide, {640, 360})->setOpacity(128); }, {}},
      {"over a see-through frame", Color4B(30, 40, 50, 100), [&](Node& r) { sprite(r, wide, {640, 360}); }, {}},
      {"the covering copy, then a faded one of the same picture",
       clear,
       [&](Node& r) {
         sprite(r, wide, {640, 360});
         sprite(r, wide, {700, 400})->setOpacity(100);
       },
       {}},
      {"nothing drawn", clear, [](Node&) {}, Vec2(640, 360)},
      {"inside a clip", clear, [&](Node& r) { sprite(r, wide, {640, 360}); }, Vec2(10, 10), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RefPtr<Node> root = Node::create();
    c.build(*root);
    auto drawOver = [&](Color4B leftover) {
      Canvas canvas;
      canvas.draw(root.get(), c.clear);
      SDL_Surface* surface = canvas.renderer->getSurface();
      SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, leftover.r, leftover.g, leftover.b, leftover.a));
      canvas.renderer->beginFrame(c.clear);
      if (c.clipped) canvas.renderer->pushClip(Rect(100, 100, 600, 400));
      root->visit(*canvas.renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
      if (c.clipped) canvas.renderer->popClip();
      canvas.renderer->endFrame();
      if (c.clearShowsAt) {
        EXPECT_EQ(canvas.at(*c.clearShowsAt), c.clear);
      }
      return canvas.renderer->readFrame();
    };
    const Image overGreen = drawOver(Color4B(0, 255, 0, 255));
    const Image overNothing = drawOver(Color4B(0, 0, 255, 0));
    ASSERT_FALSE(overGreen.isNull());
    ASSERT_FALSE(overNothing.isNull());
    EXPECT_EQ(rowsDifferingBeyondSlack(overGreen.getSurface(), overNothing.getSurface(), 0), 0) << "rows that differ";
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


TEST(BatchTest, SpritesSharingATextureDrawInOneBatch) {
  Canvas canvas;
  RefPtr<Node> root = Node::create();
  auto addSprite = [&](Texture2D* texture, Vec2 position) {
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(position);
    root->addChild(sprite);
  };
  Texture2D* red = solidTexture(4, 4, kRed);
  Texture2D* green = solidTexture(4, 4, kGreen);
  for (int i = 0; i < 10; ++i) addSprite(red, {10.0f + i * 10, 10});
  canvas.draw(root.get());
  EXPECT_EQ(canvas.renderer->getBatchCount(), 1);
  addSprite(green, {10, 30});
  addSprite(red, {20, 30});
  canvas.draw(root.get());
  EXPECT_EQ(canvas.renderer->getBatchCount(), 3);
  EXPECT_EQ(canvas.at({20, 30}), kRed);  // later quads still land on top
}

TEST(BatchTest, GpuCopyIsDroppedWhenTheTextureDies) {
  Canvas canvas;
  canvas.renderer->setFastPaths(false);  // so that SDL draws the sprite from a copy of its own
  {
    AutoreleasePool pool;
    RefPtr<Sprite> sprite = Sprite::createWithTexture(solidTexture(4, 4, kRed));
    canvas.draw(sprite.get());
    EXPECT_EQ(canvas.renderer->getTextureCount(), 1u);
  }
  EXPECT_EQ(canvas.renderer->getTextureCount(), 0u);
}

}  // namespace
}  // namespace ge
