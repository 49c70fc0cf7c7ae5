#pragma once
// The value forms of the layout format, read from JSON with their checks.
// Each reader returns false and says why when the value has the wrong shape;
// the caller adds the file and node path.

#include <json/value.h>

#include <string>

#include "core/Math.h"
#include "layout/LayoutDocument.h"

namespace ge::layout_values {

// A finite number.
bool readNumber(const Json::Value& v, float& out, std::string& why);
// An integer in [min, max].
bool readInt(const Json::Value& v, int& out, int min, int max, std::string& why);
bool readBool(const Json::Value& v, bool& out, std::string& why);
bool readString(const Json::Value& v, std::string& out, std::string& why);
// [x, y]
bool readVec2(const Json::Value& v, Vec2& out, std::string& why);
// [x, y] in points, or {"x": .., "y": .., "unit": "points" | "percent" | [ux, uy]}
bool readPoint(const Json::Value& v, LayoutPoint& out, std::string& why);
// [w, h] in points, or {"width": .., "height": .., "unit": ...}
bool readSize(const Json::Value& v, LayoutSize& out, std::string& why);
// A number for both axes, or [sx, sy].
bool readScale(const Json::Value& v, Vec2& out, std::string& why);
// [r, g, b], each 0..255.
bool readColor3(const Json::Value& v, Color3B& out, std::string& why);
// [r, g, b] (opaque) or [r, g, b, a], each 0..255.
bool readColor4(const Json::Value& v, Color4B& out, std::string& why);
// [x, y, width, height]
bool readRect(const Json::Value& v, Rect& out, std::string& why);
// "frame name", {"frame": "frame name"} or {"file": "picture file"}.
bool readImage(const Json::Value& v, LayoutImage& out, std::string& why);

}  // namespace ge::layout_values
