#pragma once
// A call's triangles in the form the backend sends them to SDL: corners on
// whole pixels (software renderer) and texture coordinates off texel edges
// (see DrawCall), and, for a texture drawn by the software renderer, each
// triangle whose texture runs across the screen's axes (a quarter turn) as
// three about its centroid: SDL takes two such triangles that form an
// upright rectangle for a plain rectangle copy and would lose the turn.

#include <SDL.h>

#include <vector>

namespace ge::detail {

struct SendRules {
  bool software = false;  // corners put on whole pixels
  bool guardTurns = false;
  int textureWide = 0;  // texels; 0 for flat colour
  int textureHigh = 0;
};

// Appends `exact` (output pixels, unrounded) and the triangles of `indices`
// (checked to lie within `exact`) to `vertices` and `sent`, whose indices
// count from the vertices already there.
void appendSentTriangles(const SendRules& rules, const std::vector<SDL_Vertex>& exact, const int* indices,
                         int indexCount, std::vector<SDL_Vertex>& vertices, std::vector<int>& sent);

// Whether SDL fills every triangle of `sent` (indices into `vertices`)
// itself: it pairs each triangle with the one before it that it has not
// drawn yet, and copies a pair that forms a rectangle as one (see
// sdlTakesAsQuad).
bool sdlFillsEveryTriangle(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& sent);

}  // namespace ge::detail
