// What the backends draw into their own pixels must be what SDL would have
// drawn: the same blend sums, and a turned copy that reads only its own
// rectangle of the picture and writes only inside the clip.

#include "render/detail/PixelBlend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/RenderTestSupport.h"

namespace ge {
namespace {

using namespace rendertest;
using namespace detail;

using SurfaceRef = SurfacePtr;

SurfaceRef surfaceOf(int w, int h, Uint32 format) {
  return SurfaceRef(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
}

// The pitch is in bytes and may exceed four times the width, so the row is found on a byte pointer
// and only then indexed in whole pixels. Nothing checks x and y, and the reference is good only
// while the surface lives.
Uint32& pixelAt(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<Uint32*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
}

// Every alpha down the picture, every value of each channel across it, over
// below pixels of many values: SDL_BlitSurface with the tint against ours.
int pixelsBlendedOtherwiseThanSdl(Uint32 belowFormat, SDL_Color tint, int tolerance) {
  SurfaceRef picture = surfaceOf(256, 256, SDL_PIXELFORMAT_ARGB8888);
  SurfaceRef below = surfaceOf(256, 256, belowFormat);
  // The AND of four bytes is 255 only when each of them is 255: {255, 255, 255, 28} gives 28 and
  // so takes the tinted sums.
  const bool plain = (tint.r & tint.g & tint.b & tint.a) == 255;
  // RGB888 has no alpha, so its top byte carries no meaning and is masked out of both results
  // before they are compared.
  const Uint32 meaningful = belowFormat == SDL_PIXELFORMAT_ARGB8888 ? 0xffffffffu : 0x00ffffffu;
  int differing = 0;
  // Steps of 15 give 18 shades with both ends included, since 255 is 17 times 15. The pixels below
  // must be refilled for each shade because the blit overwrites them.
  for (int shade = 0; shade < 256; shade += 15) {
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        pixelAt(picture.get(), x, y) = Uint32(y) << 24 | Uint32(x) << 16 | Uint32(255 - x) << 8 | Uint32(x ^ 0x5a);
        pixelAt(below.get(), x, y) =
            Uint32((shade * 7) & 255) << 24 | Uint32(shade) << 16 | Uint32((shade + x) & 255) << 8 | (255 - shade);
      }
    }
    // SDL blends in place, so the pixels below are saved before the blit; our sums then start from
    // the same values as SDL's.
    std::vector<Uint32> before(below->w * below->h);
    for (int i = 0; i < 256 * 256; ++i) before[i] = pixelAt(below.get(), i % 256, i / 256);
    // These settings act during the blit and leave the picture's stored pixels alone, so the loop
    // after it still reads untinted texels and has to hand the tint to blendTinted itself.
    SDL_SetSurfaceBlendMode(picture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceColorMod(picture.get(), tint.r, tint.g, tint.b);
    SDL_SetSurfaceAlphaMod(picture.get(), tint.a);
    SDL_BlitSurface(picture.get(), nullptr, below.get(), nullptr);
    for (int i = 0; i < 256 * 256; ++i) {
      const Uint32 p = pixelAt(picture.get(), i % 256, i / 256);
      const Uint32 ours = (plain ? blendPlain(p, before[i]) : blendTinted(p, before[i], tint)) & meaningful;
      const Uint32 sdls = pixelAt(below.get(), i % 256, i / 256) & meaningful;
      bool same = true;
      // Channels are compared one by one because a difference of whole words would mix them:
      // 0x0100 and 0x00ff are one apart as numbers but 255 apart in their lowest byte. A pixel
      // counts once however many of its channels are off.
      for (int shift = 0; shift < 32; shift += 8) {
        same = same && std::abs(int((ours >> shift) & 255) - int((sdls >> shift) & 255)) <= tolerance;
      }
      differing += same ? 0 : 1;
    }
  }
  return differing;
}

TEST(BlendSumsTest, TintedAndSeeThroughPicturesBlendExactlyAsSdlDoes) {
  // None of these is white at full alpha, so each goes through blendTinted: colour with alpha,
  // alpha alone, a dark colour with alpha, and colour alone.
  const SDL_Color tints[] = {{255, 196, 64, 28}, {255, 255, 255, 28}, {10, 20, 30, 200}, {255, 128, 0, 255}};
  for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
    for (const SDL_Color& tint : tints) {
      SCOPED_TRACE(::testing::Message() << SDL_GetPixelFormatName(format) << " tint " << int(tint.r) << ","
                                        << int(tint.g) << "," << int(tint.b) << "," << int(tint.a));
      EXPECT_EQ(pixelsBlendedOtherwiseThanSdl(format, tint, 0), 0);
    }
  }
}

// SDL's blitter for an untinted picture differs between processors (vector
// code on x86-64, other rounding elsewhere); ours keeps the x86-64 sums.
TEST(BlendSumsTest, UntintedPicturesBlendAsSdlDoes) {
#if defined(__x86_64__)
  const int tolerance = 0;
#else
  const int tolerance = 2;
#endif
  for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    EXPECT_EQ(pixelsBlendedOtherwiseThanSdl(format, {255, 255, 255, 255}, tolerance), 0);
  }
}

