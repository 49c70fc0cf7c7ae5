// The engine's own pixel loops, each beside the machine's limit: a memcpy
// that touches as many bytes as the loop does (it reads every byte it
// writes, so it copies half of them). Output 1280 x 720 ARGB8888, as the
// off-screen backend's; pictures in the renderer's own ARGB8888.
//
// Ratio = loop / its memcpy, CPU time, from pairs run in the same program.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "render/detail/PixelBlend.h"
#include "render/detail/RectCopy.h"
#include "resources/detail/PixelConvert.h"

#include "common/AlignedBytes.h"

namespace ge::detail {
namespace {

constexpr int kWide = 1280;
constexpr int kHigh = 720;

struct FreeSurface {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;

Surface argbSurface(int w, int h) {
  return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
}

Uint32& pixelAt(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<Uint32*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
}

// Every texel partly see-through, each alpha from 0 to 255 along the rows,
// so that no block of pixels is skipped or copied whole: the loop's full cost.
Surface seeThroughPicture(int w, int h) {
  Surface s = argbSurface(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Uint32 alpha = (x * 7 + y * 13) & 255;
      pixelAt(s.get(), x, y) = alpha << 24 | Uint32(x & 255) << 16 | Uint32(y & 255) << 8 | Uint32((x ^ y) & 255);
    }
  }
  return s;
}

Surface opaquePicture(int w, int h) {
  Surface s = seeThroughPicture(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixelAt(s.get(), x, y) |= 0xff000000u;
  }
  return s;
}

// The loops, by what they are asked to draw.
enum Loop : int {
  kOpaqueCopy,        // an opaque 900 x 400 picture, one texel a pixel
  kOpaqueScaled,      // an opaque 1024 x 576 background stretched over the output
  kBlend,             // a see-through 900 x 400 picture, one texel a pixel
  kTinted,            // the same, tinted and faded
  kTurned,            // the same, turned by 7 degrees
  kTurnedTinted,      // turned, tinted and faded
  kFill,              // a see-through fill over the whole output
  kConvert,           // a 1024 x 1024 RGBA32 picture made ARGB8888 where it lies
  kOpaqueShrunk,      // an opaque 1600 x 900 background shrunk to the output
  // As a screen of twice the density draws a picture: 450 x 200 texels to
  // the 900 x 400 pixels above.
  kBlendEnlarged,         // see-through
  kTintedEnlarged,        // tinted and faded
  kTurnedEnlarged,        // turned by 7 degrees
};

const char* nameOf(int loop) {
  static const char* const kNames[] = {"opaque_copy", "opaque_scaled", "blend", "tinted",
                                       "turned", "turned_tinted", "fill", "convert", "opaque_shrunk",
                                       "blend_2x", "tinted_2x", "turned_2x"};
  return kNames[loop];
}

struct Work {
  Surface picture;
  RectCopy copy;
  bool opaque = false;
  double bytes = 0;  // read and written
};

Work workOf(int loop) {
  Work w;
  const bool opaque = loop == kOpaqueCopy || loop == kOpaqueScaled || loop == kOpaqueShrunk;
  const bool overOutput = loop == kOpaqueScaled || loop == kOpaqueShrunk;
  const bool enlarged = loop == kBlendEnlarged || loop == kTintedEnlarged || loop == kTurnedEnlarged;
  const int pw = loop == kOpaqueScaled ? 1024 : loop == kConvert ? 1024 : loop == kOpaqueShrunk ? 1600 : enlarged ? 450 : 900;
  const int ph = loop == kOpaqueScaled ? 576 : loop == kConvert ? 1024 : loop == kOpaqueShrunk ? 900 : enlarged ? 200 : 400;
  w.picture = opaque ? opaquePicture(pw, ph) : seeThroughPicture(pw, ph);
  w.opaque = opaque;
  w.copy.source = SDL_Rect{0, 0, pw, ph};
  w.copy.destination = overOutput ? SDL_FRect{0, 0, kWide, kHigh} : SDL_FRect{190, 160, 900, 400};
  if (loop == kTinted || loop == kTurnedTinted || loop == kTintedEnlarged) w.copy.color = SDL_Color{255, 196, 64, 200};
  if (loop == kTurned || loop == kTurnedTinted || loop == kTurnedEnlarged) w.copy.angle = Angle::fromDegrees(7);
  const double covered = static_cast<double>(w.copy.destination.w) * w.copy.destination.h;
  const double texels = static_cast<double>(pw) * ph;
  if (loop == kFill) {
    w.bytes = 2.0 * 4 * kWide * kHigh;
  } else if (loop == kConvert) {
    w.bytes = 2.0 * 4 * texels;
  } else {
    w.bytes = covered * 4 * (opaque ? 1 : 2) + std::min(covered, texels) * 4;
  }
  return w;
}

void draw(int loop, Work& work, SDL_Surface* out) {
  const SDL_Rect all{0, 0, kWide, kHigh};
  const PixelTarget target = pixelTargetOf(out);
  switch (loop) {
    case kFill: return blendFill(target, all, SDL_Color{20, 30, 40, 100});
    case kConvert: {
      // Converting back and forth costs the same each way.
      SDL_Surface* p = work.picture.get();
      convertToArgb(p->w, p->h, SDL_PIXELFORMAT_ABGR8888, p->pixels, p->pitch, p->pixels, p->pitch);
      return;
    }
    case kTurned:
    case kTurnedTinted:
    case kTurnedEnlarged: copyTurned(target, all, work.picture.get(), work.copy); return;
    default: copyUpright(target, all, work.picture.get(), work.copy, work.opaque); return;
  }
}

void BM_PixelLoop(benchmark::State& state) {
  const int loop = static_cast<int>(state.range(0));
  Work work = workOf(loop);
  Surface out = argbSurface(kWide, kHigh);
  SDL_FillRect(out.get(), nullptr, 0xff203040u);
  for (auto _ : state) {
    draw(loop, work, out.get());
    benchmark::ClobberMemory();
  }
  state.SetLabel(nameOf(loop));
  state.counters["touched_MB"] = work.bytes / 1e6;
}

void BM_PixelLoopLimitMemcpy(benchmark::State& state) {
  const int loop = static_cast<int>(state.range(0));
  const auto size = static_cast<size_t>(workOf(loop).bytes / 2);
  AlignedBytes from(size), to(size);
  for (auto _ : state) {
    std::memcpy(to.bytes.get(), from.bytes.get(), size);
    benchmark::ClobberMemory();
  }
  state.SetLabel(nameOf(loop));
  state.counters["touched_MB"] = static_cast<double>(size) * 2 / 1e6;
}

BENCHMARK(BM_PixelLoop)->ArgName("loop")->DenseRange(kOpaqueCopy, kTurnedEnlarged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixelLoopLimitMemcpy)->ArgName("loop")->DenseRange(kOpaqueCopy, kTurnedEnlarged)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ge::detail

BENCHMARK_MAIN();
