/*
 * Fills one textured triangle by testing the centre of each pixel in its clipped bounding box
 * against three integer edge functions. fillTriangle first turns the vertices into whole texels
 * and half pixels, then pulls the far texel edge inwards and clips the box, before walking it row
 * by row. The three edge values serve twice: their signs decide coverage, and their sizes weight
 * the corners' texels and colours. Each covered pixel then goes through tintedOver, which blends
 * the picture's texel onto the target in place.
 */
#include "render/detail/TriangleFill.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ge::detail {
namespace {

// SDL keeps triangle corners in halves of a pixel.
constexpr int kHalfBits = 1;

struct Corner {
  SDL_Point texel;
  SDL_Point at;  // half pixels
  SDL_Color color;
};

// Twice the signed area of the triangle a, b, (cx, cy), positive when it runs clockwise with y
// growing downwards. Half-pixel corners (0,0), (8,0), (0,8) give 8 * 8 - 0 * 0 = 64.
int cross(const SDL_Point& a, const SDL_Point& b, int cx, int cy) {
  return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

// With y growing downwards, a clockwise triangle's top edge runs right and its left edges run up;
// the other winding reverses both. A centre exactly on an edge shared by two triangles then
// belongs to one of them, so a seam is neither left open nor blended twice.
bool topLeft(const SDL_Point& a, const SDL_Point& b, bool clockwise) {
  if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
  return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

bool sameColor(SDL_Color a, SDL_Color b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// SDL multiplies these in 32-bit ints, wrapping on overflow.
int wrappedProduct(int a, int b) {
  // Unsigned multiplication wraps by definition, where signed overflow would be undefined.
  return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

Corner cornerOf(const SDL_Vertex& v, int textureWide, int textureHigh) {
  // The casts drop the fraction before the shift, so x = 10.9 becomes pixel 10, or 20 half pixels.
  // In these units a pixel's centre, 21 here, is a whole number too.
  return Corner{{static_cast<int>(v.tex_coord.x * static_cast<float>(textureWide)),
                 static_cast<int>(v.tex_coord.y * static_cast<float>(textureHigh))},
                {static_cast<int>(v.position.x) << kHalfBits, static_cast<int>(v.position.y) << kHalfBits},
                v.color};
}

// The texel coordinates interpolate up to the largest corner's included:
// SDL moves corners on that edge one texel in.
void keepTexelsInside(Corner c[3]) {
  const int minX = std::min({c[0].texel.x, c[1].texel.x, c[2].texel.x});
  const int maxX = std::max({c[0].texel.x, c[1].texel.x, c[2].texel.x});
  const int minY = std::min({c[0].texel.y, c[1].texel.y, c[2].texel.y});
  const int maxY = std::max({c[0].texel.y, c[1].texel.y, c[2].texel.y});
  for (int i = 0; i < 3; ++i) {
    // An axis on which all three corners agree is left alone, since moving them would select a
    // different texel. Corners at 0 and 32 become 0 and 31.
    if (maxX > minX && c[i].texel.x == maxX) --c[i].texel.x;
    if (maxY > minY && c[i].texel.y == maxY) --c[i].texel.y;
  }
}

SDL_Rect boundsOf(const Corner c[3]) {
  const int minX = std::min({c[0].at.x, c[1].at.x, c[2].at.x}), maxX = std::max({c[0].at.x, c[1].at.x, c[2].at.x});
  const int minY = std::min({c[0].at.y, c[1].at.y, c[2].at.y}), maxY = std::max({c[0].at.y, c[1].at.y, c[2].at.y});
  // The column at maxX is left out: corners sit on whole pixels, so that column's centre already
  // lies past the triangle.
  return SDL_Rect{minX >> kHalfBits, minY >> kHalfBits, (maxX - minX) >> kHalfBits, (maxY - minY) >> kHalfBits};
}

// SDL's intersection, which may leave a negative size where nothing overlaps.
SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) return SDL_Rect{0, 0, 0, 0};
  const int left = std::max(a.x, b.x), right = std::min(a.x + a.w, b.x + b.w);
  const int top = std::max(a.y, b.y), bottom = std::min(a.y + a.h, b.y + b.h);
  return SDL_Rect{left, top, right - left, bottom - top};
}

// SDL's blend of a tinted texel (ARGB) over the pixel below, channel by
// channel: tint, then the texel weighted by its alpha and what is below by
// the rest, each product divided by 255 and rounded down. An opaque picture
// at full alpha, which SDL copies, comes out the same.
Uint32 tintedOver(Uint32 texel, Uint32 below, SDL_Color tint) {
  // The product rounds down, so a faint texel can vanish: alpha 1 under tint alpha 254 gives 0 and
  // leaves the target untouched.
  const unsigned a = (texel >> 24) * tint.a / 255;
  if (a == 0) return below;
  const unsigned rest = 255 - a;
  auto mix = [&](int shift, unsigned k) {
    // With a = 128, a tinted channel of 200 over 100 gives 200 * 128 / 255 = 100 plus 127 * 100 /
    // 255 = 49, so 149. As a and rest add up to 255, the sum stays within its byte.
    const unsigned c = ((texel >> shift) & 0xff) * k / 255;
    return (c * a / 255 + rest * ((below >> shift) & 0xff) / 255) << shift;
  };
  return (a + rest * (below >> 24) / 255) << 24 | mix(16, tint.r) | mix(8, tint.g) | mix(0, tint.b);
}

}  // namespace

bool fillsFrom(const SDL_Surface* picture) {
  return picture != nullptr && picture->pixels != nullptr && picture->format->format == SDL_PIXELFORMAT_ARGB8888;
}

void fillTriangle(const PixelTarget& target, const SDL_Rect& clip, const SDL_Surface* picture,
                  const SDL_Vertex* const corners[3]) {
  if (target.pixels == nullptr || !fillsFrom(picture)) return;
  Corner c[3];
  for (int i = 0; i < 3; ++i) c[i] = cornerOf(*corners[i], picture->w, picture->h);
  const SDL_Point &d0 = c[0].at, &d1 = c[1].at, &d2 = c[2].at;
  int area = cross(d0, d1, d2.x, d2.y);
  // A flat triangle covers nothing, and area is the divisor of the sums below.
  if (area == 0) return;
  keepTexelsInside(c);
  const SDL_Rect box = intersect(intersect(boundsOf(c), SDL_Rect{0, 0, target.width, target.height}), clip);
  if (box.w <= 0 || box.h <= 0) return;
  const bool clockwise = area > 0;
  area = std::abs(area);
  // Flipping the sign for the other winding makes the three edge values non-negative inside, and
  // at each point they add up to area.
  const int sign = clockwise ? 1 : -1;
  // Steps of each edge function along a row and down a column.
  const int stepX0 = sign * ((d1.y - d2.y) << kHalfBits), stepY0 = sign * ((d2.x - d1.x) << kHalfBits);
  const int stepX1 = sign * ((d2.y - d0.y) << kHalfBits), stepY1 = sign * ((d0.x - d2.x) << kHalfBits);
  const int stepX2 = sign * ((d0.y - d1.y) << kHalfBits), stepY2 = sign * ((d1.x - d0.x) << kHalfBits);
  const int px = (box.x << kHalfBits) + (1 << kHalfBits) / 2, py = (box.y << kHalfBits) + (1 << kHalfBits) / 2;
  // Each value belongs to the corner opposite its edge. For the corners (0,0), (8,0), (0,8), pixel
  // (0,0) has its centre at (1,1) and gets 48, 8 and 8, together 64.
  int row0 = sign * cross(d1, d2, px, py), row1 = sign * cross(d2, d0, px, py), row2 = sign * cross(d0, d1, px, py);
  // Edge values are whole numbers, so a bias of -1 rejects exactly the centres lying on an edge
  // that is neither top nor left.
  const int bias0 = topLeft(d1, d2, clockwise) ? 0 : -1;
  const int bias1 = topLeft(d2, d0, clockwise) ? 0 : -1;
  const int bias2 = topLeft(d0, d1, clockwise) ? 0 : -1;
  const SDL_Point &s0 = c[0].texel, &s1 = c[1].texel, &s2 = c[2].texel;
  const int64_t s2s0x = s0.x - s2.x, s2s1x = s1.x - s2.x, s2s0y = s0.y - s2.y, s2s1y = s1.y - s2.y;
  const int64_t s2AreaX = wrappedProduct(s2.x, area), s2AreaY = wrappedProduct(s2.y, area);
  const bool uniform = sameColor(c[0].color, c[1].color) && sameColor(c[1].color, c[2].color);
  const auto* texels = static_cast<const uint8_t*>(picture->pixels);
  for (int y = 0; y < box.h; ++y, row0 += stepY0, row1 += stepY1, row2 += stepY2) {
    auto* out = reinterpret_cast<Uint32*>(reinterpret_cast<uint8_t*>(target.pixels) + (box.y + y) * target.pitch) + box.x;
    int w0 = row0, w1 = row1, w2 = row2;
    for (int x = 0; x < box.w; ++x, w0 += stepX0, w1 += stepX1, w2 += stepX2) {
      if (w0 + bias0 < 0 || w1 + bias1 < 0 || w2 + bias2 < 0) continue;
      const int tx = static_cast<int>((int64_t{w0} * s2s0x + int64_t{w1} * s2s1x + s2AreaX) / area);
      const int ty = static_cast<int>((int64_t{w0} * s2s0y + int64_t{w1} * s2s1y + s2AreaY) / area);
      // Texture coordinates outside the picture are not wrapped or clamped: such pixels keep what
      // the target holds, and the read below stays in bounds.
      if (tx < 0 || ty < 0 || tx >= picture->w || ty >= picture->h) continue;
      Uint32 texel = 0;
      std::memcpy(&texel, texels + ty * picture->pitch + tx * 4, sizeof texel);
      SDL_Color tint = c[0].color;
      if (!uniform) {
        auto mix = [&](Uint8 SDL_Color::*channel) {
          return static_cast<Uint8>((int64_t{w0} * (c[0].color.*channel) + int64_t{w1} * (c[1].color.*channel) +
                                     int64_t{w2} * (c[2].color.*channel)) / area);
        };
        tint = SDL_Color{mix(&SDL_Color::r), mix(&SDL_Color::g), mix(&SDL_Color::b), mix(&SDL_Color::a)};
      }
      out[x] = tintedOver(texel, out[x], tint);
    }
  }
}

}  // namespace ge::detail
