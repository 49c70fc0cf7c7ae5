/*
 * Replaces a null text with "" and logs that once per method name, with a mutex guarding the set
 * of names shared between calls.
 */
#include "PlatformBridge.h"

#include <mutex>
#include <set>
#include <string>

#include "core/Log.h"

const char* PlatformBridge::textOrEmptyAt(const char* text, const char* method, const char* file, int line) {
  if (text != nullptr) return text;
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard lock(mutex);
  if (reported.insert(method).second) {
    ge::log("%s %d: null text for %s, passed as an empty string", file, line, method);
  }
  return "";
}
