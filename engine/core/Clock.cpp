#include "core/Clock.h"

#include <utility>

namespace ge {
namespace {
std::function<long()>& source() {
  static std::function<long()> s;
  return s;
}
}  // namespace

long processorClock() {
  auto& s = source();
  return s ? s() : static_cast<long>(std::clock());
}

std::function<long()> setProcessorClock(std::function<long()> replacement) {
  return std::exchange(source(), std::move(replacement));
}

long clockTicksBetween(long earlier, long later) {
  // Unsigned subtraction wraps instead of overflowing; converting back gives
  // the signed span (modular since C++20).
  return static_cast<long>(static_cast<unsigned long>(later) - static_cast<unsigned long>(earlier));
}

long clockTicksAtFrame(unsigned long long frames, long ticksPerFrame) {
  const unsigned long long ticks = frames * static_cast<unsigned long long>(ticksPerFrame);
  return static_cast<long>(static_cast<unsigned long>(ticks));
}

}  // namespace ge
