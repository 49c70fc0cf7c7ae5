#pragma once
// A renderer that draws nothing. The scene is still walked through it, so
// whatever a walk settles (the children's order) is settled as on a drawn
// frame: runs that skip frames and tests that watch only the walk use it.

#include "core/Renderer.h"

namespace ge {

class NullRenderer final : public Renderer {
 public:
  void beginFrame(Color4B) override {}
  void drawTriangles(const Texture2D*, const Vertex*, int, const int*, int) override {}
  void pushClip(const Rect&) override {}
  void popClip() override {}
  void endFrame() override {}
};

}  // namespace ge
