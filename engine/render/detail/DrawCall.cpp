/*
 * Sorts one draw call into flags, and into the rectangles or fill that go with them. describe() is
 * the way in: it resets the call, checks that the indices come as quads, then hands a pictured
 * call to describeTextured() and a lone flat quad to describeFill(). A textured call is tried as
 * one turned copy, then as upright copies, then as copies mirrored or cut by an edge; what none of
 * these takes may still be listed as triangles. The results share the DrawCall's vectors, and the
 * flags say which of them hold for this call.
 */
#include "render/detail/DrawCall.h"

#include <algorithm>
#include <cmath>

#include "render/detail/PixelBlend.h"
#include "render/detail/SdlQuadCopy.h"
#include "render/detail/SentTriangles.h"
#include "render/detail/TriangleFill.h"

namespace ge::detail {
namespace {

bool opaqueColours(const std::vector<SDL_Vertex>& vertices) {
  return std::all_of(vertices.begin(), vertices.end(), [](const SDL_Vertex& v) { return v.color.a == 255; });
}

// A whole-texel coordinate as SDL cuts it (see onTexelEdge).
float texelsOf(float coordinate, int size) {
  // The nudge must come before the floor: with size 10, a coordinate giving 2.9999 texels becomes
  // 3.01 and is cut to 3, where a bare floor would give 2.
  return std::floor(onTexelEdge(coordinate, size) * static_cast<float>(size)) / static_cast<float>(size);
}

// Each quad's upright copy as SDL would place it; none when any quad is not one.
DrawFlags describeUpright(const CallContext& context, const SDL_Surface* picture,
                          const std::vector<SDL_Vertex>& vertices, const int* indices, int quads,
                          std::vector<RectCopy>& copies) {
  DrawFlags seen = 0;
  for (int q = 0; q < quads; ++q) {
    int local[6];
    for (int k = 0; k < 6; ++k) {
      // Quad q must use only its own four vertices, 4q to 4q+3: for q = 2, index 9 becomes 1,
      // while index 7 becomes -1 and ends the attempt.
      local[k] = indices[6 * q + k] - 4 * q;
      if (local[k] < 0 || local[k] > 3) return 0;
    }
    SDL_Vertex rounded[4];
    for (int i = 0; i < 4; ++i) {
      const SDL_Vertex& v = vertices[4 * q + i];
      rounded[i] = SDL_Vertex{onWholePixel(v.position), v.color,
                              {texelsOf(v.tex_coord.x, picture->w), texelsOf(v.tex_coord.y, picture->h)}};
    }
    std::optional<RectCopy> copy = asRectCopy(rounded, local, picture->w, picture->h);
    // One quad that fails ends it for the whole call. Copies of earlier quads stay in the list,
    // but the 0 returned leaves kRectangles unset.
    if (!copy || !copy->upright()) return 0;
    const SDL_Color c = copy->color;
    if (copy->destination.w != copy->source.w || copy->destination.h != copy->source.h) seen |= kScaled;
    // The AND is 255 only when all three channels are 255; a single 254 already counts as a tint.
    if ((c.r & c.g & c.b) != 255) seen |= kTinted;
    if (c.a != 255) seen |= kFaded;
    copies.push_back(*copy);
  }
  DrawFlags flags = kRectangles | kUpright | seen;
  // A single copy that does not fit costs the whole call kInsideClip.
  if (std::all_of(copies.begin(), copies.end(), [&](const RectCopy& copy) {
        return uprightCopyFits(context.drawable, picture, copy);
      })) {
    flags |= kInsideClip;
  }
  return flags;
}

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// Each quad as SDL itself copies it (see kStretchedFirst); none when any quad
// is not one, or is an upright copy SDL scales straight into the output
// across the clip (it cuts the scaling to the clip by sums of its own).
DrawFlags describeStretchedFirst(const CallContext& context, const SDL_Surface* picture,
                                 const std::vector<SDL_Vertex>& vertices, const int* indices, int quads,
                                 std::vector<RectCopy>& copies) {
  // describe() does not clear this list, and after a swap it holds an earlier call's copies.
  copies.clear();
  DrawFlags seen = 0;
  bool cut = false;
  for (int q = 0; q < quads; ++q) {
    int local[6];
    for (int k = 0; k < 6; ++k) {
      local[k] = indices[6 * q + k] - 4 * q;
      if (local[k] < 0 || local[k] > 3) return 0;
    }
    SDL_Vertex sent[4];
    for (int i = 0; i < 4; ++i) {
      const SDL_Vertex& v = vertices[4 * q + i];
      // Coordinates are nudged but not floored here, unlike in describeUpright().
      sent[i] = SDL_Vertex{onWholePixel(v.position), v.color,
                           {onTexelEdge(v.tex_coord.x, picture->w), onTexelEdge(v.tex_coord.y, picture->h)}};
    }
    const std::optional<SdlQuadCopy> sdl = sdlQuadCopyOf(sent, local, picture->w, picture->h);
    if (!sdl) return 0;
    const SDL_Rect& d = sdl->destination;
    RectCopy copy{sdl->source, SDL_FRect{float(d.x), float(d.y), float(d.w), float(d.h)}, Angle{}, sdl->flip,
                  sdl->color};
    if (copy.upright() && !uprightCopyFits(context.drawable, picture, copy)) {
      const bool oneToOne = d.w == copy.source.w && d.h == copy.source.h;
      // A scaled copy lying wholly in the output yet crossing the clip is refused. In an 800 wide
      // output clipped to x 100..300, one at 250..350 ends the attempt, while one at 750..850 goes
      // on as cut.
      if (!oneToOne && contains(context.output, d)) return 0;
      cut = true;
    }
    if (!copy.upright()) seen |= kMirrored;
    copies.push_back(copy);
  }
  // With nothing mirrored or cut, 0 leaves the call to its upright description.
  return seen != 0 || cut ? kRectangles | kStretchedFirst | seen : 0;
}

DrawFlags describeTextured(const CallContext& context, const CallPicture& picture,
                           const std::vector<SDL_Vertex>& vertices, const int* indices, int quads, DrawCall& call) {
  DrawFlags flags = kTextured;
  if (picturesReadable(picture.pixels)) flags |= kReadable;
  // All three must hold: a frame cleared opaque, an opaque picture and full alpha at each vertex.
  if (context.opaqueFrame && picture.opaque && opaqueColours(vertices)) flags |= kOpaque;
  if (quads == 1) {
    const std::optional<RectCopy> exact = asRectCopy(vertices.data(), indices, picture.pixels->w, picture.pixels->h);
    // Quarter turns (pictures stored turned in their sheet) stay triangles:
    // those land on exactly the pixels of an upright rectangle, a rotated
    // copy can land a pixel beside them.
    if (exact && !exact->angle.onQuarterTurn()) {
      // The list is still empty here, so the turned copy is its only entry.
      call.copies.push_back(*exact);
      return flags | kRectangles | kTurned;
    }
  }
  const DrawFlags upright = describeUpright(context, picture.pixels, vertices, indices, quads, call.copies);
  if ((upright & kInsideClip) != 0) return flags | upright;
  const DrawFlags stretched =
      describeStretchedFirst(context, picture.pixels, vertices, indices, quads, call.stretched);
  if (stretched == 0) return flags | upright;
  // Both sets of flags are returned, but the copies are now the stretched ones; swapping keeps
  // both vectors' storage for later calls.
  std::swap(call.copies, call.stretched);
  return flags | upright | stretched;
}

DrawFlags describeFill(const std::vector<SDL_Vertex>& vertices, const int* indices, DrawCall& call) {
  SDL_Vertex rounded[4];
  for (int i = 0; i < 4; ++i) rounded[i] = SDL_Vertex{onWholePixel(vertices[i].position), vertices[i].color, {}};
  const std::optional<SDL_Rect> fill = asUprightFill(rounded, indices);
  if (!fill) return 0;
  call.fill = *fill;
  call.fillColor = rounded[0].color;
  return kRectangles | kUpright;
}

}  // namespace

float onTexelEdge(float coordinate, int size) {
  const float texels = coordinate * static_cast<float>(size);
  const float edge = std::round(texels);
  // Outer edges and coordinates beyond them stay as they are, since a nudge at the far edge would
  // point past the picture. With size 64, 0.49999 gives 31.99936 texels, within 0.001 of 32, and
  // returns 32.01 / 64.
  if (std::fabs(texels - edge) > 1e-3f || edge <= 0 || edge >= static_cast<float>(size)) return coordinate;
  return (edge + 0.01f) / static_cast<float>(size);
}

void describe(const CallContext& context, const CallPicture& picture, const std::vector<SDL_Vertex>& vertices,
              const int* indices, int indexCount, DrawCall& call) {
  // The fill and the sent triangles are not reset, so they may be an earlier call's unless the
  // flags vouch for them.
  call.flags = 0;
  call.copies.clear();
  // An accelerated renderer takes everything as triangles.
  if (!context.software) return;
  call.flags = kSoftware;
  const int quads = indexCount / 6;
  // Division rounds down, so the product is checked too: 14 indices give 2 quads but are not 12.
  // Two quads need exactly 8 vertices.
  if (quads > 0 && indexCount == quads * 6 && vertices.size() == static_cast<size_t>(quads) * 4) {
    if (quads == 1) call.flags |= kOneQuad;
    if (picture.pixels != nullptr) {
      call.flags |= describeTextured(context, picture, vertices, indices, quads, call);
    } else if (quads == 1) {
      call.flags |= describeFill(vertices, indices, call);
    }
    if ((call.flags & kRectangles) != 0 && context.ownPixels) call.flags |= kOwnPixels;
  }
  // What no copy takes, SDL would fill as triangles from a picture of its own.
  const bool copied = (call.flags & (kTurned | kInsideClip | kStretchedFirst)) != 0;
  // Upright copies that do not all fit, and were not taken as stretched, come here as well.
  if (picture.pixels != nullptr && !copied && context.ownPixels && fillsFrom(picture.pixels)) {
    call.sentVertices.clear();
    call.sentIndices.clear();
    const SendRules rules{true, true, picture.pixels->w, picture.pixels->h};
    appendSentTriangles(rules, vertices, indices, indexCount, call.sentVertices, call.sentIndices);
    // kTextured is set again because a call not made of quads never reached describeTextured().
    if (sdlFillsEveryTriangle(call.sentVertices, call.sentIndices)) call.flags |= kTextured | kOwnPixels | kFilledBySdl;
  }
}

}  // namespace ge::detail
