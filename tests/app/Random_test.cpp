// The launch seed (milliseconds in a wrapping signed 32-bit integer) and the
// game's random float.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "LaunchSeed.h"
#include "QXRandom.h"

namespace {

struct SeedCase {
  int64_t seconds;
  int64_t microseconds;
  int32_t seed;
};

TEST(LaunchSeed, IsMillisecondsWrappedToSigned32Bits) {
  const SeedCase cases[] = {
      {0, 0, 0},
      {1, 999, 1000},                         // microseconds below a millisecond drop
      {1, 999999, 1999},
      {2147483, 647000, 2147483647},          // the largest seed before the wrap
      {2147483, 648000, -2147483648},         // one millisecond later: wraps negative
      {4294967, 296000, 0},                   // a whole turn of 2^32
      {1700000000, 123456, -807049093},       // a date of our time
      {1234567890, 999999, 1912277047},
  };
  for (const SeedCase& c : cases) {
    EXPECT_EQ(launchSeed(c.seconds, c.microseconds), c.seed) << c.seconds << " s " << c.microseconds << " us";
  }
}

TEST(LaunchSeed, LaunchesWithinOneMillisecondShareTheSeedAndTheSequence) {
  ASSERT_EQ(launchSeed(1700000000, 5000), launchSeed(1700000000, 5999));
  srand48(launchSeed(1700000000, 5000));
  const float first[] = {QXRandom::randomFloat(), QXRandom::randomFloat(), QXRandom::randomFloat()};
  srand48(launchSeed(1700000000, 5999));
  for (float expected : first) EXPECT_EQ(QXRandom::randomFloat(), expected);
}

TEST(RandomFloat, IsTheDrawOverTwoToTheThirtyOne) {
  srand48(42);
  long draws[8];
  for (long& d : draws) d = lrand48();
  srand48(42);
  for (long d : draws) EXPECT_EQ(QXRandom::randomFloat(), static_cast<float>(d / 2147483648.0));
}

TEST(RandomFloat, StaysBelowOneForTheTopDraws) {
  EXPECT_EQ(QXRandom::toUnitFloat(0), 0.0f);
  EXPECT_EQ(QXRandom::toUnitFloat(1L << 30), 0.5f);
  // These quotients are within half a float step of 1; plain rounding gives
  // 1.0f. Counted in long long: 2^31 does not fit a 32-bit long.
  constexpr long long kBound = 1LL << 31;
  for (long long draw = kBound - 200; draw < kBound; ++draw) {
    EXPECT_LT(QXRandom::toUnitFloat(static_cast<long>(draw)), 1.0f) << draw;
  }
  EXPECT_EQ(QXRandom::toUnitFloat(static_cast<long>(kBound - 1)), std::nextafter(1.0f, 0.0f));
}

}  // namespace
