#pragma once
// Processor time as the game reads it (clock(): 10^6 ticks a second on the
// platforms we ship). Every read goes through here so tests can drive it.

#include <ctime>
#include <functional>

namespace ge {

inline constexpr long kClocksPerSecond = 1000000;

// Current processor-time ticks (std::clock unless replaced).
long processorClock();

// Replaces the clock; an empty function restores std::clock. Returns the previous one.
std::function<long()> setProcessorClock(std::function<long()> source);

}  // namespace ge
