#include "QXRandom.h"

#include <cmath>
#include <cstdlib>

float QXRandom::randomFloat() { return toUnitFloat(lrand48()); }

float QXRandom::toUnitFloat(long draw) {
  constexpr double kRange = 2147483648.0;  // 2^31, lrand48's bound
  const auto value = static_cast<float>(static_cast<double>(draw) / kRange);
  return value < 1.0f ? value : std::nextafter(1.0f, 0.0f);
}
