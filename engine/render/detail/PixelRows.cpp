#include "render/detail/PixelRows.h"

#include <cstring>
#include <vector>

#include "resources/detail/PixelLanes.h"

namespace ge::detail {
namespace {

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

// At alpha 255 SDL skips the weighting, which then changes nothing. No
// channel carries: both parts sum to <= 255.
inline void tintedOver(const Pixels& picture, Pixels& below, SDL_Color tint) {
  const Channels p = split(picture), d = split(below);
  const Channel a = div255(p.a * static_cast<std::uint16_t>(tint.a)), rest = 255 - a;
  auto mix = [&](Channel c, std::uint16_t k, Channel under) {
    return div255(div255(c * k) * a) + div255(under * rest);
  };
  join(Channels{a + div255(d.a * rest), mix(p.r, tint.r, d.r), mix(p.g, tint.g, d.g), mix(p.b, tint.b, d.b)}, below);
}

// SDL's own blitter weighs each half in 256ths, rounded down, the picture's
// alpha counting as 255 in its own channel.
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

// Runs `blend(picture, below)` over the row a block of lanes at a time, the
// last block padded with clear pixels.
template <class Blend>
void blendRow(const Uint32* picture, Uint32* below, int count, Blend blend) {
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    Pixels p, d;
    std::memcpy(&p, picture + i, sizeof p);
    std::memcpy(&d, below + i, sizeof d);
    blend(p, d);
    std::memcpy(below + i, &d, sizeof d);
  }
  if (i < count) {
    const size_t rest = static_cast<size_t>(count - i) * sizeof(Uint32);
    Pixels p{}, d{};
    std::memcpy(&p, picture + i, rest);
    std::memcpy(&d, below + i, rest);
    blend(p, d);
    std::memcpy(below + i, &d, rest);
  }
}

// Most of an upright sprite is wholly opaque or wholly clear: SDL's blitter
// copies or skips such pixels, and so does a block of them here.
void plainRow(const Uint32* picture, Uint32* below, int count) noexcept {
  blendRow(picture, below, count, [](const Pixels& p, Pixels& d) {
    std::uint64_t pairs[kLanes / 2];
    std::memcpy(pairs, &p, sizeof pairs);
    std::uint64_t all = ~std::uint64_t{0}, any = 0;
    for (std::uint64_t pair : pairs) all &= pair, any |= pair;
    constexpr std::uint64_t kAlphas = 0xff000000ff000000u;
    if ((all & kAlphas) == kAlphas) {
      d = p;
    } else if ((any & kAlphas) != 0) {
      plainOver(p, d);
    }
  });
}

void tintedRow(const Uint32* picture, Uint32* below, int count, SDL_Color tint) noexcept {
  blendRow(picture, below, count, [tint](const Pixels& p, Pixels& d) { tintedOver(p, d, tint); });
}

// The colour weighed by its alpha, what is below by the rest, each product
// divided by 255 and rounded down: tables make that four look-ups a pixel.
void fillRow(Uint32* pixels, int count, SDL_Color color) noexcept {
  auto mul = [](unsigned x, unsigned y) { return x * y / 255; };
  const unsigned a = color.a;
  std::uint8_t kept[256];
  for (unsigned x = 0; x < 256; ++x) kept[x] = static_cast<std::uint8_t>(mul(255 - a, x));
  const Uint32 added = a << 24 | mul(color.r, a) << 16 | mul(color.g, a) << 8 | mul(color.b, a);
  for (int x = 0; x < count; ++x) {
    const Uint32 p = pixels[x];
    const Uint32 below = Uint32{kept[p >> 24]} << 24 | Uint32{kept[(p >> 16) & 0xff]} << 16 |
                         Uint32{kept[(p >> 8) & 0xff]} << 8 | kept[p & 0xff];
    pixels[x] = below + added;  // no channel carries: kept + added <= 255
  }
}

void gatherRow(const std::uint8_t* texels, int pitch, int, std::int64_t u, std::int64_t du, std::int64_t v,
               std::int64_t dv, int count, Uint32* out) noexcept {
  if (dv == 0) {
    const std::uint8_t* row = texels + (v >> 16) * pitch;
    for (int k = 0; k < count; ++k, u += du) std::memcpy(out + k, row + (u >> 16) * 4, sizeof(Uint32));
    return;
  }
  for (int k = 0; k < count; ++k, u += du, v += dv) {
    std::memcpy(out + k, texels + (v >> 16) * pitch + (u >> 16) * 4, sizeof(Uint32));
  }
}

// Stepping along the row, as the gather does, costs less here than reading
// a table of columns.
void planColumns(std::int64_t u0, std::int64_t du, int count, int, ColumnPlan& plan) {
  plan.count = count;
  plan.u0 = u0;
  plan.du = du;
}

void pickRow(const Uint32* row, const ColumnPlan& plan, Uint32* out) noexcept {
  gatherRow(reinterpret_cast<const std::uint8_t*>(row), 0, 0, plan.u0, plan.du, 0, 0, plan.count, out);
}

constexpr RowKernels kPortable{"portable", plainRow, tintedRow, fillRow, gatherRow, planColumns, pickRow};

std::vector<const RowKernels*> kernelsRun() {
  std::vector<const RowKernels*> sets{&kPortable};
  if (const RowKernels* k = sse2RowKernels()) sets.push_back(k);
  if (const RowKernels* k = sse41RowKernels()) sets.push_back(k);
  if (const RowKernels* k = avx2RowKernels()) sets.push_back(k);
  return sets;
}

}  // namespace

const RowKernels& portableRowKernels() { return kPortable; }

std::span<const RowKernels* const> rowKernelsOnThisProcessor() {
  static const std::vector<const RowKernels*> sets = kernelsRun();
  return sets;
}

const RowKernels& rowKernels() {
  static const RowKernels& widest = *rowKernelsOnThisProcessor().back();
  return widest;
}

}  // namespace ge::detail
