// Property lists come from asset files and archives: no input may crash the
// reader, and whatever it reads must write back and read again the same.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Log.h"
#include "resources/Plist.h"

namespace {

// XML turns a CR in a key into LF, so such keys cannot come back the same.
bool keysSurviveXml(const ge::Value& v) {
  for (const auto& [key, item] : v.asValueMap()) {
    for (char c : key) {
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') return false;
    }
    if (!keysSurviveXml(item)) return false;
  }
  for (const ge::Value& item : v.asValueVector()) {
    if (!keysSurviveXml(item)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (ge::setLogSink([](ge::LogPriority, std::string_view, std::string_view) {}), true);
  (void)quiet;
  const char* bytes = reinterpret_cast<const char*>(data);
  ge::ValueMap map = ge::plist::parseValueMap(bytes, size, "fuzz");
  if (!map.empty() && keysSurviveXml(ge::Value(map))) {
    std::string text = ge::plist::writeValueMap(map);
    if (!(ge::plist::parseValueMap(text.data(), text.size(), "fuzz") == map)) __builtin_trap();
  }
  ge::ValueVector vector = ge::plist::parseValueVector(bytes, size, "fuzz");
  if (!vector.empty() && keysSurviveXml(ge::Value(vector))) {
    std::string text = ge::plist::writeValueVector(vector);
    if (!(ge::plist::parseValueVector(text.data(), text.size(), "fuzz") == vector)) __builtin_trap();
  }
  return 0;
}
