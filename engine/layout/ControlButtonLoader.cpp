/*
 * Builds push buttons from layout properties. createNode makes a bare button, and
 * onApplyProperties then sets what the layout gives, leaving the rest at the button's own
 * defaults. Images, titles and title colours come as one object per property; forEachState walks
 * it, turns each key into a control state and passes the parsed value to a small setter. Errors
 * are reported through the PropertyReader rather than returned.
 */
#include "layout/ControlButtonLoader.h"

#include <functional>

#include "layout/LayoutValues.h"
#include "widgets/ControlButton.h"

namespace ge {
namespace {

namespace lv = layout_values;

// Reads {state: value}; each value through `readOne`.
template <class T, class ReadFn, class UseFn>
void forEachState(PropertyReader& props, std::string_view name, ReadFn readOne, UseFn use) {
  static const std::pair<const char*, Control::State> kStates[] = {{"normal", Control::State::NORMAL},
                                                                   {"highlighted", Control::State::HIGH_LIGHTED},
                                                                   {"disabled", Control::State::DISABLED},
                                                                   {"selected", Control::State::SELECTED}};
  const Json::Value* map = props.take(name);
  // An absent property is no error; the button keeps what it has.
  if (map == nullptr) return;
  if (!map->isObject()) return props.fail(name, "expected {state: value}");
  for (auto it = map->begin(); it != map->end(); ++it) {
    const std::string key = it.name();
    const Control::State* state = nullptr;
    for (const auto& [n, s] : kStates) {
      // Points into the static table, so it outlives the loop; null afterwards means the key
      // matched none of the names.
      if (key == n) state = &s;
    }
    if (state == nullptr) return props.fail(name, "unknown state \"" + key + "\"");
    T value{};
    std::string why;
    // The first bad entry ends the walk, but states read before it have already been applied to
    // the button. The message carries the key, so the faulty state can be found.
    if (!readOne(*it, value, why)) return props.fail(name, "\"" + key + "\": " + why);
    use(value, *state);
  }
}

}  // namespace

ControlButtonLoader* ControlButtonLoader::loader() { return createRef<ControlButtonLoader>(); }

Node* ControlButtonLoader::createNode(Node* parent, PropertyReader& props) { return ControlButton::create(); }

void ControlButtonLoader::onApplyProperties(Node* node, PropertyReader& props) {
  auto* button = nodeAs<ControlButton>(node);
  forEachState<LayoutImage>(props, "backgroundSpriteFrames", lv::readImage, [&](const LayoutImage& image, auto state) {
    // An image that yields no frame leaves that state's background untouched.
    if (SpriteFrame* frame = loadSpriteFrame(image, props)) button->setBackgroundSpriteFrameForState(frame, state);
  });
  // Font file and size are single values and are set for the normal state only, unlike the titles
  // and colours.
  if (auto v = props.string("titleFontFile")) button->setTitleTTFForState(*v, Control::State::NORMAL);
  if (auto v = props.number("titleFontSize")) button->setTitleTTFSizeForState(*v, Control::State::NORMAL);
  forEachState<Color3B>(props, "titleColors", lv::readColor3,
                        [&](Color3B color, auto state) { button->setTitleColorForState(color, state); });
  forEachState<std::string>(props, "titles", lv::readString,
                            [&](const std::string& text, auto state) { button->setTitleForState(text, state); });
  if (auto v = props.size("preferredSize")) button->setPreferredSize(*v);
  if (auto v = props.boolean("zoomOnTouchDown")) button->setZoomOnTouchDown(*v);
  if (auto v = props.boolean("enabled")) button->setEnabled(*v);
  NodeLoader::onApplyProperties(node, props);
}

}  // namespace ge
