/*
 * Creates labels from layout properties and applies such properties to a label. createNode gathers
 * everything the label is constructed with, fills in defaults and refuses to build without a
 * usable font. onApplyProperties sets only the values that are present, then hands over to the
 * base loader.
 */
#include "layout/LabelLoader.h"

#include "widgets/Label.h"

namespace ge {
namespace {

std::optional<TextHAlignment> hAlignment(PropertyReader& props) {
  auto index = props.choice("horizontalAlignment", {"left", "center", "right"});
  if (!index) return std::nullopt;
  // The cast relies on the enum having the same order as the list: "center" is index 1 and must be
  // the enum's second value. The vertical variant depends on this too.
  return static_cast<TextHAlignment>(*index);
}

std::optional<TextVAlignment> vAlignment(PropertyReader& props) {
  auto index = props.choice("verticalAlignment", {"top", "center", "bottom"});
  if (!index) return std::nullopt;
  return static_cast<TextVAlignment>(*index);
}

}  // namespace

LabelLoader* LabelLoader::loader() { return createRef<LabelLoader>(); }

Node* LabelLoader::createNode(Node* parent, PropertyReader& props) {
  const std::string text = props.string("text").value_or("");
  const std::optional<std::string> font = props.string("fontFile");
  const float size = props.number("fontSize").value_or(12.0f);
  const Size dimensions = props.size("dimensions").value_or(Size::ZERO);
  const TextHAlignment h = hAlignment(props).value_or(TextHAlignment::LEFT);
  const TextVAlignment v = vAlignment(props).value_or(TextVAlignment::TOP);
  // Tested after all the reads, because value_or would otherwise hide a malformed value behind its
  // default.
  if (props.failed()) return nullptr;
  if (!font || font->empty()) {
    props.failNode("a Label needs \"fontFile\"");
    return nullptr;
  }
  // Only a given size can fail here, as the default is 12.
  if (size <= 0) {
    props.fail("fontSize", "a font size is above 0");
    return nullptr;
  }
  return Label::createWithTTF(text, *font, size, dimensions, h, v);
}

void LabelLoader::onApplyProperties(Node* node, PropertyReader& props) {
  auto* label = nodeAs<Label>(node);
  // A property that gives no value skips its setter, so the label keeps its present setting.
  if (auto v = props.string("fontFile")) label->setFontFile(*v);
  if (auto v = props.number("fontSize")) label->setFontSize(*v);
  if (auto v = props.size("dimensions")) label->setDimensions(*v);
  if (auto v = hAlignment(props)) label->setHorizontalAlignment(*v);
  if (auto v = vAlignment(props)) label->setVerticalAlignment(*v);
  if (auto v = props.string("text")) label->setString(*v);
  if (auto v = props.color4("textColor")) label->setTextColor(*v);
  NodeLoader::onApplyProperties(node, props);
}

}  // namespace ge