// A sheet whose every texel is magenta but for a 20 x 10 frame at (30, 40):
// a turned copy of the frame must never show magenta, and must cover about
// the frame's area on screen.
TEST(CopyTurnedTest, ReadsOnlyItsRectangleOfTheSheet) {
  const Color4B magenta{255, 0, 255, 255};
  Image sheet = makeImage(64, 64, [&](int x, int y) {
    // The frame's texels all have green 200, which neither magenta nor the black background has,
    // so exact comparisons can tell the three apart. Its largest channel product is 49 * 4 = 196,
    // which fits a byte.
    const bool inFrame = x >= 30 && x < 50 && y >= 40 && y < 50;
    return inFrame ? Color4B(static_cast<uint8_t>(x * 4), 200, static_cast<uint8_t>(y * 4), 255) : magenta;
  });
  struct Case {
    const char* what;
    double angle;
    float scale;
    SDL_RendererFlip flip;
  };
  const Case cases[] = {
      {"slightly turned", 0.03, 1, SDL_FLIP_NONE},    {"turned", 30, 1, SDL_FLIP_NONE},
      {"turned and enlarged", 200, 3.3f, SDL_FLIP_NONE}, {"turned and shrunk", 45, 0.4f, SDL_FLIP_NONE},
      {"mirrored both ways", 123, 2, static_cast<SDL_RendererFlip>(SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL)},
      {"upright", 0, 1.5f, SDL_FLIP_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SurfaceRef out = surfaceOf(200, 200, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(out.get(), nullptr, 0xff000000u);
    RectCopy copy;
    copy.source = SDL_Rect{30, 40, 20, 10};
    // The rectangle is centred on (100, 100) at every scale. At 3.3 it is 66 x 33 from (67, 83.5),
    // with a half diagonal of about 37, so no turn about its centre can push it off the output and
    // spoil the count of covered pixels.
    copy.destination = SDL_FRect{100 - 10 * c.scale, 100 - 5 * c.scale, 20 * c.scale, 10 * c.scale};
    copy.angle = Angle::fromDegrees(c.angle);
    copy.flip = c.flip;
    ASSERT_TRUE(copyTurned(pixelTargetOf(out.get()), SDL_Rect{0, 0, 200, 200}, sheet.getSurface(), copy));
    int covered = 0, magentaSeen = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 200; ++x) {
        const Uint32 p = pixelAt(out.get(), x, y);
        covered += p != 0xff000000u ? 1 : 0;
        magentaSeen += p == 0xffff00ffu ? 1 : 0;
      }
    }
    EXPECT_EQ(magentaSeen, 0);
    // The frame covers 20 * 10 pixels times the scale squared. Pixels along the outline may fall
    // either way, so the allowance is about one for each pixel of the perimeter, 2 * (20 + 10)
    // times the scale, plus 4: at scale 2 that is 800 give or take 124.
    const double area = 200.0 * c.scale * c.scale, edge = 60.0 * c.scale + 4;
    EXPECT_NEAR(covered, area, edge);
  }
}

