#include "core/TimeFraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace ge {
namespace {

// What the fraction must equal, bit for bit: the clamped quotient as a float.
float byDivision(double elapsed, double length) {
  return static_cast<float>(std::clamp(elapsed / length, 0.0, 1.0));
}

void expectSameBits(double elapsed, double length) {
  const float got = timeFraction(elapsed, length, inverseOf(length));
  const float want = byDivision(elapsed, length);
  EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want))
      << std::hexfloat << elapsed << " / " << length << ": " << got << " instead of " << want;
}

TEST(TimeFractionTest, EdgesClampAndKeepWhatClampingKeeps) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double elapsed, length;
  } cases[] = {
      {0.0, 1.0},   {-0.0, 1.0},  {-0.25, 1.0}, {1.0, 1.0},     {2.5, 1.0},   {1.0 - 0x1p-53, 1.0},
      {inf, 1.0},   {1.0, inf},   {1e-300, 1.0}, {0x1p-130, 1.0}, {0.5, 0.05}, {1.0 / 60, 0.2f},
  };
  for (const auto& c : cases) expectSameBits(c.elapsed, c.length);
  EXPECT_TRUE(std::isnan(timeFraction(nan, 1.0, 1.0)));
}

// A float's halfway point times a float length is exact in a double, so the
// quotient is exactly halfway and rounds to even; the product by the
// reciprocal lands a unit to either side and would round the other way.
TEST(TimeFractionTest, QuotientsExactlyHalfwayBetweenFloatsRoundAsTheDivisionRounds) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> fractions(0.0f, 1.0f);
  std::uniform_real_distribution<float> lengths(0.01f, 10.0f);
  for (int i = 0; i < 200000; ++i) {
    const float below = fractions(random);
    const double halfway = (static_cast<double>(below) + std::nextafter(below, 2.0f)) / 2;
    const double length = lengths(random);
    expectSameBits(halfway * length, length);
    if (HasFailure()) return;
  }
}

// The game's own times: frames of 1/60 s summed in a double, against the
// lengths its actions and sequences have.
TEST(TimeFractionTest, FrameTimesAgainstActionLengthsMatchTheDivision) {
  for (int hundredths = 1; hundredths <= 500; ++hundredths) {
    const double length = static_cast<float>(hundredths / 100.0);
    double elapsed = 0;
    for (int frame = 0; frame < 700; ++frame, elapsed += 1.0f / 60) expectSameBits(elapsed, length);
    if (HasFailure()) return;
  }
}

TEST(TimeFractionTest, AnyTimesMatchTheDivision) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> lengths(1e-3, 1e3);
  std::uniform_real_distribution<double> fractions(-0.1, 1.1);
  for (int i = 0; i < 500000; ++i) {
    const double length = lengths(random);
    expectSameBits(fractions(random) * length, length);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace ge
