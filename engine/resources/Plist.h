#pragma once
// XML property lists: dict, array, string, integer, real, true, false, date
// (kept as its text) and data (base64, decoded into a string of bytes).
//
// Bad input - not XML, another root, a broken structure - gives an empty
// result and one "PLIST: ..." log line naming `source`.

#include <cstddef>
#include <string>

#include "resources/Value.h"

namespace ge::plist {

ValueMap parseValueMap(const char* bytes, size_t size, const std::string& source = "data");
ValueVector parseValueVector(const char* bytes, size_t size, const std::string& source = "data");

// A standard XML plist (dictionary keys sorted, so the output is stable).
// Null values are written as empty strings: a plist has no null.
std::string writeValueMap(const ValueMap& map);
std::string writeValueVector(const ValueVector& vector);

}  // namespace ge::plist
