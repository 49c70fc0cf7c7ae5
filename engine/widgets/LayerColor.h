#pragma once
// A layer filled with one colour: the node colour and opacity, over its
// content size (the visible size unless given). Anchor (0, 0).

#include "core/Math.h"
#include "core/Scene.h"

namespace ge {

class LayerColor : public Layer {
 public:
  static LayerColor* create();
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);

  bool init() override;
  bool init(const Color4B& color);
  bool init(const Color4B& color, float width, float height);

  void changeWidth(float width);
  void changeHeight(float height);
  void changeWidthAndHeight(float width, float height);

  void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t opacity,
            Color3B color) override;

 protected:
  // The four corner colours (bottom-left, bottom-right, top-left, top-right)
  // for the displayed colour and opacity; a plain layer uses the same for all.
  virtual void cornerColors(Color3B color, uint8_t opacity, Color4B out[4]) const;
};

}  // namespace ge
