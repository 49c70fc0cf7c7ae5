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

// Ticks from reading `earlier` to reading `later`. Readings are longs, and
// where a long has 32 bits the count wraps after 2^31 ticks (about 36 minutes
// of processor time); taken modulo the long's range, the difference is right
// across the wrap for any span shorter than that.
long clockTicksBetween(long earlier, long later);

// The reading of a clock that advances by ticksPerFrame a frame, after
// `frames` frames; it wraps as a long-sized clock() does, where a plain
// product of longs would overflow.
long clockTicksAtFrame(unsigned long long frames, long ticksPerFrame);

}  // namespace ge
