#pragma once
// The game's random numbers: uniform floats from the platform's 48-bit
// generator, which the launch sequence seeds once from the clock, and the
// platform's own random source (arc4random) for shells and the revolver.

#include <cstdint>
#include <functional>

class QXRandom {
 public:
  QXRandom() = delete;

  // lrand48() / 2^31, in [0, 1).
  static float randomFloat();
  // The same for a given draw of lrand48 (0 .. 2^31 - 1). The quotient is
  // below 1, but the top 64 draws are within half a float step of 1 and
  // would round to 1.0f; they give the largest float below 1, so that a
  // caller scaling the value to an index never lands one past the end.
  static float toUnitFloat(long draw);

  // A uniform 32-bit value from arc4random, or from the stand-in a host put
  // in its place: arc4random cannot be seeded, so a run that must repeat
  // (a replay, a seeded test) draws from a seeded generator instead.
  static uint32_t platformRandom();
  // An empty source restores arc4random.
  static void setPlatformRandomSource(std::function<uint32_t()> source);
};
