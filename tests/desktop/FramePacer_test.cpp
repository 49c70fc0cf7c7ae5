// Game frames from display time stamps: on time with the wall clock, one per
// display frame at 60 Hz however the stamps jitter, and a long pause caught
// up only in part.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FramePacer.h"

namespace gunsim {
namespace {

constexpr double kFrameMs = 1000.0 / 60;
constexpr int kMost = 4;

// The frames run at each of `stamps`.
std::vector<int> framesAt(const std::vector<double>& stamps) {
  FramePacer pacer(kFrameMs, kMost);
  std::vector<int> frames;
  for (double stamp : stamps) frames.push_back(pacer.framesAt(stamp));
  return frames;
}

// A display of `hz` for `seconds`, each stamp moved by the next of `jitterMs` in turn.
std::vector<double> display(double hz, double seconds, const std::vector<double>& jitterMs = {0}) {
  std::vector<double> stamps;
  const int count = static_cast<int>(hz * seconds);
  for (int i = 0; i < count; ++i) stamps.push_back(1000.0 + i * 1000.0 / hz + jitterMs[i % jitterMs.size()]);
  return stamps;
}

int total(const std::vector<int>& frames) {
  int sum = 0;
  for (int f : frames) sum += f;
  return sum;
}

struct DisplayCase {
  const char* name;
  double hz;
  std::vector<double> jitterMs;
  int fewestPerFrame;
  int mostPerFrame;
};

TEST(FramePacer, KeepsToTheWallClockOnEveryDisplay) {
  const DisplayCase cases[] = {
      {"60 Hz, exact", 60, {0}, 1, 1},
      // Stamps early and late by up to 7 ms, as a busy browser's are.
      {"60 Hz, jittering", 60, {0, 7, -6, 3, -7, 5, 0, -2}, 1, 1},
      {"59.9 Hz", 59.9, {0}, 1, 2},
      {"120 Hz", 120, {0, 1, -1}, 0, 1},
      {"144 Hz", 144, {0}, 0, 1},
      {"50 Hz", 50, {0}, 1, 2},
      {"30 Hz", 30, {0}, 2, 2},
  };
  for (const DisplayCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double seconds = 10;
    const std::vector<int> frames = framesAt(display(c.hz, seconds, c.jitterMs));
    // The stamps span one display frame less than the run; the first call runs one.
    const double wallFrames = (static_cast<double>(frames.size()) - 1) / c.hz * 60 + 1;
    EXPECT_NEAR(total(frames), wallFrames, 1);
    EXPECT_EQ(*std::min_element(frames.begin() + 1, frames.end()), c.fewestPerFrame);
    EXPECT_EQ(*std::max_element(frames.begin() + 1, frames.end()), c.mostPerFrame);
  }
}

TEST(FramePacer, ALongPauseCatchesUpOnlyInPartAndThenRunsOnePerFrame) {
  std::vector<double> stamps = display(60, 1);
  const double resumed = stamps.back() + 2000;
  for (int i = 0; i < 60; ++i) stamps.push_back(resumed + i * kFrameMs);
  const std::vector<int> frames = framesAt(stamps);
  EXPECT_EQ(frames[60], kMost);
  for (size_t i = 61; i < frames.size(); ++i) EXPECT_EQ(frames[i], 1) << "display frame " << i;
}

TEST(FramePacer, ARestartRunsOneFrameWhateverTimePassed) {
  FramePacer pacer(kFrameMs, kMost);
  EXPECT_EQ(pacer.framesAt(500), 1);
  EXPECT_EQ(pacer.framesAt(500 + kFrameMs), 1);
  pacer.restart();
  EXPECT_EQ(pacer.framesAt(90000), 1);
  EXPECT_EQ(pacer.framesAt(90000 + kFrameMs), 1);
}

TEST(FramePacer, AStampGoingBackRunsNothingAndOwesNothing) {
  FramePacer pacer(kFrameMs, kMost);
  EXPECT_EQ(pacer.framesAt(1000), 1);
  EXPECT_EQ(pacer.framesAt(900), 0);
  EXPECT_EQ(pacer.framesAt(900 + kFrameMs), 1);
}

}  // namespace
}  // namespace gunsim
