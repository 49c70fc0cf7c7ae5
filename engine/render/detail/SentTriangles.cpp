/*
 * Turns a draw call's vertices and indices into the lists sent to SDL, and predicts whether SDL
 * will draw those lists triangle by triangle. Vertices are adjusted and appended first, so the
 * turn test and the centroids work on the values SDL receives, not on the exact ones. Both output
 * lists only grow, so several calls can share them.
 */
#include "render/detail/SentTriangles.h"

#include <cmath>

#include "core/Log.h"
#include "render/detail/DrawCall.h"
#include "render/detail/SdlQuadCopy.h"

namespace ge::detail {
namespace {

// True when the triangle's texture runs across the screen axes (texture u
// follows screen y): a quarter turn.
bool swapsAxes(const SDL_Vertex& v0, const SDL_Vertex& v1, const SDL_Vertex& v2) {
  // Solves for the change of u and v per screen pixel. For corners (0,0), (10,0), (0,10) with
  // texture (0,0), (0,1), (1,0), det is 100, duDy and dvDx are 0.1 and the others 0, so the axes
  // are swapped. A tie, as at 45 degrees, counts as not swapped.
  const float a = v1.position.x - v0.position.x, b = v1.position.y - v0.position.y;
  const float c = v2.position.x - v0.position.x, d = v2.position.y - v0.position.y;
  const float det = a * d - b * c;
  // Without area the gradients are undefined, and the divisions below would blow up.
  if (std::fabs(det) < 1e-6f) return false;
  const float p = v1.tex_coord.x - v0.tex_coord.x, q = v1.tex_coord.y - v0.tex_coord.y;
  const float r = v2.tex_coord.x - v0.tex_coord.x, s = v2.tex_coord.y - v0.tex_coord.y;
  const float duDx = (p * d - r * b) / det, duDy = (r * a - p * c) / det;
  const float dvDx = (q * d - s * b) / det, dvDy = (s * a - q * c) / det;
  return std::fabs(duDx) + std::fabs(dvDy) < std::fabs(duDy) + std::fabs(dvDx);
}

SDL_Vertex centroid(const SDL_Vertex& v0, const SDL_Vertex& v1, const SDL_Vertex& v2) {
  auto avg = [](float x, float y, float z) { return (x + y + z) / 3; };
  // The sum is taken as int, so it cannot wrap; adding 1 rounds to nearest (1, 1, 0 gives 1), and
  // three equal channels keep their value.
  auto avg8 = [](Uint8 x, Uint8 y, Uint8 z) { return static_cast<Uint8>((x + y + z + 1) / 3); };
  return SDL_Vertex{{avg(v0.position.x, v1.position.x, v2.position.x), avg(v0.position.y, v1.position.y, v2.position.y)},
                    {avg8(v0.color.r, v1.color.r, v2.color.r), avg8(v0.color.g, v1.color.g, v2.color.g),
                     avg8(v0.color.b, v1.color.b, v2.color.b), avg8(v0.color.a, v1.color.a, v2.color.a)},
                    {avg(v0.tex_coord.x, v1.tex_coord.x, v2.tex_coord.x),
                     avg(v0.tex_coord.y, v1.tex_coord.y, v2.tex_coord.y)}};
}

}  // namespace

void appendSentTriangles(const SendRules& rules, const std::vector<SDL_Vertex>& exact, const int* indices,
                         int indexCount, std::vector<SDL_Vertex>& vertices, std::vector<int>& sent) {
  const int vertexCount = static_cast<int>(exact.size());
  // Taken before anything is appended: with 4 vertices present, index 2 becomes 6.
  const int base = static_cast<int>(vertices.size());
  for (const SDL_Vertex& v : exact) {
    const SDL_FPoint uv{onTexelEdge(v.tex_coord.x, rules.textureWide), onTexelEdge(v.tex_coord.y, rules.textureHigh)};
    vertices.push_back(SDL_Vertex{rules.software ? onWholePixel(v.position) : v.position, v.color, uv});
  }
  for (int i = 0; i + 2 < indexCount; i += 3) {
    const int i0 = indices[i], i1 = indices[i + 1], i2 = indices[i + 2];
    GE_EXPECT(i0 >= 0 && i0 < vertexCount && i1 >= 0 && i1 < vertexCount && i2 >= 0 && i2 < vertexCount,
              "triangle index out of range");
    const int k0 = base + i0, k1 = base + i1, k2 = base + i2;
    if (rules.guardTurns && swapsAxes(vertices[k0], vertices[k1], vertices[k2])) {
      const int centre = static_cast<int>(vertices.size());
      vertices.push_back(centroid(vertices[k0], vertices[k1], vertices[k2]));
      // Each edge in turn joins the centroid, which keeps the triangle's winding and covers the
      // same area.
      sent.insert(sent.end(), {k0, k1, centre, k1, k2, centre, k2, k0, centre});
      continue;
    }
    sent.insert(sent.end(), {k0, k1, k2});
  }
}

bool sdlFillsEveryTriangle(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& sent) {
  const int* pending = nullptr;
  for (size_t i = 0; i + 2 < sent.size(); i += 3) {
    const int* triangle = sent.data() + i;
    if (pending != nullptr && sdlTakesAsQuad(vertices.data(), pending, triangle)) return false;
    // No reset is needed after a pair, since the first one found ends the search.
    pending = triangle;
  }
  return true;
}

}  // namespace ge::detail
