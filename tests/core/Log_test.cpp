/*
 * Checks what reaches an installed log sink and in what form, then the priority names and the
 * replaceable processor clock. Two fixtures install a sink through setLogSink, one receiving
 * priority, tag and text, the other a whole LogLine. Each copies what arrives into `lines`, which
 * the test reads back afterwards. The sinks capture the fixture's `this`, so TearDown has to
 * uninstall them before the fixture is destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Log.h"

namespace ge {
namespace {

// Holds owned strings because the sink is handed views, which need not outlive the call.
struct Line {
  LogPriority priority;
  std::string tag, text;
};

class LogCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogSink([this](LogPriority p, std::string_view tag, std::string_view text) {
      lines.push_back({p, std::string(tag), std::string(text)});
    });
  }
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
  // Names the line of the GE_ASSERT below, so the two statements must stay adjacent.
  const int line = __LINE__ + 1;
  // With a null message the failure yields exactly one line; LogFields shows that a message adds
  // an "Assert failed" line before it.
  GE_ASSERT(1 + 1 == 3, nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].priority, LogPriority::Error);
  EXPECT_EQ(lines[0].tag, "ge-assert");
  // GoogleTest compiles a test's body into a member function called TestBody, hence the function
  // name expected here.
  EXPECT_EQ(lines[0].text, format("%s function:%s line:%d", __FILE__, "TestBody", line));
}

// Lines as the sink that wants every field receives them.
class LogFields : public ::testing::Test {
 protected:
  struct Entry {
    LogPriority priority;
    std::string tag, subsystem, text;
    bool aboutMachine;
    bool operator==(const Entry&) const = default;
  };
  void SetUp() override {
    setLogSink([this](const LogLine& l) {
      lines.push_back({l.priority, std::string(l.tag), std::string(l.subsystem), std::string(l.text), l.aboutMachine});
    });
  }
  void TearDown() override { setLogSink(nullptr); }
  std::vector<Entry> lines;
};

TEST_F(LogFields, EachKindOfLineCarriesItsSubsystemAndPriority) {
  logAt(LogPriority::Error, "LAYOUT", "%s: bad", "a.ccbi");
  logMachine(LogPriority::Info, "RENDER", "drawn by %s", "llvmpipe");
  log("~Preload");
  androidLog(LogPriority::Info, "main", "start-up");
  GE_ASSERT(false, "no gun");
  // The subsystem arrives twice, in its own field and as the prefix of the text; log(),
  // androidLog() and GE_ASSERT leave the field empty.
  const std::vector<Entry> expected = {
      {LogPriority::Error, "ge", "LAYOUT", "LAYOUT: a.ccbi: bad", false},
      {LogPriority::Info, "ge", "RENDER", "RENDER: drawn by llvmpipe", true},
      {LogPriority::Debug, "ge", "", "~Preload", false},
      {LogPriority::Info, "main", "", "start-up", false},
      {LogPriority::Error, "ge", "", "Assert failed: no gun", false},
  };
  // Fatal on purpose: the loop indexes `lines` and back() needs an element. Five entries plus the
  // ge-assert line make six.
  ASSERT_EQ(lines.size(), expected.size() + 1);  // and the assertion's own line
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(lines[i] == expected[i]) << i << ": " << lines[i].text;
  EXPECT_EQ(lines.back().priority, LogPriority::Error);
  EXPECT_EQ(lines.back().tag, "ge-assert");
}

// A line held back and handed on later arrives as it was written.
TEST_F(LogFields, AWrittenLineReachesTheSinkWhole) {
  // The text already carries its "AUDIO: " prefix and must not be given a second one.
  writeLog({LogPriority::Warn, "ge", "AUDIO", "AUDIO: no device", true});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0] == (Entry{LogPriority::Warn, "ge", "AUDIO", "AUDIO: no device", true}));
}

TEST(LogPriorityNames, AreTheWordsTheEventLogUses) {
  const std::pair<LogPriority, std::string_view> cases[] = {{LogPriority::Error, "error"},
                                                            {LogPriority::Warn, "warning"},
                                                            {LogPriority::Info, "info"},
                                                            {LogPriority::Debug, "debug"},
                                                            {LogPriority::Verbose, "verbose"}};
  for (const auto& [priority, name] : cases) EXPECT_EQ(priorityName(priority), name);
}

TEST(ProcessorClock, CanBeReplacedAndRestored) {
  // The setter returns the clock it replaced; without putting that back, later tests in the same
  // process would read 123456.
  auto previous = setProcessorClock([] { return 123456L; });
  EXPECT_EQ(processorClock(), 123456L);
  setProcessorClock(previous);
  EXPECT_GE(processorClock(), 0L);
}

}  // namespace
}  // namespace ge
