/*
 * Checks that log messages reach a replaceable sink and that the processor clock can be swapped.
 * The fixture installs a sink before each test that copies priority, tag and formatted text into a
 * vector, which the test then reads back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Log.h"

namespace ge {
namespace {

struct Line {
  LogPriority priority;
  std::string tag, text;
};

class LogCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogSink([this](LogPriority p, std::string_view tag, std::string_view text) {
      // The views are copied because they own no characters and the lines are read after the call
      // has returned.
      lines.push_back({p, std::string(tag), std::string(text)});
    });
  }
  // The sink captures this, so it has to go before the fixture does.
  void TearDown() override { setLogSink(nullptr); }
  std::vector<Line> lines;
};

TEST_F(LogCapture, EngineLogAndAndroidLogReachTheSink) {
  log("shots %d", 3);
  androidLog(LogPriority::Debug, "derodevi", "packname is :%s", "pkg");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].tag, kEngineLogTag);
  EXPECT_EQ(lines[0].text, "shots 3");
  EXPECT_EQ(lines[1].priority, LogPriority::Debug);
  EXPECT_EQ(lines[1].tag, "derodevi");
  EXPECT_EQ(lines[1].text, "packname is :pkg");
}

TEST_F(LogCapture, FailedAssertionWritesFileFunctionAndLineAtErrorAndGoesOn) {
  // The assertion must stay on the very next line.
  const int line = __LINE__ + 1;
  GE_ASSERT(1 + 1 == 3, nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].priority, LogPriority::Error);
  EXPECT_EQ(lines[0].tag, "ge-assert");
  EXPECT_EQ(lines[0].text, format("%s function:%s line:%d", __FILE__, "TestBody", line));
}

TEST(ProcessorClock, CanBeReplacedAndRestored) {
  auto previous = setProcessorClock([] { return 123456L; });
  EXPECT_EQ(processorClock(), 123456L);
  setProcessorClock(previous);
  EXPECT_GE(processorClock(), 0L);
}

}  // namespace
}  // namespace ge
