// Processor-clock arithmetic where the clock wraps: a long-sized clock_t wraps
// after 2^31 ticks on 32-bit processors, and so must a clock driven by frames.

#include <gtest/gtest.h>

#include <climits>

#include "core/Clock.h"

namespace ge {
namespace {

// A reading `ticks` after `from`, wrapping as the clock itself does.
long advanced(long from, unsigned long ticks) { return static_cast<long>(static_cast<unsigned long>(from) + ticks); }

TEST(ClockTicksBetween, IsTheElapsedSpanEvenAcrossTheWrap) {
  struct Case {
    const char* label;
    long earlier;
    long ticks;
  };
  const Case cases[] = {
      {"from zero", 0, 66'667},
      {"backwards", 100'000, -30'000},
      {"no time", 12'345, 0},
      {"into the wrap", LONG_MAX - 10'000, 30'000},
      {"exactly onto the minimum", LONG_MAX, 1},
      {"back across the wrap", LONG_MIN + 5, -10},
      {"a 32-bit clock's wrap", 2'147'480'000L, 66'667},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const long later = advanced(c.earlier, static_cast<unsigned long>(c.ticks));
    EXPECT_EQ(clockTicksBetween(c.earlier, later), c.ticks);
  }
}

TEST(ClockTicksAtFrame, AdvancesTheSameTicksEveryFrameAtAnyFrameCount) {
  constexpr long kPerFrame = 16'667;
  EXPECT_EQ(clockTicksAtFrame(0, kPerFrame), 0);
  EXPECT_EQ(clockTicksAtFrame(60, kPerFrame), 1'000'020);
  // A 32-bit long passes 2^31 ticks at frame 128,849 and wraps, and again at
  // 257,698 (2^32); two frames stay two frames apart everywhere.
  for (unsigned long long frame : {0ull, 128'848ull, 128'849ull, 257'697ull, 257'698ull, 1ull << 40}) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(clockTicksBetween(clockTicksAtFrame(frame, kPerFrame), clockTicksAtFrame(frame + 2, kPerFrame)),
              2 * kPerFrame);
  }
}

}  // namespace
}  // namespace ge
