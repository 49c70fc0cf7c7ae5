/*
 * Converts a tagged value between its kinds: the scalar readers switch on the stored kind, clamp
 * numbers that do not fit an int, pass text to the parsing helpers, and fall back to false, 0 or
 * empty text for a kind without a conversion. The kind is the variant's index, so Type and the
 * variant's alternatives must keep the same order. Collections sit behind owning pointers, which
 * is why copying and comparing are written out by hand here while moving is defaulted.
 */
#include "resources/Value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/Charconv.h"

namespace ge {

namespace {

std::string_view trimmed(std::string_view s) {
  const char* ws = " \t\r\n";
  size_t first = s.find_first_not_of(ws);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

// Leading-number semantics, like atoi/atof: "12abc" is 12, "abc" is 0.
double parseDouble(std::string_view s) {
  s = trimmed(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double d = 0;
  ge::fromChars(s.data(), s.data() + s.size(), d);
  return d;
}

// The range is tested before the cast because converting an out-of-range double to int is
// undefined in C++. 3e9 gives 2147483647, -2.9 truncates to -2, and NaN, which fails both
// comparisons, is caught first.
int saturatingInt(double d) {
  if (std::isnan(d)) return 0;
  if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(d);
}

int parseInt(std::string_view s) {
  s = trimmed(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  long long n = 0;
  auto [end, ec] = ge::fromChars(s.data(), s.data() + s.size(), n);
  // Digits too long even for long long are read again as a double, so a 1 followed by twenty zeros
  // still saturates instead of becoming 0.
  if (ec == std::errc::result_out_of_range) return saturatingInt(parseDouble(s));
  if (ec != std::errc()) return 0;
  return saturatingInt(static_cast<double>(n));
}

// "", "false" and a number equal to 0 are false; any other text is true.
bool textIsTrue(std::string_view s) {
  s = trimmed(s);
  if (s.empty() || s == "false") return false;
  std::string_view digits = s.front() == '+' ? s.substr(1) : s;
  double d = 0;
  auto [end, ec] = ge::fromChars(digits.data(), digits.data() + digits.size(), d);
  // Only a zero that uses up the whole text is false: "0.0" and "+0" are false, "0abc" is true.
  return !(ec == std::errc() && end == digits.data() + digits.size() && d == 0.0);
}

template <class T>
std::string shortest(T v) {
  char buf[64];
  auto [end, ec] = ge::toChars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

// Const readers return references, so the fallback for another kind must outlive the call; one
// static empty collection serves them all.
const ValueVector& emptyVector() {
  static const ValueVector empty;
  return empty;
}

const ValueMap& emptyMap() {
  static const ValueMap empty;
  return empty;
}

}  // namespace

const Value Value::Null;

Value::Value() = default;
Value::Value(bool v) : _v(v) {}
Value::Value(int v) : _v(v) {}
Value::Value(float v) : _v(v) {}
Value::Value(double v) : _v(v) {}
// A null pointer makes a STRING holding "", not a NONE value.
Value::Value(const char* v) : _v(std::string(v ? v : "")) {}
Value::Value(std::string v) : _v(std::move(v)) {}
Value::Value(ValueVector v) : _v(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : _v(std::make_unique<ValueMap>(std::move(v))) {}

Value::Value(const Value& other) { *this = other; }
Value::Value(Value&& other) noexcept = default;

// The variant cannot be copied because unique_ptr cannot, so each kind is copied by hand.
// Collections are copied deeply: copying the vector or map comes back here for each element.
Value& Value::operator=(const Value& other) {
  if (this == &other) return *this;
  switch (other.getType()) {
    // The new collection is complete before the old one is released, so a failed allocation leaves
    // this value as it was.
    case Type::VECTOR: _v = std::make_unique<ValueVector>(other.asValueVector()); break;
    case Type::MAP: _v = std::make_unique<ValueMap>(other.asValueMap()); break;
    case Type::NONE: _v = std::monostate{}; break;
    case Type::BOOLEAN: _v = std::get<bool>(other._v); break;
    case Type::INTEGER: _v = std::get<int>(other._v); break;
    case Type::FLOAT: _v = std::get<float>(other._v); break;
    case Type::DOUBLE: _v = std::get<double>(other._v); break;
    case Type::STRING: _v = std::get<std::string>(other._v); break;
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept = default;
Value::~Value() = default;

bool Value::asBool() const {
  switch (getType()) {
    case Type::BOOLEAN: return std::get<bool>(_v);
    case Type::INTEGER: return std::get<int>(_v) != 0;
    case Type::FLOAT: return std::get<float>(_v) != 0.0f;
    case Type::DOUBLE: return std::get<double>(_v) != 0.0;
    case Type::STRING: return textIsTrue(std::get<std::string>(_v));
    // Missing values and collections land here, so even a filled vector reads as false.
    default: return false;
  }
}

int Value::asInt() const {
  switch (getType()) {
    case Type::BOOLEAN: return std::get<bool>(_v) ? 1 : 0;
    case Type::INTEGER: return std::get<int>(_v);
    case Type::FLOAT: return saturatingInt(std::get<float>(_v));
    case Type::DOUBLE: return saturatingInt(std::get<double>(_v));
    case Type::STRING: return parseInt(std::get<std::string>(_v));
    default: return 0;
  }
}

// Text and ints pass through double and are rounded once more: 16777217 comes back as 16777216.
float Value::asFloat() const { return static_cast<float>(asDouble()); }

double Value::asDouble() const {
  switch (getType()) {
    case Type::BOOLEAN: return std::get<bool>(_v) ? 1.0 : 0.0;
    case Type::INTEGER: return std::get<int>(_v);
    case Type::FLOAT: return std::get<float>(_v);
    case Type::DOUBLE: return std::get<double>(_v);
    case Type::STRING: return parseDouble(std::get<std::string>(_v));
    default: return 0.0;
  }
}

std::string Value::asString() const {
  switch (getType()) {
    case Type::BOOLEAN: return std::get<bool>(_v) ? "true" : "false";
    case Type::INTEGER: return std::to_string(std::get<int>(_v));
    case Type::FLOAT: return shortest(std::get<float>(_v));
    case Type::DOUBLE: return shortest(std::get<double>(_v));
    case Type::STRING: return std::get<std::string>(_v);
    default: return {};
  }
}

const ValueVector& Value::asValueVector() const {
  if (getType() != Type::VECTOR) return emptyVector();
  return *std::get<std::unique_ptr<ValueVector>>(_v);
}

const ValueMap& Value::asValueMap() const {
  if (getType() != Type::MAP) return emptyMap();
  return *std::get<std::unique_ptr<ValueMap>>(_v);
}

// Unlike the const reader this changes the value: a string or map held before is discarded, and
// references into it dangle.
ValueVector& Value::asValueVector() {
  if (getType() != Type::VECTOR) _v = std::make_unique<ValueVector>();
  return *std::get<std::unique_ptr<ValueVector>>(_v);
}

ValueMap& Value::asValueMap() {
  if (getType() != Type::MAP) _v = std::make_unique<ValueMap>();
  return *std::get<std::unique_ptr<ValueMap>>(_v);
}

// Kinds are never converted here, so Value(1) and Value(1.0) differ. Collections compare by
// content; comparing the variants would compare the pointers' addresses.
bool Value::operator==(const Value& other) const {
  if (getType() != other.getType()) return false;
  switch (getType()) {
    case Type::VECTOR: return asValueVector() == other.asValueVector();
    case Type::MAP: return asValueMap() == other.asValueMap();
    default: return _v == other._v;
  }
}

}  // namespace ge
