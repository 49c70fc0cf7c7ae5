#include "render/detail/PixelBlend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "resources/detail/PixelLanes.h"

namespace ge::detail {
namespace {

unsigned channel(Uint32 pixel, int shift) { return (pixel >> shift) & 0xff; }

Uint32 argb(unsigned a, unsigned r, unsigned g, unsigned b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Eight pixels at a time, a channel of each to a 16-bit lane: every product
// of two channels fits.
using Channel = std::uint16_t __attribute__((vector_size(2 * kLanes)));

// t / 255 rounded down, exact for t <= 255 x 255.
inline Channel div255(Channel t) { return (t + 1 + (t >> 8)) >> 8; }

struct Channels {
  Channel a, r, g, b;
};

inline Channels split(const Pixels& p) {
  return Channels{__builtin_convertvector(p >> 24, Channel), __builtin_convertvector((p >> 16) & 0xff, Channel),
                  __builtin_convertvector((p >> 8) & 0xff, Channel), __builtin_convertvector(p & 0xff, Channel)};
}

inline void join(const Channels& c, Pixels& out) {
  out = __builtin_convertvector(c.a, Pixels) << 24 | __builtin_convertvector(c.r, Pixels) << 16 |
        __builtin_convertvector(c.g, Pixels) << 8 | __builtin_convertvector(c.b, Pixels);
}

// SDL's blend of tinted or see-through picture pixels (ARGB; alpha 0 where
// nothing is drawn) over those below, in place: tint, opacity, then the
// picture weighted by its alpha and what is below by the rest, each product
// divided by 255 and rounded down. At alpha 255 SDL skips the weighting,
// which then changes nothing. No channel carries: both parts sum to <= 255.
inline void tintedOver(const Pixels& picture, Pixels& below, SDL_Color tint) {
  const Channels p = split(picture), d = split(below);
  const Channel a = div255(p.a * static_cast<std::uint16_t>(tint.a)), rest = 255 - a;
  auto mix = [&](Channel c, std::uint16_t k, Channel under) {
    return div255(div255(c * k) * a) + div255(under * rest);
  };
  join(Channels{a + div255(d.a * rest), mix(p.r, tint.r, d.r), mix(p.g, tint.g, d.g), mix(p.b, tint.b, d.b)}, below);
}

// SDL's own blitter for an untinted picture weighs in 256ths, each half
// rounded down, its alpha counting as 255 in the picture's own channel; it
// copies an opaque pixel and leaves the pixel below a transparent one.
inline void plainOver(const Pixels& picture, Pixels& below) {
  const Channels p = split(picture), d = split(below);
  const Channel rest = 255 - p.a;
  auto mix = [&](Channel c, Channel under) { return (c * p.a >> 8) + (under * rest >> 8); };
  Pixels mixed{};
  join(Channels{(255 * p.a >> 8) + (d.a * rest >> 8), mix(p.r, d.r), mix(p.g, d.g), mix(p.b, d.b)}, mixed);
  const Pixels alpha = picture >> 24;
  const auto opaque = reinterpret_cast<Pixels>(alpha == 255), clear = reinterpret_cast<Pixels>(alpha == 0);
  below = (opaque & picture) | (clear & below) | (~(opaque | clear) & mixed);
}

template <bool kSwapRedBlue>
void toArgb(Pixels& texels) {
  if constexpr (kSwapRedBlue) swapRedAndBlue(texels);
}

// One texture coordinate along an output row: start + step x i for the
// i-th pixel of the row, in 1/65536 texels.
struct Walk {
  int64_t start;
  int64_t step;
};
constexpr int kFractionBits = 16;
constexpr double kOne = 1 << kFractionBits;

// Narrows [first, last] to the i whose coordinate lies in [0, limit). The
// coordinate is linear in i, so those i are a run: found in floating point,
// then settled on the same fixed-point numbers the row walks, so that no
// texel read can fall outside.
void narrowTo(const Walk& w, int64_t limit, int64_t& first, int64_t& last) {
  if (first > last) return;
  auto inside = [&](int64_t i) {
    const int64_t at = w.start + w.step * i;
    return at >= 0 && at < limit;
  };
  if (w.step == 0) {
    if (!inside(first)) last = first - 1;
    return;
  }
  double enter = -static_cast<double>(w.start) / static_cast<double>(w.step);
  double leave = static_cast<double>(limit - 1 - w.start) / static_cast<double>(w.step);
  if (enter > leave) std::swap(enter, leave);
  const auto bounded = [&](double i) { return std::clamp(i, static_cast<double>(first) - 1, static_cast<double>(last) + 1); };
  int64_t from = std::max(first, static_cast<int64_t>(std::ceil(bounded(enter))));
  int64_t to = std::min(last, static_cast<int64_t>(std::floor(bounded(leave))));
  while (from <= to && !inside(from)) ++from;
  while (from > first && inside(from - 1)) --from;
  while (to >= from && !inside(to)) --to;
  while (to < last && inside(to + 1)) ++to;
  first = from;
  last = to;
}

struct Geometry {
  double cosA, sinA;     // of the turn
  double centreX, centreY;
  double halfW, halfH;   // of the destination
  double texelsX, texelsY;  // per output pixel, before the turn
  bool mirrorX, mirrorY;
  int wide, high;  // of the source rectangle
};

// u and v of the output point (x, y): turned back about the centre, then
// from the destination's corner to texels, mirrored where the copy is.
void coordinatesAt(const Geometry& g, double x, double y, double& u, double& v) {
  const double dx = x - g.centreX, dy = y - g.centreY;
  u = (g.cosA * dx + g.sinA * dy + g.halfW) * g.texelsX;
  v = (-g.sinA * dx + g.cosA * dy + g.halfH) * g.texelsY;
  if (g.mirrorX) u = g.wide - u;
  if (g.mirrorY) v = g.high - v;
}

// How picture pixels are put over those below: SDL picks its blitter by
// what the copy asks for, and its blitters round differently.
enum class Sums {
  kGeneric,  // tinted, see-through, or scaled: each product divided by 255
  kPlain,    // untinted at one texel a pixel, or turned: SDL's weighing in 256ths
  kOpaque,   // an opaque picture copied without blending
};

// Draws the rows of `box`; `walksOf(y, u, v)` gives row y's texture
// coordinates from the box's left edge. `staysInside`: every coordinate of
// every row lies inside the source rectangle (an upright copy), so no row
// needs narrowing to it.
template <bool kSwapRedBlue, Sums kSums, class Walks>
void copyRows(const PixelTarget& target, const SDL_Rect& box, const SDL_Surface* picture, const RectCopy& copy,
              bool staysInside, Walks walksOf) {
  const int pitch = picture->pitch;
  const auto* texels = static_cast<const uint8_t*>(picture->pixels) + copy.source.y * pitch + copy.source.x * 4;
  const int64_t wideFixed = int64_t{copy.source.w} << kFractionBits;
  const int64_t highFixed = int64_t{copy.source.h} << kFractionBits;
  for (int y = box.y; y < box.y + box.h; ++y) {
    Walk u{}, v{};
    walksOf(y, u, v);
    int64_t from = 0, to = box.w - 1;
    if (!staysInside) {
      narrowTo(u, wideFixed, from, to);
      narrowTo(v, highFixed, from, to);
    }
    if (from > to) continue;
    const int first = static_cast<int>(from), last = static_cast<int>(to);
    auto* row = reinterpret_cast<Uint32*>(reinterpret_cast<uint8_t*>(target.pixels) + y * target.pitch) + box.x;
    int64_t fu = u.start + u.step * first, fv = v.start + v.step * first;
    // At one texel a pixel across an upright row the texels lie side by
    // side: read as a run, and an opaque run copied straight.
    const bool run = u.step == int64_t{1} << kFractionBits && v.step == 0;
    if constexpr (kSums == Sums::kOpaque && !kSwapRedBlue) {
      if (run) {
        std::memcpy(row + first, texels + (fv >> kFractionBits) * pitch + (fu >> kFractionBits) * 4,
                    static_cast<size_t>(last - first + 1) * sizeof(Uint32));
        continue;
      }
    }
    auto runOf = [&](Pixels& into, int count) {
      std::memcpy(&into, texels + (fv >> kFractionBits) * pitch + (fu >> kFractionBits) * 4, count * sizeof(Uint32));
      fu += u.step * count;
    };
    auto picked = [&](Pixels& into, int count) {
      Uint32 texelsPicked[kLanes];
      if (count < kLanes) {
        const Pixels none{};
        std::memcpy(texelsPicked, &none, sizeof texelsPicked);
      }
      for (int k = 0; k < count; ++k, fu += u.step, fv += v.step) {
        const int tx = static_cast<int>(fu >> kFractionBits), ty = static_cast<int>(fv >> kFractionBits);
        std::memcpy(texelsPicked + k, texels + ty * pitch + tx * 4, sizeof(Uint32));
      }
      std::memcpy(&into, texelsPicked, sizeof into);
    };
    auto blend = [&](Pixels& picture, Pixels& below) {
      toArgb<kSwapRedBlue>(picture);
      if constexpr (kSums == Sums::kGeneric) {
        tintedOver(picture, below, copy.color);
      } else if constexpr (kSums == Sums::kPlain) {
        // Most of an upright sprite is wholly opaque or wholly clear: SDL's
        // blitter copies or skips such pixels, and so does a block of them
        // here. (A turned copy's blocks straddle its edges too often to gain.)
        if (!staysInside) return plainOver(picture, below);
        std::uint64_t pairs[kLanes / 2];
        std::memcpy(pairs, &picture, sizeof pairs);
        std::uint64_t all = ~std::uint64_t{0}, any = 0;
        for (std::uint64_t pair : pairs) all &= pair, any |= pair;
        constexpr std::uint64_t kAlphas = 0xff000000ff000000u;
        if ((all & kAlphas) == kAlphas) {
          below = picture;
        } else if ((any & kAlphas) != 0) {
          plainOver(picture, below);
        }
      } else {
        below = picture;
      }
    };
    auto blendRow = [&](auto gather) {
      int i = first;
      for (; i + kLanes - 1 <= last; i += kLanes) {
        Pixels picture, below;
        gather(picture, kLanes);
        std::memcpy(&below, row + i, sizeof below);
        blend(picture, below);
        std::memcpy(row + i, &below, sizeof below);
      }
      if (i <= last) {
        const int count = last - i + 1;
        Pixels picture{}, below{};
        gather(picture, count);
        std::memcpy(&below, row + i, count * sizeof(Uint32));
        blend(picture, below);
        std::memcpy(row + i, &below, count * sizeof(Uint32));
      }
    };
    if (run) {
      blendRow(runOf);
    } else {
      blendRow(picked);
    }
  }
}

// The output pixels the turned destination can reach, inside the clip.
SDL_Rect reachOf(const Geometry& g, const SDL_Rect& clip) {
  const double reachX = std::fabs(g.cosA) * g.halfW + std::fabs(g.sinA) * g.halfH;
  const double reachY = std::fabs(g.sinA) * g.halfW + std::fabs(g.cosA) * g.halfH;
  const int left = std::max(clip.x, static_cast<int>(std::floor(g.centreX - reachX)) - 1);
  const int top = std::max(clip.y, static_cast<int>(std::floor(g.centreY - reachY)) - 1);
  const int right = std::min(clip.x + clip.w, static_cast<int>(std::ceil(g.centreX + reachX)) + 1);
  const int bottom = std::min(clip.y + clip.h, static_cast<int>(std::ceil(g.centreY + reachY)) + 1);
  return SDL_Rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

}  // namespace

bool picturesReadable(const SDL_Surface* picture) {
  const Uint32 format = picture->format->format;
  if (format != SDL_PIXELFORMAT_ABGR8888 && format != SDL_PIXELFORMAT_ARGB8888) return false;
  // Fixed-point coordinates hold texel positions up to 2^46; row offsets are ints.
  return picture->w <= 32768 && picture->h <= 32768;
}

PixelTarget pixelTargetOf(SDL_Surface* surface) {
  if (surface == nullptr || surface->pixels == nullptr) return {};
  const Uint32 format = surface->format->format;
  if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return {};
  return PixelTarget{static_cast<Uint32*>(surface->pixels), surface->pitch, surface->w, surface->h};
}

Uint32 blendTinted(Uint32 pictureArgb, Uint32 below, SDL_Color tint) {
  Pixels under{below};
  tintedOver(Pixels{pictureArgb}, under, tint);
  return under[0];
}

Uint32 blendPlain(Uint32 pictureArgb, Uint32 below) {
  Pixels under{below};
  plainOver(Pixels{pictureArgb}, under);
  return under[0];
}

// SDL's sums for a blended fill, channel by channel: the colour is weighted
// by its alpha, what is below by the rest, each product divided by 255 and
// rounded down. Tables make that four lookups a pixel.
void blendFill(const PixelTarget& target, const SDL_Rect& rect, SDL_Color color) {
  auto mul = [](unsigned x, unsigned y) { return x * y / 255; };
  const unsigned a = color.a;
  uint8_t kept[256];
  for (unsigned x = 0; x < 256; ++x) kept[x] = static_cast<uint8_t>(mul(255 - a, x));
  const Uint32 added = argb(a, mul(color.r, a), mul(color.g, a), mul(color.b, a));
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(reinterpret_cast<uint8_t*>(target.pixels) + y * target.pitch);
    for (int x = rect.x; x < rect.x + rect.w; ++x) {
      const Uint32 p = row[x];
      const Uint32 below = argb(kept[p >> 24], kept[channel(p, 16)], kept[channel(p, 8)], kept[channel(p, 0)]);
      row[x] = below + added;  // no channel carries: kept + added <= 255
    }
  }
}

namespace {

// What every copy needs of its picture and rectangle; false sends it to SDL.
bool readable(const SDL_Surface* picture, const RectCopy& copy) {
  if (!picturesReadable(picture)) return false;
  if (copy.destination.w <= 0 || copy.destination.h <= 0) return false;
  const SDL_Rect& s = copy.source;
  return s.x >= 0 && s.y >= 0 && s.w > 0 && s.h > 0 && s.x + s.w <= picture->w && s.y + s.h <= picture->h;
}

template <Sums kSums, class Walks>
void copyRowsOf(const PixelTarget& target, const SDL_Rect& box, const SDL_Surface* picture, const RectCopy& copy,
                bool staysInside, Walks walksOf) {
  if (picture->format->format == SDL_PIXELFORMAT_ABGR8888) {
    copyRows<true, kSums>(target, box, picture, copy, staysInside, walksOf);
  } else {
    copyRows<false, kSums>(target, box, picture, copy, staysInside, walksOf);
  }
}

bool tintedOrSeeThrough(SDL_Color c) { return (c.r & c.g & c.b & c.a) != 255; }

}  // namespace

bool copyTurned(const PixelTarget& target, const SDL_Rect& clip, const SDL_Surface* picture, const RectCopy& copy) {
  if (target.pixels == nullptr || !readable(picture, copy)) return false;
  const double turn = copy.angle.radians();
  const SDL_FRect& d = copy.destination;
  const Geometry g{std::cos(turn), std::sin(turn), d.x + d.w / 2.0, d.y + d.h / 2.0, d.w / 2.0, d.h / 2.0,
                   copy.source.w / static_cast<double>(d.w), copy.source.h / static_cast<double>(d.h),
                   (copy.flip & SDL_FLIP_HORIZONTAL) != 0, (copy.flip & SDL_FLIP_VERTICAL) != 0,
                   copy.source.w, copy.source.h};
  const SDL_Rect box = reachOf(g, clip);
  if (box.w == 0 || box.h == 0) return true;
  auto walks = [&](int y, Walk& u, Walk& v) {
    double u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    coordinatesAt(g, box.x + 0.5, y + 0.5, u0, v0);
    coordinatesAt(g, box.x + 1.5, y + 0.5, u1, v1);
    u = Walk{std::llround(u0 * kOne), std::llround((u1 - u0) * kOne)};
    v = Walk{std::llround(v0 * kOne), std::llround((v1 - v0) * kOne)};
  };
  if (tintedOrSeeThrough(copy.color)) {
    copyRowsOf<Sums::kGeneric>(target, box, picture, copy, false, walks);
  } else {
    copyRowsOf<Sums::kPlain>(target, box, picture, copy, false, walks);
  }
  return true;
}

namespace {

SDL_Rect wholePixelsOf(const SDL_FRect& f) {
  return SDL_Rect{static_cast<int>(f.x), static_cast<int>(f.y), static_cast<int>(f.w), static_cast<int>(f.h)};
}

}  // namespace

bool uprightCopyFits(const SDL_Rect& clip, const SDL_Surface* picture, const RectCopy& copy) {
  if (!readable(picture, copy) || !copy.upright()) return false;
  const SDL_FRect& f = copy.destination;
  const SDL_Rect d = wholePixelsOf(f);
  if (d.x != f.x || d.y != f.y || d.w != f.w || d.h != f.h) return false;
  SDL_Rect inside{};
  return SDL_IntersectRect(&d, &clip, &inside) && inside.w == d.w && inside.h == d.h;
}

bool copyUpright(const PixelTarget& target, const SDL_Rect& clip, const SDL_Surface* picture, const RectCopy& copy,
                 bool opaque) {
  if (target.pixels == nullptr || !uprightCopyFits(clip, picture, copy)) return false;
  const SDL_Rect d = wholePixelsOf(copy.destination);
  // SDL steps through the source by whole 1/65536ths of a texel, from half a
  // step in: the last step of a row or column still falls inside the source.
  const int64_t stepX = (int64_t{copy.source.w} << kFractionBits) / d.w;
  const int64_t stepY = (int64_t{copy.source.h} << kFractionBits) / d.h;
  auto walks = [&](int y, Walk& u, Walk& v) {
    u = Walk{stepX / 2, stepX};
    v = Walk{stepY / 2 + (y - d.y) * stepY, 0};
  };
  const bool oneTexelAPixel = d.w == copy.source.w && d.h == copy.source.h;
  if (tintedOrSeeThrough(copy.color)) {
    copyRowsOf<Sums::kGeneric>(target, d, picture, copy, true, walks);
  } else if (opaque) {
    copyRowsOf<Sums::kOpaque>(target, d, picture, copy, true, walks);
  } else if (oneTexelAPixel) {
    copyRowsOf<Sums::kPlain>(target, d, picture, copy, true, walks);
  } else {
    copyRowsOf<Sums::kGeneric>(target, d, picture, copy, true, walks);
  }
  return true;
}

}  // namespace ge::detail
