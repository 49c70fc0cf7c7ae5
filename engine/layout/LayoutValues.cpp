/*
 * Converts JSON values into the engine's typed values, rejecting wrong shapes instead of coercing
 * them. The compound readers check the container's shape first, then hand each part to readNumber,
 * readInt or readString; the first part that fails ends the && chain and leaves its reason in
 * `why`. Parts read before the failure may already be stored, so a caller may use `out` only after
 * true.
 */
#include "layout/LayoutValues.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

namespace ge::layout_values {
namespace {

bool fail(std::string& why, std::string text) {
  why = std::move(text);
  return false;
}

// The size test comes before any indexing. With [3, "a"], `a` becomes 3 before the second element
// fails.
bool readNumberPair(const Json::Value& v, float& a, float& b, const char* shape, std::string& why) {
  if (!v.isArray() || v.size() != 2) return fail(why, std::string("expected ") + shape);
  return readNumber(v[0u], a, why) && readNumber(v[1u], b, why);
}

// Gives null for an absent key and never inserts one. The callers have already checked that the
// value is an object, which JsonCpp's find requires.
const Json::Value* findKey(const Json::Value& object, std::string_view key) {
  return object.find(key.data(), key.data() + key.size());
}

bool readUnitName(const Json::Value& v, LayoutUnit& out, std::string& why) {
  if (v.isString() && v.asString() == "points") {
    out = LayoutUnit::Points;
    return true;
  }
  if (v.isString() && v.asString() == "percent") {
    out = LayoutUnit::Percent;
    return true;
  }
  return fail(why, "a unit is \"points\" or \"percent\"");
}

// "unit": one name for both axes, or [first, second].
bool readUnits(const Json::Value& object, LayoutUnit& first, LayoutUnit& second, std::string& why) {
  const Json::Value* unit = findKey(object, "unit");
  // Without the key both units keep what the caller set, which is points after the reset in
  // readPoint and readSize.
  if (unit == nullptr) return true;
  if (unit->isArray()) {
    if (unit->size() != 2) return fail(why, "\"unit\" takes one name or two");
    // ["percent", "points"] makes the first axis relative to the parent and the second absolute.
    return readUnitName((*unit)[0u], first, why) && readUnitName((*unit)[1u], second, why);
  }
  if (!readUnitName(*unit, first, why)) return false;
  second = first;
  return true;
}

// Every key of `object` is one of `allowed`.
bool onlyKeys(const Json::Value& object, std::initializer_list<const char*> allowed, std::string& why) {
  // Refusing unknown keys exposes typos: a misspelt "units" would otherwise be ignored and the
  // value silently taken as points.
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string key = it.name();
    bool known = false;
    for (const char* name : allowed) known = known || key == name;
    if (!known) return fail(why, "unknown key \"" + key + "\"");
  }
  return true;
}

bool readField(const Json::Value& object, const char* key, float& out, std::string& why) {
  const Json::Value* v = findKey(object, key);
  if (v == nullptr) return fail(why, std::string("missing \"") + key + "\"");
  return readNumber(*v, out, why);
}

bool readChannel(const Json::Value& v, uint8_t& out, std::string& why) {
  int value = 0;
  // The range is checked on an int before narrowing, so 256 is refused instead of wrapping to 0.
  if (!readInt(v, value, 0, 255, why)) return false;
  out = static_cast<uint8_t>(value);
  return true;
}

}  // namespace

bool readNumber(const Json::Value& v, float& out, std::string& why) {
  // The explicit boolean test keeps true from being read as 1.
  if (!v.isNumeric() || v.isBool()) return fail(why, "expected a number");
  const double d = v.asDouble();
  // The limit lies well below float's maximum of about 3.4e38, so the cast cannot overflow to
  // infinity.
  if (!std::isfinite(d) || std::fabs(d) > 1e30) return fail(why, "number out of range");
  out = static_cast<float>(d);
  return true;
}

bool readInt(const Json::Value& v, int& out, int min, int max, std::string& why) {
  if (!v.isNumeric() || v.isBool()) return fail(why, "expected an integer");
  const double d = v.asDouble();
  // Whole numbers written as 3.0 pass and 3.5 does not. NaN fails here too, since it is unequal to
  // itself; infinity passes and is stopped by the range test.
  if (d != std::floor(d)) return fail(why, "expected an integer");
  if (!(d >= min && d <= max)) {
    return fail(why, "integer out of range " + std::to_string(min) + ".." + std::to_string(max));
  }
  // The cast is defined only because the range was tested on the double first.
  out = static_cast<int>(d);
  return true;
}

