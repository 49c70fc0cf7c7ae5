#include "LaunchSeed.h"

int32_t launchSeed(int64_t seconds, int64_t microseconds) {
  // Unsigned arithmetic wraps by definition; the conversion back to int32_t
  // is two's complement (C++20), so the result is the device's wrapped value
  // without signed overflow.
  const uint32_t millis = static_cast<uint32_t>(seconds) * 1000u + static_cast<uint32_t>(microseconds / 1000);
  return static_cast<int32_t>(millis);
}
