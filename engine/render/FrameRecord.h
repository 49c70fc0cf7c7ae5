#pragma once
// One frame's draw calls, kept so that the next frame can be compared with
// it and the window need not rasterise and present a picture it shows
// already. Every texture a record draws is held until the record is cleared:
// no new texture can take a drawn one's address while its frame is compared.

#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "core/Renderer.h"
#include "resources/Texture2D.h"

namespace ge {

class FrameRecord {
 public:
  // Starts a frame; `placement` is anything else that decides where the calls
  // land (the output's size, the view's scale), compared with the calls.
  void begin(Color4B clearColor, const std::vector<float>& placement);
  void addTriangles(const Texture2D* texture, const Vertex* vertices, int vertexCount, const int* indices,
                    int indexCount);
  void addPushClip(const Rect& worldRect);
  void addPopClip();
  // Sends the calls between beginFrame and endFrame, in order.
  void replay(Renderer& renderer) const;
  // Forgets the calls and lets go of the textures.
  void clear();

  Color4B getClearColor() const { return _clearColor; }
  bool operator==(const FrameRecord& other) const;

 private:
  enum class Kind { Triangles, PushClip, PopClip };
  struct Command {
    Kind kind;
    const Texture2D* texture;
    int firstVertex, vertexCount, firstIndex, indexCount;
    Rect clip;
    bool operator==(const Command&) const = default;
  };
  Color4B _clearColor;
  std::vector<float> _placement;
  std::vector<Command> _commands;
  std::vector<Vertex> _vertices;
  std::vector<int> _indices;
  std::vector<RefPtr<Texture2D>> _held;
  int _clipDepth = 0;
};

}  // namespace ge
