#include "render/detail/PixelBlend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "render/detail/PixelRows.h"
#include "resources/detail/PixelLanes.h"

namespace ge::detail {
namespace {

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

// The start of the next row's pixels and texels (for a turned copy, the
// texel row below this one's start), asked for while this row is drawn:
// the processor's own prefetching finds a row only some way into it, and
// every row of a sprite starts at a new place.
inline void prefetchNextRow(const Uint32* pixels, const uint8_t* texels) {
  constexpr int kLine = 64, kLines = 4;
  for (int k = 0; k < kLines; ++k) {
    __builtin_prefetch(reinterpret_cast<const uint8_t*>(pixels) + k * kLine, 1);
    __builtin_prefetch(texels + k * kLine, 0);
  }
}

// Texels read at a time into a row's scratch: enough to keep the loops'
// set-up small, few enough to stay in the nearest cache.
constexpr int kChunk = 256;

// What every row of one copy shares.
struct RowSource {
  const uint8_t* texels;  // the source rectangle's first texel
  int pitch;
  int rowTexels;  // texels readable from a row's first one on
};

// Draws pixels [first, last] of one output row, whose texture coordinates
// walk `u` and `v` from the row's start.
template <bool kSwapRedBlue, Sums kSums>
void drawRow(const RowKernels& kernels, const RowSource& source, Uint32* row, const Walk& u, const Walk& v, int first,
             int last, SDL_Color color) {
  // At one texel a pixel across an upright row the texels lie side by
  // side, and are read where they are.
  const bool run = !kSwapRedBlue && u.step == int64_t{1} << kFractionBits && v.step == 0;
  auto texelsAt = [&](int i) {
    const int64_t fu = u.start + u.step * i, fv = v.start + v.step * i;
    const uint8_t* texelRow = source.texels + (fv >> kFractionBits) * source.pitch;
    return reinterpret_cast<const Uint32*>(texelRow) + (fu >> kFractionBits);
  };
  if (kSums == Sums::kOpaque && run) {
    std::memcpy(row + first, texelsAt(first), static_cast<size_t>(last - first + 1) * sizeof(Uint32));
    return;
  }
  // Texels read where they lie need no scratch: the row goes to the loop
  // in one call (a call's set-up is most of a short chunk's cost in a page).
  const int chunk = run ? last - first + 1 : kChunk;
  Uint32 scratch[kChunk];
  for (int i = first; i <= last; i += chunk) {
    const int count = std::min(chunk, last - i + 1);
    const Uint32* shown = nullptr;
    if (run) {
      shown = texelsAt(i);
    } else {
      // An opaque copy's texels go straight to the output.
      Uint32* into = kSums == Sums::kOpaque && !kSwapRedBlue ? row + i : scratch;
      kernels.gather(source.texels, source.pitch, source.rowTexels, u.start + u.step * i, u.step,
                     v.start + v.step * i, v.step, count, into);
      if constexpr (kSwapRedBlue) {
        for (int k = 0; k < count; ++k) swapRedAndBlue(into[k]);
      }
      shown = into;
    }
    if constexpr (kSums == Sums::kGeneric) {
      kernels.tinted(shown, row + i, count, color);
    } else if constexpr (kSums == Sums::kPlain) {
      kernels.plain(shown, row + i, count);
    } else if (shown != row + i) {
      std::memcpy(row + i, shown, static_cast<size_t>(count) * sizeof(Uint32));
    }
  }
}

// Draws the rows of `box`; `walksOf(y, u, v)` gives row y's texture
// coordinates from the box's left edge. `staysInside`: every coordinate of
// every row lies inside the source rectangle (an upright copy), so no row
// needs narrowing to it.
template <bool kSwapRedBlue, Sums kSums, class Walks>
void copyRows(const PixelTarget& target, const SDL_Rect& box, const SDL_Surface* picture, const RectCopy& copy,
              bool staysInside, Walks walksOf) {
  const RowKernels& kernels = rowKernels();
  const int pitch = picture->pitch;
  const RowSource source{static_cast<const uint8_t*>(picture->pixels) + copy.source.y * pitch + copy.source.x * 4,
                         pitch, picture->w - copy.source.x};
  const int64_t wideFixed = int64_t{copy.source.w} << kFractionBits;
  const int64_t highFixed = int64_t{copy.source.h} << kFractionBits;
  // An enlarged opaque copy shows some texel rows on several output rows
  // in a row: each after the first is a copy of the one above it.
  const Uint32* rowAbove = nullptr;
  int64_t texelRowAbove = -1;
  // Every row of an upright stretched copy walks the same columns: worked
  // out once, on its first row.
  ColumnPlan columns;
  // A blended one picks its texels into a row of its own, which serves
  // every output row that shows the same texel row (an enlarged copy shows
  // each on several).
  std::vector<Uint32> picked;
  int64_t pickedTexelRow = -1;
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
    const int64_t firstU = u.start + u.step * first, firstV = v.start + v.step * first;
    if constexpr (kSums == Sums::kOpaque) {
      // Every row of an upright copy walks the same columns.
      const bool again = staysInside && v.step == 0 && (v.start >> kFractionBits) == texelRowAbove;
      rowAbove = again ? rowAbove : nullptr;
      texelRowAbove = staysInside && v.step == 0 ? v.start >> kFractionBits : -1;
      if (rowAbove != nullptr) {
        std::memcpy(row + first, rowAbove + first, static_cast<size_t>(last - first + 1) * sizeof(Uint32));
        rowAbove = row;
        continue;
      }
      rowAbove = row;
    }
    // A planned row is not prefetched: it runs fast enough for the
    // processor's own prefetching, and asking ahead measured slower.
    if (!kSwapRedBlue && staysInside && v.step == 0 && u.step > 0 && u.step != int64_t{1} << kFractionBits) {
      if (columns.count == 0) kernels.planColumns(u.start, u.step, box.w, source.rowTexels, columns);
      const int64_t texelRow = v.start >> kFractionBits;
      const auto* texels = reinterpret_cast<const Uint32*>(source.texels + texelRow * pitch);
      if constexpr (kSums == Sums::kOpaque) {
        kernels.pick(texels, columns, row);
      } else {
        if (texelRow != pickedTexelRow) {
          picked.resize(static_cast<size_t>(box.w));
          kernels.pick(texels, columns, picked.data());
          pickedTexelRow = texelRow;
        }
        if constexpr (kSums == Sums::kGeneric) {
          kernels.tinted(picked.data(), row, box.w, copy.color);
        } else {
          kernels.plain(picked.data(), row, box.w);
        }
      }
      continue;
    }
    prefetchNextRow(row + target.pitch / 4 + first,
                    source.texels + ((firstV >> kFractionBits) + 1) * pitch + (firstU >> kFractionBits) * 4);
    drawRow<kSwapRedBlue, kSums>(kernels, source, row, u, v, first, last, copy.color);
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
  // Texel positions in 1/65536ths fit 31 bits, and so does a texel's index
  // from the picture's start: the loops gather texels by 32-bit index.
  return picture->w <= 32768 && picture->h <= 32768 && picture->pitch % 4 == 0 &&
         int64_t{picture->pitch / 4} * picture->h < (int64_t{1} << 31);
}

PixelTarget pixelTargetOf(SDL_Surface* surface) {
  if (surface == nullptr || surface->pixels == nullptr) return {};
  const Uint32 format = surface->format->format;
  if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return {};
  return PixelTarget{static_cast<Uint32*>(surface->pixels), surface->pitch, surface->w, surface->h};
}

Uint32 blendTinted(Uint32 pictureArgb, Uint32 below, SDL_Color tint) {
  portableRowKernels().tinted(&pictureArgb, &below, 1, tint);
  return below;
}

Uint32 blendPlain(Uint32 pictureArgb, Uint32 below) {
  portableRowKernels().plain(&pictureArgb, &below, 1);
  return below;
}

void blendFill(const PixelTarget& target, const SDL_Rect& rect, SDL_Color color) {
  const RowKernels& kernels = rowKernels();
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(reinterpret_cast<uint8_t*>(target.pixels) + y * target.pitch);
    kernels.fill(row + rect.x, rect.w, color);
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

bool copyStretchedFirst(const PixelTarget& target, const SDL_Rect& clip, const SDL_Surface* picture,
                        const RectCopy& copy, bool opaque) {
  if (target.pixels == nullptr || !readable(picture, copy) || !copy.angle.isZero()) return false;
  const SDL_Rect d = wholePixelsOf(copy.destination);
  SDL_Rect box{};
  if (!SDL_IntersectRect(&d, &clip, &box)) return true;
  const int64_t stepX = (int64_t{copy.source.w} << kFractionBits) / d.w;
  const int64_t stepY = (int64_t{copy.source.h} << kFractionBits) / d.h;
  const bool mirrorX = (copy.flip & SDL_FLIP_HORIZONTAL) != 0, mirrorY = (copy.flip & SDL_FLIP_VERTICAL) != 0;
  // The stretched picture's i-th column (row) of `count`, read from the far side when mirrored.
  auto at = [](int64_t step, int i, int count, bool mirrored) { return step / 2 + (mirrored ? count - 1 - i : i) * step; };
  auto walks = [&](int y, Walk& u, Walk& v) {
    u = Walk{at(stepX, box.x - d.x, d.w, mirrorX), mirrorX ? -stepX : stepX};
    v = Walk{at(stepY, y - d.y, d.h, mirrorY), 0};
  };
  if (tintedOrSeeThrough(copy.color)) {
    copyRowsOf<Sums::kGeneric>(target, box, picture, copy, true, walks);
  } else if (opaque) {
    copyRowsOf<Sums::kOpaque>(target, box, picture, copy, true, walks);
  } else {
    copyRowsOf<Sums::kPlain>(target, box, picture, copy, true, walks);
  }
  return true;
}

}  // namespace ge::detail
