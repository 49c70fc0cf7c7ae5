#pragma once
// The drawing interface nodes draw through. Positions are in design points
// (origin bottom-left); the backend maps them to its pixels. Backends: the
// SDL2 window and the off-screen surface (engine/render).

#include <cstdint>

#include "core/Math.h"

namespace ge {

class Texture2D;

struct Vertex {
  Vec2 position;   // design points, world space
  Color4B color;   // multiplied with the texture
  Vec2 texCoord;   // 0..1 over the texture
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void beginFrame(Color4B clearColor) = 0;
  // Triangles, three indices each. A null texture draws flat colour.
  virtual void drawTriangles(const Texture2D* texture, const Vertex* vertices, int vertexCount,
                             const int* indices, int indexCount) = 0;
  // Clips to the intersection with the current clip; rect in world design points.
  virtual void pushClip(const Rect& worldRect) = 0;
  virtual void popClip() = 0;
  virtual void endFrame() = 0;
};

}  // namespace ge
