#pragma once
// The seed of the game's 48-bit random generator, from the wall clock at
// launch: milliseconds, in a signed 32-bit integer that wraps as it would on
// the device. Two launches within one millisecond get the same seed.

#include <cstdint>

int32_t launchSeed(int64_t seconds, int64_t microseconds);
