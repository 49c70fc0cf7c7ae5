/*
 * Turns lrand48 draws into floats and serves 32-bit values from a replaceable source, falling back
 * to arc4random while none is set.
 */
#include "QXRandom.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {
std::function<uint32_t()>& platformSource() {
  static std::function<uint32_t()> source;
  return source;
}
}  // namespace

float QXRandom::randomFloat() { return toUnitFloat(lrand48()); }

float QXRandom::toUnitFloat(long draw) {
  constexpr double kRange = 2147483648.0;  // 2^31, lrand48's bound
  // A draw of 2^30 gives 0.5; 2^31 - 1 rounds to 1.0f here and needs the clamp.
  const auto value = static_cast<float>(static_cast<double>(draw) / kRange);
  return value < 1.0f ? value : std::nextafter(1.0f, 0.0f);
}

uint32_t QXRandom::platformRandom() { return platformSource() ? platformSource()() : arc4random(); }

void QXRandom::setPlatformRandomSource(std::function<uint32_t()> source) { platformSource() = std::move(source); }
