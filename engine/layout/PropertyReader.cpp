/*
 * Gives loaders typed access to one node's properties while tracking which were consumed and
 * whether anything went wrong. Typed reads go through take, which marks the property used, and
 * then through a converter that either fills the value or supplies a reason for fail. The failure
 * flag is sticky, and checkAllUsed turns leftovers into a fault, so it belongs after the last
 * loader has read.
 */
#include "layout/PropertyReader.h"

#include "layout/LayoutValues.h"

namespace ge {

namespace lv = layout_values;

// The property list, file and path are held by reference and must outlive the reader; only the
// parent size is copied.
PropertyReader::PropertyReader(const std::vector<LayoutProperty>& properties, const std::string& file,
                               const std::string& path, const Size& parentSize)
    : _properties(properties), _file(file), _path(path), _parentSize(parentSize), _used(properties.size()), _unused(properties.size()) {}

// Finds the first unused property of that name. If a name appears twice, the first call gives the
// first value and a second call gives the other; a duplicate nobody takes is left for checkAllUsed
// to report.
const Json::Value* PropertyReader::take(std::string_view name) {
  // Loaders ask for every property their class knows; most nodes give few.
  if (_unused == 0) return nullptr;
  for (size_t i = 0; i < _properties.size(); ++i) {
    if (!_used[i] && _properties[i].name == name) {
      _used[i] = true;
      --_unused;
      return &_properties[i].value;
    }
  }
  return nullptr;
}

bool PropertyReader::has(std::string_view name) const {
  for (size_t i = 0; i < _properties.size(); ++i) {
    if (!_used[i] && _properties[i].name == name) return true;
  }
  return false;
}

// The property counts as used even when its value is malformed, so it is reported once for its
// shape and not again as unknown. An empty result therefore means either absent or bad; failed()
// tells them apart.
template <class T, class ReadFn>
std::optional<T> PropertyReader::read(std::string_view name, ReadFn readFn) {
  const Json::Value* v = take(name);
  if (v == nullptr) return std::nullopt;
  T out{};
  std::string why;
  if (!readFn(*v, out, why)) {
    fail(name, why);
    return std::nullopt;
  }
  return out;
}

std::optional<float> PropertyReader::number(std::string_view name) { return read<float>(name, lv::readNumber); }

std::optional<int> PropertyReader::integer(std::string_view name, int min, int max) {
  return read<int>(name, [&](const Json::Value& v, int& out, std::string& why) {
    return lv::readInt(v, out, min, max, why);
  });
}

std::optional<bool> PropertyReader::boolean(std::string_view name) { return read<bool>(name, lv::readBool); }

std::optional<std::string> PropertyReader::string(std::string_view name) {
  return read<std::string>(name, lv::readString);
}

std::optional<Vec2> PropertyReader::vec2(std::string_view name) { return read<Vec2>(name, lv::readVec2); }

std::optional<Vec2> PropertyReader::point(std::string_view name) {
  // The value is read in its layout form first, since percentages mean nothing until resolved
  // against the parent's size.
  auto p = read<LayoutPoint>(name, lv::readPoint);
  if (!p) return std::nullopt;
  return p->resolve(_parentSize);
}

std::optional<Size> PropertyReader::size(std::string_view name) {
  auto s = read<LayoutSize>(name, lv::readSize);
  if (!s) return std::nullopt;
  return s->resolve(_parentSize);
}

std::optional<Vec2> PropertyReader::scale(std::string_view name) { return read<Vec2>(name, lv::readScale); }

std::optional<Color3B> PropertyReader::color3(std::string_view name) {
  return read<Color3B>(name, lv::readColor3);
}

std::optional<Color4B> PropertyReader::color4(std::string_view name) {
  return read<Color4B>(name, lv::readColor4);
}

std::optional<Rect> PropertyReader::rect(std::string_view name) { return read<Rect>(name, lv::readRect); }

std::optional<LayoutImage> PropertyReader::image(std::string_view name) {
  return read<LayoutImage>(name, lv::readImage);
}

// The index follows the order of the names: with "none", "horizontal", "vertical", "both", the
// value "vertical" gives 2. A value that is not a string fails with the same message as an
// unlisted one.
std::optional<int> PropertyReader::choice(std::string_view name, std::initializer_list<const char*> names) {
  const Json::Value* v = take(name);
  if (v == nullptr) return std::nullopt;
  if (v->isString()) {
    int index = 0;
    for (const char* n : names) {
      if (v->asString() == n) return index;
      ++index;
    }
  }
  std::string why = "expected one of";
  for (const char* n : names) why += std::string(" \"") + n + "\"";
  fail(name, why);
  return std::nullopt;
}

void PropertyReader::fail(std::string_view name, const std::string& why) {
  failNode("property \"" + std::string(name) + "\": " + why);
}

void PropertyReader::failNode(const std::string& why) {
  // Keeps the first fault only; later ones are often its consequences.
  if (_failed) return;
  _failed = true;
  logLayoutError(_file, _path, why);
}

void PropertyReader::checkAllUsed(const std::string& className) {
  // Stops once failed, so one unknown property is logged at most. After an earlier fault nothing
  // is logged, as loading may have stopped before the rest were read.
  for (size_t i = 0; i < _properties.size() && !_failed; ++i) {
    if (!_used[i]) failNode("unknown property \"" + _properties[i].name + "\" for class " + className);
  }
}

// Leaves the failure flag alone, which is also why it can be const.
void PropertyReader::warn(const std::string& why) const { logLayoutError(_file, _path, why); }

}  // namespace ge
