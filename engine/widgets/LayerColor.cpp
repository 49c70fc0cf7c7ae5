/*
 * Draws the content area as one untextured quad of two triangles. The init overloads store the
 * fill as the node's colour and opacity, and draw passes the colour and opacity it receives to
 * cornerColors before it builds the vertices, so a subclass changes the shading by overriding that
 * one method.
 */
#include "widgets/LayerColor.h"

#include "core/Renderer.h"

namespace ge {

LayerColor* LayerColor::create() { return createRef<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) { return createRef<LayerColor>(color); }

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  return createRef<LayerColor>(color, width, height);
}

bool LayerColor::init() { return init(Color4B(0, 0, 0, 0)); }

bool LayerColor::init(const Color4B& color) {
  if (!Layer::init()) return false;
  setColor(Color3B(color.r, color.g, color.b));
  setOpacity(color.a);
  return true;
}

bool LayerColor::init(const Color4B& color, float width, float height) {
  if (!init(color)) return false;
  setContentSize(Size(width, height));
  return true;
}

void LayerColor::changeWidth(float width) { setContentSize(Size(width, getContentSize().height)); }

void LayerColor::changeHeight(float height) { setContentSize(Size(getContentSize().width, height)); }

void LayerColor::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t opacity, Color3B color) {
  const Size& size = getContentSize();
  if (size.width <= 0 || size.height <= 0) return;
  Color4B colors[4];
  cornerColors(color, opacity, colors);
  // Same corner order as cornerColors fills: bottom-left, bottom-right, top-left, top-right. Index
  // i pairs a position with its colour.
  const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
  Vertex vertices[4];
  for (int i = 0; i < 4; ++i) vertices[i] = Vertex{nodeToWorld.apply(corners[i]), colors[i], Vec2::ZERO};
  // The two triangles share the diagonal from corner 1 to corner 2, and both run counter-clockwise
  // in local space.
  static constexpr int kIndices[6] = {0, 1, 2, 1, 3, 2};
  renderer.drawTriangles(nullptr, vertices, 4, kIndices, 6);
}

void LayerColor::cornerColors(Color3B color, uint8_t opacity, Color4B out[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = Color4B(color, opacity);
}

}  // namespace ge
