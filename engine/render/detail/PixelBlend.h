#pragma once
// Drawing straight into 32-bit output pixels, for backends that own them:
// the same sums as SDL's software renderer, without its detours. SDL blends
// a tinted or see-through picture through generic per-pixel code, and turns
// a picture by first scaling and rotating the whole of it into scratch
// surfaces; here each output pixel inside the turned rectangle is worked out
// once, straight from the picture.

#include <SDL.h>

#include "render/detail/RectCopy.h"

namespace ge::detail {

// Output pixels: ARGB8888, or RGB888 (a window surface without alpha; its
// top byte is written but means nothing).
struct PixelTarget {
  Uint32* pixels = nullptr;
  int pitch = 0;  // bytes from one row to the next
  int width = 0;
  int height = 0;
};

// The target of `surface` when its format is one the functions below write;
// empty pixels otherwise.
PixelTarget pixelTargetOf(SDL_Surface* surface);

// SDL's blend of a picture pixel (ARGB) over `below` when the picture is
// tinted or its alpha lowered: each product divided by 255, rounded down.
Uint32 blendTinted(Uint32 pictureArgb, Uint32 below, SDL_Color tint);
// SDL's blend of an untinted picture pixel at full opacity; its own blitter
// weights by 256ths: (picture x a) / 256 + (below x (255 - a)) / 256.
Uint32 blendPlain(Uint32 pictureArgb, Uint32 below);

// Blends `color` over `rect` (inside the target) with SDL's fill sums.
void blendFill(const PixelTarget& target, const SDL_Rect& rect, SDL_Color color);

// Draws `copy` of `picture` (ABGR8888, which RGBA32 is here, or ARGB8888) into the target inside
// `clip` (within the target): an output pixel is covered when its centre,
// turned back about the destination's centre, falls inside the destination,
// and takes the texel under that point. False when the picture's format or
// size is not one this handles; nothing is drawn then.
bool copyTurned(const PixelTarget& target, const SDL_Rect& clip, const SDL_Surface* picture, const RectCopy& copy);

// Draws an upright, unmirrored `copy` whose destination is whole pixels and
// lies wholly inside `clip` as SDL's software renderer would: texels picked
// in SDL's own steps, with the sums SDL uses for such a copy (`opaque`: the
// picture is opaque and copied without blending). False, drawing nothing,
// for any other copy, or one `copyTurned` would refuse.
bool copyUpright(const PixelTarget& target, const SDL_Rect& clip, const SDL_Surface* picture, const RectCopy& copy,
                 bool opaque);
// Draws `copy` (destination on whole pixels, not turned, perhaps mirrored)
// as SDL's software renderer draws a copy it first stretches to the
// destination's size on its own (a mirrored copy, or one that reaches past
// the output's edges) or copies at one texel a pixel: texels picked in SDL's
// steps across the whole destination, mirrored where the copy is, and put
// over the output inside `clip` with the sums of a copy at one texel a pixel.
// False, drawing nothing, for a copy `copyTurned` would refuse.
bool copyStretchedFirst(const PixelTarget& target, const SDL_Rect& clip, const SDL_Surface* picture,
                        const RectCopy& copy, bool opaque);
// Whether the functions here read `picture`'s pixels: its format and size.
bool picturesReadable(const SDL_Surface* picture);
// Whether copyUpright would draw `copy`.
bool uprightCopyFits(const SDL_Rect& clip, const SDL_Surface* picture, const RectCopy& copy);

}  // namespace ge::detail
