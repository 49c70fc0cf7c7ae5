#include "render/detail/SdlQuadCopy.h"

#include <cstring>

namespace ge::detail {
namespace {

bool sameColor(SDL_Color a, SDL_Color b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// SDL's corner picks among the second triangle's vertices: a top-left and a
// bottom-right one by its own comparisons, whatever the quad is.
int topLeftOf(const SDL_Vertex* v, const int* k) {
  const SDL_FPoint p0 = v[k[0]].position, p1 = v[k[1]].position, p2 = v[k[2]].position;
  if (p0.x <= p1.x && p0.y <= p1.y) return p0.x <= p2.x && p0.y <= p2.y ? k[0] : k[2];
  return p1.x <= p2.x && p1.y <= p2.y ? k[1] : k[2];
}

int bottomRightOf(const SDL_Vertex* v, const int* k) {
  const SDL_FPoint p0 = v[k[0]].position, p1 = v[k[1]].position, p2 = v[k[2]].position;
  if (p0.x >= p1.x && p0.y >= p1.y) return p0.x >= p2.x && p0.y >= p2.y ? k[0] : k[2];
  return p1.x >= p2.x && p1.y >= p2.y ? k[1] : k[2];
}

int otherThan(const int* k, int a, int b) {
  for (int i = 0; i < 2; ++i) {
    if (k[i] != a && k[i] != b) return k[i];
  }
  return k[2];
}

// The corner `c` makes a right angle with the diagonal a-b along the axes.
bool squareCorner(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c) {
  return (a.x == c.x && b.y == c.y) || (a.y == c.y && b.x == c.x);
}

// Along the edges from `c` to the diagonal's ends the texture changes in one
// coordinate only, the one of the edge's own axis: not turned a quarter.
bool alongTheAxes(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
  if (a.position.x == c.position.x) return a.tex_coord.x == c.tex_coord.x && b.tex_coord.y == c.tex_coord.y;
  return a.tex_coord.y == c.tex_coord.y && b.tex_coord.x == c.tex_coord.x;
}

}  // namespace

bool sdlTakesAsQuad(const SDL_Vertex* v, const int* first, const int* second) {
  int shared = 0;
  for (int j = 0; j < 3; ++j) {
    shared += first[j] == second[0] || first[j] == second[1] || first[j] == second[2] ? 1 : 0;
  }
  if (shared != 2) return false;
  const int a = topLeftOf(v, second), b = bottomRightOf(v, second);
  const int c = otherThan(second, a, b), c2 = otherThan(first, a, b);
  return squareCorner(v[a].position, v[b].position, v[c].position) &&
         squareCorner(v[a].position, v[b].position, v[c2].position) && sameColor(v[a].color, v[b].color) &&
         sameColor(v[a].color, v[c].color) && sameColor(v[a].color, v[c2].color);
}

std::optional<SdlQuadCopy> sdlQuadCopyOf(const SDL_Vertex* v, const int* indices, int textureWide,
                                         int textureHigh) {
  const int* first = indices;
  const int* second = indices + 3;
  if (!sdlTakesAsQuad(v, first, second)) return std::nullopt;
  const int a = topLeftOf(v, second), b = bottomRightOf(v, second);
  const int c = otherThan(second, a, b), c2 = otherThan(first, a, b);
  // SDL would copy a quarter-turned quad upright: the engine never sends it one.
  if (!alongTheAxes(v[a], v[b], v[c]) || !alongTheAxes(v[a], v[b], v[c2])) return std::nullopt;
  // Single-precision sums, truncated, as SDL works them out.
  SDL_Rect s;
  s.x = static_cast<int>(v[a].tex_coord.x * static_cast<float>(textureWide));
  s.y = static_cast<int>(v[a].tex_coord.y * static_cast<float>(textureHigh));
  s.w = static_cast<int>(v[b].tex_coord.x * static_cast<float>(textureWide) - static_cast<float>(s.x));
  s.h = static_cast<int>(v[b].tex_coord.y * static_cast<float>(textureHigh) - static_cast<float>(s.y));
  if (s.w == 0 || s.h == 0) return std::nullopt;
  SdlQuadCopy copy;
  copy.color = v[second[0]].color;
  int flip = SDL_FLIP_NONE;
  if (s.w < 0) {
    flip |= SDL_FLIP_HORIZONTAL;
    s.w = -s.w;
    s.x -= s.w;
  }
  if (s.h < 0) {
    flip |= SDL_FLIP_VERTICAL;
    s.h = -s.h;
    s.y -= s.h;
  }
  copy.flip = static_cast<SDL_RendererFlip>(flip);
  // SDL cuts the source to the texture before copying.
  const SDL_Rect whole{0, 0, textureWide, textureHigh};
  if (!SDL_IntersectRect(&s, &whole, &copy.source)) return std::nullopt;
  const float left = v[a].position.x, top = v[a].position.y;
  copy.destination = SDL_Rect{static_cast<int>(left), static_cast<int>(top),
                              static_cast<int>(v[b].position.x - left), static_cast<int>(v[b].position.y - top)};
  return copy;
}

}  // namespace ge::detail
