#pragma once
// How SDL's software renderer reads the two triangles of a quad that is an
// upright rectangle in one colour: as one copy of a rectangle of texels
// (SDL_RenderCopy), mirrored (SDL_RenderCopyEx without a turn) where the
// texture runs right to left or bottom to top. It takes the rectangle's
// texels by truncating the texture coordinates of its top-left and
// bottom-right corners, so a mirrored copy can lose a texel that an upright
// one keeps; the engine must take the same ones to draw the same pixels.

#include <SDL.h>

#include <optional>

namespace ge::detail {

struct SdlQuadCopy {
  SDL_Rect source;       // texels, inside the texture
  SDL_Rect destination;  // output pixels, as SDL truncates them
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  SDL_Color color{255, 255, 255, 255};
};

// Whether SDL takes the triangles `first` and `second` (3 indices into `v`
// each, in the order sent) as one rectangle: two shared corners, square
// along the axes, one colour. It then copies (or, with no texels, fills)
// the rectangle instead of filling the triangles.
bool sdlTakesAsQuad(const SDL_Vertex* v, const int* first, const int* second);

// `sent` (4) are the vertices exactly as they go to SDL (output pixels,
// texture coordinates), `indices` (6) its two triangles. Nothing when SDL
// would fill the triangles instead, or copy nothing, and when the texture
// runs across the quad's axes (a quarter turn, which SDL would lose).
std::optional<SdlQuadCopy> sdlQuadCopyOf(const SDL_Vertex* sent, const int* indices, int textureWide,
                                         int textureHigh);

}  // namespace ge::detail
