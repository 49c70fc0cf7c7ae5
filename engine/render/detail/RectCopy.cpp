#include "render/detail/RectCopy.h"

#include <algorithm>
#include <cmath>

namespace ge::detail {
namespace {

constexpr float kPixelSlack = 1e-2f;
constexpr float kTexelSlack = 1e-3f;

bool sameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Each triangle leaves out one corner; the two must leave out opposite
// corners, so that they split the quad along a diagonal and cover it.
bool splitsAlongDiagonal(const int* indices, const int corner[4]) {
  int leftOut[2];
  for (int t = 0; t < 2; ++t) {
    const int* tri = indices + 3 * t;
    for (int k = 0; k < 3; ++k) {
      if (tri[k] < 0 || tri[k] > 3) return false;
    }
    if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2]) return false;
    leftOut[t] = 6 - tri[0] - tri[1] - tri[2];
  }
  auto opposite = [&](int p, int q) {
    return (leftOut[0] == corner[p] && leftOut[1] == corner[q]) || (leftOut[0] == corner[q] && leftOut[1] == corner[p]);
  };
  return opposite(0, 3) || opposite(1, 2);
}

// A texture coordinate on a texel edge: the texel index, or -1.
int onTexelEdge(float coordinate, int size) {
  const float texels = coordinate * static_cast<float>(size);
  const float edge = std::round(texels);
  return std::fabs(texels - edge) <= kTexelSlack ? static_cast<int>(edge) : -1;
}

}  // namespace

std::optional<RectCopy> asRectCopy(const SDL_Vertex* v, const int* indices, int textureWide, int textureHigh) {
  if (textureWide <= 0 || textureHigh <= 0) return std::nullopt;
  for (int i = 1; i < 4; ++i) {
    if (!sameColor(v[i].color, v[0].color)) return std::nullopt;
  }
  float uMin = v[0].tex_coord.x, uMax = uMin, vMin = v[0].tex_coord.y, vMax = vMin;
  for (int i = 1; i < 4; ++i) {
    uMin = std::min(uMin, v[i].tex_coord.x), uMax = std::max(uMax, v[i].tex_coord.x);
    vMin = std::min(vMin, v[i].tex_coord.y), vMax = std::max(vMax, v[i].tex_coord.y);
  }
  // Corners by texture position: a (uMin,vMin), b (uMax,vMin), c (uMin,vMax), d (uMax,vMax).
  int corner[4] = {-1, -1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    const bool atUMax = v[i].tex_coord.x == uMax, atUMin = v[i].tex_coord.x == uMin;
    const bool atVMax = v[i].tex_coord.y == vMax, atVMin = v[i].tex_coord.y == vMin;
    if (atUMin == atUMax || atVMin == atVMax) return std::nullopt;  // not a corner, or no area
    int& slot = corner[(atUMax ? 1 : 0) + (atVMax ? 2 : 0)];
    if (slot != -1) return std::nullopt;
    slot = i;
  }
  if (!splitsAlongDiagonal(indices, corner)) return std::nullopt;
  const SDL_FPoint a = v[corner[0]].position, b = v[corner[1]].position;
  const SDL_FPoint c = v[corner[2]].position, d = v[corner[3]].position;
  const float ux = b.x - a.x, uy = b.y - a.y;  // along the texture's rows
  const float vx = c.x - a.x, vy = c.y - a.y;  // along its columns
  if (std::fabs(a.x + ux + vx - d.x) > kPixelSlack || std::fabs(a.y + uy + vy - d.y) > kPixelSlack) {
    return std::nullopt;
  }
  const float width = std::hypot(ux, uy), height = std::hypot(vx, vy);
  if (width <= 0 || height <= 0) return std::nullopt;
  // Square corners: a sheared quad is no rectangle.
  if (std::fabs(ux * vx + uy * vy) > 1e-4f * width * height) return std::nullopt;
  const int left = onTexelEdge(uMin, textureWide), right = onTexelEdge(uMax, textureWide);
  const int top = onTexelEdge(vMin, textureHigh), bottom = onTexelEdge(vMax, textureHigh);
  if (left < 0 || right < 0 || top < 0 || bottom < 0) return std::nullopt;

  RectCopy copy;
  copy.source = SDL_Rect{left, top, right - left, bottom - top};
  copy.color = v[0].color;
  // Rows run along the screen's x axis after a clockwise turn of `angle`;
  // on a mirrored quad they run against it, so the picture is flipped first.
  const bool mirrored = ux * vy - uy * vx < 0;
  copy.flip = mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
  const double rowX = mirrored ? -ux : ux, rowY = mirrored ? -uy : uy;
  const bool axisAligned = std::fabs(rowY) <= kPixelSlack && rowX > 0;
  copy.angle = axisAligned ? Angle() : Angle::fromRadians(std::atan2(rowY, rowX));
  const float centreX = a.x + (ux + vx) / 2, centreY = a.y + (uy + vy) / 2;
  copy.destination = SDL_FRect{centreX - width / 2, centreY - height / 2, width, height};
  return copy;
}

std::optional<SDL_Rect> asUprightFill(const SDL_Vertex* v, const int* indices) {
  for (int i = 1; i < 4; ++i) {
    if (!sameColor(v[i].color, v[0].color)) return std::nullopt;
  }
  float left = v[0].position.x, right = left, top = v[0].position.y, bottom = top;
  for (int i = 0; i < 4; ++i) {
    if (v[i].position.x != std::round(v[i].position.x) || v[i].position.y != std::round(v[i].position.y)) {
      return std::nullopt;
    }
    left = std::min(left, v[i].position.x), right = std::max(right, v[i].position.x);
    top = std::min(top, v[i].position.y), bottom = std::max(bottom, v[i].position.y);
  }
  if (left == right || top == bottom) return std::nullopt;
  // Corners by place: a top-left, b top-right, c bottom-left, d bottom-right.
  int corner[4] = {-1, -1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    const bool atRight = v[i].position.x == right, atLeft = v[i].position.x == left;
    const bool atBottom = v[i].position.y == bottom, atTop = v[i].position.y == top;
    if (!(atLeft || atRight) || !(atTop || atBottom)) return std::nullopt;
    int& slot = corner[(atRight ? 1 : 0) + (atBottom ? 2 : 0)];
    if (slot != -1) return std::nullopt;
    slot = i;
  }
  if (!splitsAlongDiagonal(indices, corner)) return std::nullopt;
  return SDL_Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                  static_cast<int>(bottom - top)};
}

}  // namespace ge::detail
