#pragma once
// Hashing for maps keyed by file names that are looked up with whatever text
// the caller holds (a C string, a view), without building a std::string.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace bigfile_detail {

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

template <typename Value>
using ByName = std::unordered_map<std::string, Value, NameHash, std::equal_to<>>;

}  // namespace bigfile_detail
