#pragma once
// A renderer that keeps a frame's draw calls instead of drawing them, and
// sends them on, in order, to any other renderer. The window records each
// frame so that it can compare it with the frame on show and need not
// rasterise and present a picture it shows already; tests and benchmarks
// record to see what a scene asks to draw.
//
// Every texture a record draws is held until the record begins anew or is
// cleared: no new texture can take a drawn one's address while its frame is
// compared.

#include <span>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "core/Renderer.h"
#include "resources/Texture2D.h"

namespace ge {

class FrameRecord : public Renderer {
 public:
  enum class Kind { Triangles, PushClip, PopClip };
  // One recorded call; the spans point into the record, valid until it changes.
  struct Call {
    Kind kind;
    const Texture2D* texture;
    std::span<const Vertex> vertices;
    std::span<const int> indices;
    Rect clip;
  };

  // Forgets the last frame and starts recording another.
  void beginFrame(Color4B clearColor) override;
  void drawTriangles(const Texture2D* texture, const Vertex* vertices, int vertexCount, const int* indices,
                     int indexCount) override;
  void pushClip(const Rect& worldRect) override;
  void popClip() override;
  void endFrame() override {}

  // Anything else that decides where the calls land (the output's size, the
  // view's scale), compared with the calls.
  void setPlacement(std::vector<float> placement) { _placement = std::move(placement); }
  // Sends the recorded frame to `renderer`: beginFrame, the calls in order, endFrame.
  void replay(Renderer& renderer) const;
  // Forgets the calls and lets go of the textures.
  void clear();

  Color4B getClearColor() const { return _clearColor; }
  size_t getCallCount() const { return _commands.size(); }
  Call getCall(size_t i) const;
  bool operator==(const FrameRecord& other) const;

 private:
  struct Command {
    Kind kind;
    const Texture2D* texture;
    int firstVertex, vertexCount, firstIndex, indexCount;
    Rect clip;
    bool operator==(const Command&) const = default;
  };
  void sendCalls(Renderer& renderer) const;

  Color4B _clearColor;
  std::vector<float> _placement;
  std::vector<Command> _commands;
  std::vector<Vertex> _vertices;
  std::vector<int> _indices;
  std::vector<RefPtr<Texture2D>> _held;
  int _clipDepth = 0;
};

}  // namespace ge
