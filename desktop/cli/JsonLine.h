#pragma once
// One JSON object on one line, its members in the order they were added (so
// "frame" and "type" lead every event-log line). Texts are escaped by JsonCpp.

#include <string>
#include <string_view>

namespace gunsim {

class JsonLine {
 public:
  JsonLine& text(std::string_view name, std::string_view value);
  JsonLine& integer(std::string_view name, long long value);
  // Rounded to two decimals, trailing zeros dropped: design points and
  // percentages read the same on every run.
  JsonLine& number(std::string_view name, double value);
  JsonLine& boolean(std::string_view name, bool value);
  JsonLine& null(std::string_view name);
  // `json` is already a JSON value (an array, say).
  JsonLine& raw(std::string_view name, std::string_view json);

  std::string str() const { return _body + "}"; }

 private:
  void member(std::string_view name);
  std::string _body = "{";
};

// A JSON string literal, quotes included.
std::string quoteJson(std::string_view text);
// The number formatting of JsonLine::number.
std::string formatNumber(double value);

}  // namespace gunsim