// Which way the copy turns and mirrors: a picture of four coloured texels,
// each shown 20 pixels square, read at the centres of the four quarters.
TEST(CopyTurnedTest, TurnsClockwiseAndMirrorsBeforeTurning) {
  const Color4B tl = kRed, tr = kGreen, bl = kBlue, br = kWhite;
  Image four = makeImage(2, 2, [&](int x, int y) { return y == 0 ? (x == 0 ? tl : tr) : (x == 0 ? bl : br); });
  struct Case {
    const char* what;
    double angle;
    SDL_RendererFlip flip;
    Color4B topLeft, topRight, bottomLeft, bottomRight;
  };
  // The last case fixes the order of the two steps: mirroring first puts blue and white above red
  // and green, and the clockwise turn then brings red to the top left. Turning first would bring
  // white there.
  const Case cases[] = {
      {"nearly upright", 0.5, SDL_FLIP_NONE, tl, tr, bl, br},
      {"a quarter turn clockwise", 90, SDL_FLIP_NONE, bl, tl, br, tr},
      {"half a turn", 180, SDL_FLIP_NONE, br, bl, tr, tl},
      {"mirrored left to right", 0.5, SDL_FLIP_HORIZONTAL, tr, tl, br, bl},
      {"mirrored top to bottom, then a quarter turn", 90, SDL_FLIP_VERTICAL, tl, bl, tr, br},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SurfaceRef out = surfaceOf(60, 60, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(out.get(), nullptr, 0xff000000u);
    RectCopy copy;
    copy.source = SDL_Rect{0, 0, 2, 2};
    // The centre is (30, 30) and the quarters' centres lie 10 pixels from it on each axis. Half a
    // degree moves those points by about an eighth of a pixel, so the nearly upright cases still
    // read well inside one texel.
    copy.destination = SDL_FRect{10, 10, 40, 40};
    copy.angle = Angle::fromDegrees(c.angle);
    copy.flip = c.flip;
    ASSERT_TRUE(copyTurned(pixelTargetOf(out.get()), SDL_Rect{0, 0, 60, 60}, four.getSurface(), copy));
    auto colourAt = [&](int x, int y) {
      Color4B got;
      SDL_GetRGBA(pixelAt(out.get(), x, y), out->format, &got.r, &got.g, &got.b, &got.a);
      return got;
    };
    EXPECT_EQ(colourAt(20, 20), c.topLeft);
    EXPECT_EQ(colourAt(40, 20), c.topRight);
    EXPECT_EQ(colourAt(20, 40), c.bottomLeft);
    EXPECT_EQ(colourAt(40, 40), c.bottomRight);
  }
}

TEST(CopyTurnedTest, WritesOnlyInsideTheClip) {
  SurfaceRef out = surfaceOf(100, 100, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(out.get(), nullptr, 0xff000000u);
  Image white = makeImage(50, 50, [](int, int) { return kWhite; });
  RectCopy copy;
  copy.source = SDL_Rect{0, 0, 50, 50};
  copy.destination = SDL_FRect{-20, -20, 140, 140};  // beyond the output on every side
  copy.angle = Angle::fromDegrees(10);
  // The clip lies wholly within the turned square, so each of its pixels must be drawn; a copy
  // that wrote too little would fail as surely as one that wrote outside.
  const SDL_Rect clip{30, 40, 25, 15};
  ASSERT_TRUE(copyTurned(pixelTargetOf(out.get()), clip, white.getSurface(), copy));
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      const bool inside = x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
      ASSERT_EQ(pixelAt(out.get(), x, y), inside ? 0xffffffffu : 0xff000000u) << x << "," << y;
    }
  }
}

TEST(CopyTurnedTest, PicturesItCannotReadAreLeftToSdl) {
  SurfaceRef out = surfaceOf(10, 10, SDL_PIXELFORMAT_ARGB8888);
  SurfaceRef paletted(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 8, SDL_PIXELFORMAT_INDEX8));
  // This surface has a format the other tests draw into, so its refusal below comes from the
  // rectangle alone, while the paletted one is refused with a rectangle that fits.
  SurfaceRef fine = surfaceOf(4, 4, SDL_PIXELFORMAT_ARGB8888);
  RectCopy copy;
  copy.source = SDL_Rect{0, 0, 4, 4};
  copy.destination = SDL_FRect{2, 2, 4, 4};
  copy.angle = Angle::fromDegrees(30);
  EXPECT_FALSE(copyTurned(pixelTargetOf(out.get()), SDL_Rect{0, 0, 10, 10}, paletted.get(), copy));
  copy.source = SDL_Rect{2, 2, 4, 4};  // reaches past the picture
  EXPECT_FALSE(copyTurned(pixelTargetOf(out.get()), SDL_Rect{0, 0, 10, 10}, fine.get(), copy));
  SurfaceRef paletteOut(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 8, SDL_PIXELFORMAT_INDEX8));
  // A surface that cannot be drawn into is reported by null pixels in the target, which a caller
  // has to check for before drawing.
  EXPECT_EQ(pixelTargetOf(paletteOut.get()).pixels, nullptr);
}

}  // namespace
}  // namespace ge
