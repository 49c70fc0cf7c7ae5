/*
 * Stores a frame as one ordered list of commands beside shared vertex and index arrays, each
 * command naming its slice by offset and count. beginFrame empties the record, the draw and clip
 * calls append to it, and replay and getCall turn the offsets back into pointers. Offsets stay
 * right when the arrays grow and move, where stored pointers would dangle. Two records are equal
 * when clear colour, placement and recorded calls all match.
 */
#include "render/FrameRecord.h"

#include <algorithm>

#include "core/Log.h"

namespace ge {
namespace {

bool sameVertex(const Vertex& a, const Vertex& b) {
  return a.position == b.position && a.color == b.color && a.texCoord == b.texCoord;
}

}  // namespace

void FrameRecord::beginFrame(Color4B clearColor) {
  clear();
  _clearColor = clearColor;
}

void FrameRecord::drawTriangles(const Texture2D* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                int indexCount) {
  GE_EXPECT(vertexCount >= 0 && indexCount >= 0 && indexCount % 3 == 0, "drawTriangles takes whole triangles");
  if (vertexCount < 0 || indexCount < 0) return;
  // The starts are the array sizes before this call's data is appended, so the command must be
  // pushed first. After a first call of 4 vertices and 6 indices, the second gets firstVertex 4
  // and firstIndex 6, while its own indices still count from 0.
  _commands.push_back(Command{Kind::Triangles, texture, static_cast<int>(_vertices.size()), vertexCount,
                              static_cast<int>(_indices.size()), indexCount, Rect::ZERO});
  _vertices.insert(_vertices.end(), vertices, vertices + vertexCount);
  _indices.insert(_indices.end(), indices, indices + indexCount);
  // Textures come in runs (sprites share sheets): hold each run's once.
  if (texture != nullptr && (_held.empty() || _held.back().get() != texture)) {
    // Holding is not changing: the record never draws through this handle.
    _held.emplace_back(const_cast<Texture2D*>(texture));
  }
}

void FrameRecord::pushClip(const Rect& worldRect) {
  _commands.push_back(Command{Kind::PushClip, nullptr, 0, 0, 0, 0, worldRect});
  ++_clipDepth;
}

void FrameRecord::popClip() {
  GE_EXPECT(_clipDepth > 0, "popClip without pushClip");
  // An unmatched pop is not recorded, so a replay never pops more clips than it pushed.
  if (_clipDepth == 0) return;
  --_clipDepth;
  _commands.push_back(Command{Kind::PopClip, nullptr, 0, 0, 0, 0, Rect::ZERO});
}

void FrameRecord::replay(Renderer& renderer) const {
  renderer.beginFrame(_clearColor);
  sendCalls(renderer);
  renderer.endFrame();
}

void FrameRecord::sendCalls(Renderer& renderer) const {
  for (const Command& c : _commands) {
    switch (c.kind) {
      case Kind::Triangles:
        renderer.drawTriangles(c.texture, _vertices.data() + c.firstVertex, c.vertexCount,
                               _indices.data() + c.firstIndex, c.indexCount);
        break;
      case Kind::PushClip: renderer.pushClip(c.clip); break;
      case Kind::PopClip: renderer.popClip(); break;
    }
  }
}

// The placement goes too, so setPlacement must follow beginFrame to count in a comparison.
void FrameRecord::clear() {
  _commands.clear();
  _vertices.clear();
  _indices.clear();
  _held.clear();
  _placement.clear();
  _clipDepth = 0;
}

FrameRecord::Call FrameRecord::getCall(size_t i) const {
  const Command& c = _commands.at(i);
  return Call{c.kind, c.texture, std::span<const Vertex>(_vertices.data() + c.firstVertex, c.vertexCount),
              std::span<const int>(_indices.data() + c.firstIndex, c.indexCount), c.clip};
}

// Textures compare by address, not by picture; the four-iterator std::equal also rejects vertex
// lists of different lengths.
bool FrameRecord::operator==(const FrameRecord& other) const {
  return _clearColor == other._clearColor && _placement == other._placement && _commands == other._commands &&
         _indices == other._indices &&
         std::equal(_vertices.begin(), _vertices.end(), other._vertices.begin(), other._vertices.end(), sameVertex);
}

}  // namespace ge
