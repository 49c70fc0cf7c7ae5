#pragma once
// A node's properties as its loaders see them: typed reads that check the
// value's shape, remember which properties were used, and report the first
// fault with the file and node path.
//
// A read of an absent property gives nothing and is no fault; a value of the
// wrong shape gives nothing and marks the reader failed (one log line).
// Positions and sizes in percent are resolved against the parent's size.

#include <json/value.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "layout/LayoutDocument.h"

namespace ge {

class PropertyReader {
 public:
  PropertyReader(const std::vector<LayoutProperty>& properties, const std::string& file, const std::string& path,
                 const Size& parentSize);

  // The raw value, marked as used; null when absent or already used.
  const Json::Value* take(std::string_view name);
  // Present and not used yet.
  bool has(std::string_view name) const;

  std::optional<float> number(std::string_view name);
  std::optional<int> integer(std::string_view name, int min, int max);
  std::optional<bool> boolean(std::string_view name);
  std::optional<std::string> string(std::string_view name);
  std::optional<Vec2> vec2(std::string_view name);
  std::optional<Vec2> point(std::string_view name);  // resolved against the parent
  std::optional<Size> size(std::string_view name);   // resolved against the parent
  std::optional<Vec2> scale(std::string_view name);
  std::optional<Color3B> color3(std::string_view name);
  std::optional<Color4B> color4(std::string_view name);
  std::optional<Rect> rect(std::string_view name);
  std::optional<LayoutImage> image(std::string_view name);
  // A string that must be one of `names`: its index.
  std::optional<int> choice(std::string_view name, std::initializer_list<const char*> names);

  // Marks the reader failed with a reason about one property (logged once).
  void fail(std::string_view name, const std::string& why);
  // Marks the reader failed with a reason about the node (logged once).
  void failNode(const std::string& why);
  // Fails on the first property no loader used.
  void checkAllUsed(const std::string& className);
  bool failed() const { return _failed; }

  // A note that is not a fault (a missing picture): logged, reading goes on.
  void warn(const std::string& why) const;

  const Size& parentSize() const { return _parentSize; }
  const std::string& file() const { return _file; }
  const std::string& path() const { return _path; }

 private:
  template <class T, class ReadFn>
  std::optional<T> read(std::string_view name, ReadFn readFn);

  const std::vector<LayoutProperty>& _properties;
  const std::string& _file;
  const std::string& _path;
  Size _parentSize;
  std::vector<bool> _used;
  size_t _unused = 0;
  bool _failed = false;
};

}  // namespace ge
