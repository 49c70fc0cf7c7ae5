/*
 * Builds a JSON object by appending to one growing string. Each add method writes the key through
 * member(), which also places the comma, and then the value's text. str() puts the closing brace
 * on a copy, so a line can be read and still be extended.
 */
#include "JsonLine.h"

#include <json/writer.h>

#include <cmath>
#include <cstdio>

namespace gunsim {

std::string quoteJson(std::string_view text) {
  // The text may hold NULs; JsonCpp's quoting takes a C string, so they are
  // written as escapes here and the parts between them quoted by JsonCpp.
  std::string out = "\"";
  size_t start = 0;
  while (start <= text.size()) {
    const size_t nul = text.find('\0', start);
    const std::string part(text.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
    const std::string quoted = Json::valueToQuotedString(part.c_str());
    // JsonCpp returns the part with its own quotes, so the first and last characters are dropped.
    out.append(quoted, 1, quoted.size() - 2);
    if (nul == std::string_view::npos) break;
    out += "\\u0000";
    start = nul + 1;
  }
  return out + "\"";
}

std::string formatNumber(double value) {
  // JSON has no way to write infinity or NaN.
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string s = buffer;
  while (s.back() == '0') s.pop_back();
  // 2.50 becomes "2.5"; 3.00 becomes "3." and then "3". In 100.00 the point stops the stripping,
  // so the whole part keeps its zeros.
  if (s.back() == '.') s.pop_back();
  // -0.001 prints as "-0.00" and is stripped to "-0".
  if (s == "-0") s = "0";
  return s;
}

JsonLine& JsonLine::text(std::string_view name, std::string_view value) {
  member(name);
  _body += quoteJson(value);
  return *this;
}

JsonLine& JsonLine::integer(std::string_view name, long long value) {
  member(name);
  _body += std::to_string(value);
  return *this;
}

JsonLine& JsonLine::number(std::string_view name, double value) {
  member(name);
  _body += formatNumber(value);
  return *this;
}

JsonLine& JsonLine::boolean(std::string_view name, bool value) {
  member(name);
  _body += value ? "true" : "false";
  return *this;
}

JsonLine& JsonLine::null(std::string_view name) {
  member(name);
  _body += "null";
  return *this;
}

JsonLine& JsonLine::raw(std::string_view name, std::string_view json) {
  member(name);
  _body += json;
  return *this;
}

void JsonLine::member(std::string_view name) {
  // The body starts as "{", so a size of 1 means no member yet.
  if (_body.size() > 1) _body += ',';
  _body += quoteJson(name);
  _body += ':';
}

}  // namespace gunsim
