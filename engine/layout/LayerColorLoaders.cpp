/*
 * Makes plain and gradient colour layers from layout properties. The gradient loader applies its
 * own keys and then hands the node to the inherited pass for the common ones.
 */
#include "layout/LayerColorLoaders.h"

#include "widgets/LayerColor.h"
#include "widgets/LayerGradient.h"

namespace ge {

LayerColorLoader* LayerColorLoader::loader() { return createRef<LayerColorLoader>(); }

Node* LayerColorLoader::createNode(Node* parent, PropertyReader& props) { return LayerColor::create(); }

LayerGradientLoader* LayerGradientLoader::loader() { return createRef<LayerGradientLoader>(); }

Node* LayerGradientLoader::createNode(Node* parent, PropertyReader& props) { return LayerGradient::create(); }

void LayerGradientLoader::onApplyProperties(Node* node, PropertyReader& props) {
  auto* layer = nodeAs<LayerGradient>(node);
  if (auto v = props.color4("startColor")) {
    layer->setStartColor(Color3B(v->r, v->g, v->b));
    // Colour and opacity are separate settings of the layer, so a four-part value is split: [255,
    // 0, 0, 128] gives a red start with opacity 128.
    layer->setStartOpacity(v->a);
  }
  if (auto v = props.color4("endColor")) {
    layer->setEndColor(Color3B(v->r, v->g, v->b));
    layer->setEndOpacity(v->a);
  }
  if (auto v = props.vec2("vector")) layer->setVector(*v);
  if (auto v = props.boolean("compressedInterpolation")) layer->setCompressedInterpolation(*v);
  LayerColorLoader::onApplyProperties(node, props);
}

}  // namespace ge
