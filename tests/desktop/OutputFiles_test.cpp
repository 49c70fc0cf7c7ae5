// The run's outputs when they cannot be written: an event log, a recording
// or a screenshot that meets a full disk stops the run with one line naming
// the file, and leaves nothing cut short; a recording and an event log in
// one file are refused before anything is written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "GunsimRun.h"
#include "SmallDisk.h"

namespace gunsimtest {
namespace {

const std::string kNoSpace = std::strerror(ENOSPC);

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

size_t lineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

class OutputFiles : public ::testing::Test {
 protected:
  RunResult play(const std::string& script, const std::vector<std::string>& extra) {
    // Nothing here needs the frames drawn, which under the sanitizers is most of a frame's cost.
    std::vector<std::string> args = {"--headless", "--draw-every", "0", "--script", dir.write("run.script", script),
                                     "--data-dir", (dir / "data").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return runGunsim(args);
  }

  TempDir dir{"gunsim_outputs"};
};

TEST_F(OutputFiles, AnOutputOnDevFullStopsTheRunWithOneLine) {
  const struct {
    std::string option;
    std::string what;
  } cases[] = {{"--event-log", "the event log"}, {"--record", "the recording"}};
  for (const auto& c : cases) {
    const RunResult r = play("wait 3\ndump-tree\nwait 3\n", {c.option, "/dev/full"});
    EXPECT_EQ(r.status, 2) << c.option;
    EXPECT_EQ(r.errors, "gunsim: cannot write " + c.what + " /dev/full: " + kNoSpace + "\n");
  }
}

// What the launch logged before it was refused is dropped: the event log
// holds the line standard error got, and a launch that gets through logs
// from its first line.
TEST_F(OutputFiles, ARefusedLaunchLeavesItsRefusalAsTheEventLogsOneLine) {
  const std::string events = (dir / "events.jsonl").string();
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--gun", "09:01"}, 2},
      {{"--gun", "01:99"}, 2},
      {{"--record", "/dev/full"}, 2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--event-log", events});
    const RunResult r = play("wait 1\n", args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1];
    ASSERT_EQ(r.errors.rfind("gunsim: ", 0), 0u) << r.errors;
    const std::vector<Json::Value> log = readEventLog(events);
    ASSERT_EQ(log.size(), 1u) << readFile(events);
    EXPECT_EQ(log[0]["frame"].asUInt64(), 0u);
    EXPECT_EQ(log[0]["type"].asString(), "log");
    EXPECT_EQ(log[0]["tag"].asString(), "gunsim");
    EXPECT_EQ(log[0]["priority"].asString(), "error");
    EXPECT_EQ("gunsim: " + log[0]["text"].asString() + "\n", r.errors);
  }
  const RunResult launched = play("wait 1\n", {"--gun", "01:01", "--event-log", events});
  EXPECT_EQ(launched.status, 0) << launched.errors;
  const std::vector<Json::Value> log = readEventLog(events);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0]["text"].asString(), "native start-up: creating the application");
}

class OutputFilesOnSmallDisk : public OutputFiles {
 protected:
  void SetUp() override {
    if (!disk.unusable().empty()) GTEST_SKIP() << disk.unusable();
  }
  SmallDisk disk;
};

// One page of room: the disk fills while the run plays. What the file holds
// then is whole lines, and a recording still replays.
TEST_F(OutputFilesOnSmallDisk, ARecordingCutByAFullDiskEndsAtALineAndReplays) {
  const std::string recording = (disk / "run.script").string();
  disk.fillLeaving(1);
  const RunResult r = play("wait 3\n" + repeated("tap 2 2\nwait 1\n", 400),
                           {"--record", recording, "--event-log", (dir / "events.jsonl").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors, "gunsim: cannot write the recording " + recording + ": " + kNoSpace + "\n");
  const std::string text = readFile(recording);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_LT(lineCount(text), 800u) << "the disk filled before the run's end";

  const RunResult replay =
      runGunsim({"--headless", "--draw-every", "0", "--script", recording, "--data-dir", (dir / "replay-data").string(), "--event-log",
                 (dir / "replay.jsonl").string()});
  EXPECT_EQ(replay.status, 0) << replay.errors;
}

TEST_F(OutputFilesOnSmallDisk, AnEventLogCutByAFullDiskHoldsWholeEventLines) {
  const std::string events = (disk / "events.jsonl").string();
  disk.fillLeaving(1);
  const RunResult r = play(repeated("wait 2\ndump-tree\n", 20), {"--event-log", events});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors, "gunsim: cannot write the event log " + events + ": " + kNoSpace + "\n");
  const std::string text = readFile(events);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(readEventLog(events).size(), lineCount(text)) << "every line is an event";
}

TEST_F(OutputFilesOnSmallDisk, AScreenshotOnAFullDiskLeavesNoPicture) {
  disk.fillLeaving(0);
  const RunResult r = play("wait 3\nscreenshot menu\nwait 3\n",
                           {"--screenshot-dir", disk.path(), "--event-log", (dir / "events.jsonl").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors, "gunsim: " + (dir / "run.script").string() + ":2: screenshot: cannot write " +
                          (disk / "menu.png").string() + "\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(disk.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"filler"}) << "no picture, whole or partial, under any name";
}

// However the two paths reach the file. Nothing is written: a file there
// before keeps what it held, and none is made.
TEST_F(OutputFiles, ARecordingAndAnEventLogInOneFileAreRefused) {
  const std::string earlier = dir.write("earlier.jsonl", "{\"frame\":0,\"type\":\"exit\"}\n");
  std::filesystem::create_symlink(earlier, dir / "link.jsonl");
  std::filesystem::create_hard_link(earlier, dir / "hard.jsonl");
  const std::string fresh = (dir / "fresh.jsonl").string();
  const struct {
    std::string record;
    std::string eventLog;
  } cases[] = {
      {earlier, earlier},
      {earlier, (dir.path() / "." / "earlier.jsonl").string()},
      {(dir / "link.jsonl").string(), earlier},
      {earlier, (dir / "hard.jsonl").string()},
      {fresh, fresh},
  };
  for (const auto& c : cases) {
    const RunResult r = play("wait 1\n", {"--record", c.record, "--event-log", c.eventLog});
    EXPECT_EQ(r.status, 2) << c.record << " " << c.eventLog;
    EXPECT_EQ(r.errors, "gunsim: --record " + c.record + " and --event-log " + c.eventLog +
                            " are one file; a recording and an event log each need their own\n");
    EXPECT_EQ(readFile(earlier), "{\"frame\":0,\"type\":\"exit\"}\n");
    EXPECT_FALSE(std::filesystem::exists(fresh));
  }
}

}  // namespace
}  // namespace gunsimtest