bool readBool(const Json::Value& v, bool& out, std::string& why) {
  if (!v.isBool()) return fail(why, "expected true or false");
  out = v.asBool();
  return true;
}

bool readString(const Json::Value& v, std::string& out, std::string& why) {
  // JsonCpp's asString would also convert numbers and booleans, so the type is tested first.
  if (!v.isString()) return fail(why, "expected a string");
  out = v.asString();
  return true;
}

bool readVec2(const Json::Value& v, Vec2& out, std::string& why) {
  return readNumberPair(v, out.x, out.y, "[x, y]", why);
}

bool readPoint(const Json::Value& v, LayoutPoint& out, std::string& why) {
  // Resetting first keeps a reused `out` from carrying over an earlier percent unit.
  out = LayoutPoint{};
  if (v.isArray()) return readNumberPair(v, out.value.x, out.value.y, "[x, y]", why);
  if (!v.isObject()) return fail(why, "expected [x, y] or {\"x\", \"y\", \"unit\"}");
  return onlyKeys(v, {"x", "y", "unit"}, why) && readField(v, "x", out.value.x, why) &&
         readField(v, "y", out.value.y, why) && readUnits(v, out.unitX, out.unitY, why);
}

bool readSize(const Json::Value& v, LayoutSize& out, std::string& why) {
  out = LayoutSize{};
  if (v.isArray()) {
    if (!readNumberPair(v, out.value.width, out.value.height, "[width, height]", why)) return false;
  } else if (v.isObject()) {
    if (!onlyKeys(v, {"width", "height", "unit"}, why) || !readField(v, "width", out.value.width, why) ||
        !readField(v, "height", out.value.height, why) ||
        !readUnits(v, out.unitWidth, out.unitHeight, why)) {
      return false;
    }
  } else {
    return fail(why, "expected [width, height] or {\"width\", \"height\", \"unit\"}");
  }
  // Tested once for both forms and for percentages as well; zero is allowed.
  if (out.value.width < 0 || out.value.height < 0) return fail(why, "a size is not negative");
  return true;
}

bool readScale(const Json::Value& v, Vec2& out, std::string& why) {
  if (v.isArray()) return readVec2(v, out, why);
  float s = 1;
  // Replaces readNumber's reason with one that names both accepted forms.
  if (!readNumber(v, s, why)) return fail(why, "expected a number or [sx, sy]");
  out = Vec2(s, s);
  return true;
}

bool readColor3(const Json::Value& v, Color3B& out, std::string& why) {
  if (!v.isArray() || v.size() != 3) return fail(why, "expected [r, g, b]");
  return readChannel(v[0u], out.r, why) && readChannel(v[1u], out.g, why) &&
         readChannel(v[2u], out.b, why);
}

bool readColor4(const Json::Value& v, Color4B& out, std::string& why) {
  if (!v.isArray() || (v.size() != 3 && v.size() != 4)) return fail(why, "expected [r, g, b] or [r, g, b, a]");
  // Alpha is set to opaque up front and overwritten only by a fourth element: [10, 20, 30] gives
  // 255, [10, 20, 30, 0] gives 0. The size test below keeps v[3] from being read when it is
  // absent.
  out.a = 255;
  return readChannel(v[0u], out.r, why) && readChannel(v[1u], out.g, why) &&
         readChannel(v[2u], out.b, why) && (v.size() == 3 || readChannel(v[3u], out.a, why));
}

bool readRect(const Json::Value& v, Rect& out, std::string& why) {
  // Only the count and the numbers are checked; the sign of width and height is not, unlike in
  // readSize.
  if (!v.isArray() || v.size() != 4) return fail(why, "expected [x, y, width, height]");
  return readNumber(v[0u], out.origin.x, why) && readNumber(v[1u], out.origin.y, why) &&
         readNumber(v[2u], out.size.width, why) && readNumber(v[3u], out.size.height, why);
}

bool readImage(const Json::Value& v, LayoutImage& out, std::string& why) {
  // Clears isFile, so only the "file" form sets it. The size tests below refuse an object that has
  // both "frame" and "file".
  out = LayoutImage{};
  if (v.isString()) {
    out.name = v.asString();
  } else if (v.isObject() && v.size() == 1 && v.isMember("frame")) {
    if (!readString(v["frame"], out.name, why)) return false;
  } else if (v.isObject() && v.size() == 1 && v.isMember("file")) {
    if (!readString(v["file"], out.name, why)) return false;
    out.isFile = true;
  } else {
    return fail(why, "expected a frame name, {\"frame\": name} or {\"file\": path}");
  }
  // Placed after the branches so that an empty name fails in all three forms.
  if (out.name.empty()) return fail(why, "an image needs a name");
  return true;
}

}  // namespace ge::layout_values
