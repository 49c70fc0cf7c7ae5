#pragma once
// The engine's loosely typed value: what property lists and settings hold.
//
// Reads never fail: a value of another kind converts (numeric text parses,
// numbers print), and a missing or empty value reads as "", 0 or false, so
// data-driven code can read a catalogue without checking every entry.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace ge {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
 public:
  enum class Type { NONE, BOOLEAN, INTEGER, FLOAT, DOUBLE, STRING, VECTOR, MAP };

  static const Value Null;

  Value();
  explicit Value(bool v);
  explicit Value(int v);
  explicit Value(float v);
  explicit Value(double v);
  explicit Value(const char* v);  // null reads as ""
  explicit Value(std::string v);
  explicit Value(ValueVector v);
  explicit Value(ValueMap v);
  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value();

  Type getType() const { return static_cast<Type>(_v.index()); }
  bool isNull() const { return getType() == Type::NONE; }

  bool asBool() const;
  int asInt() const;  // out-of-range numbers saturate
  float asFloat() const;
  double asDouble() const;
  std::string asString() const;
  // Another kind reads as an empty collection.
  const ValueVector& asValueVector() const;
  const ValueMap& asValueMap() const;
  // Mutable access for building values: a value of another kind becomes an
  // empty collection of the asked kind first.
  ValueVector& asValueVector();
  ValueMap& asValueMap();

  bool operator==(const Value& other) const;

 private:
  using Storage = std::variant<std::monostate, bool, int, float, double, std::string,
                               std::unique_ptr<ValueVector>, std::unique_ptr<ValueMap>>;
  Storage _v;
};

}  // namespace ge
