// The recording of a run: what it writes for each kind of input and for the
// frames between, and that playing it back gives the game the same inputs
// in the same frames.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "ScriptPlayer.h"
#include "ScriptRecorder.h"
#include "ScriptSettings.h"

namespace gunsim {
namespace {

// What a host hands the game: inputs, and "| N" for N frames run between them.
class Inputs : public ScriptTarget {
 public:
  std::vector<std::string> calls;

  void frames(long n) {
    if (n == 0) return;
    if (!calls.empty() && calls.back().rfind("| ", 0) == 0) {
      n += std::stol(calls.back().substr(2));
      calls.pop_back();
    }
    calls.push_back("| " + std::to_string(n));
  }
  void touch(TouchPhase phase, Point at, int id) override {
    static const char* names[] = {"down", "move", "up", "cancel"};
    std::ostringstream s;
    s << names[static_cast<int>(phase)] << " " << ScriptRecorder::coordinate(at.x) << ","
      << ScriptRecorder::coordinate(at.y) << " #" << id;
    calls.push_back(s.str());
  }
  void keyBack() override { calls.push_back("back"); }
  void background() override { calls.push_back("background"); }
  void foreground() override { calls.push_back("foreground"); }
  void screenshot(const std::string& name) override { calls.push_back("screenshot " + name); }
  void dumpTree() override { calls.push_back("dump"); }
  void stats() override { calls.push_back("stats"); }
  std::optional<Point> memberCentre(const std::string&, int) override { return std::nullopt; }
};

// Records into a string and tells the Inputs what the live host did.
class Session {
 public:
  Session() : recorder(text) {
    Options options;
    options.randomSeed = 99;
    recorder.begin(options);
  }
  void frames(long n) {
    for (long i = 0; i < n; ++i) recorder.frameRan();
    live.frames(n);
  }
  void touch(TouchPhase phase, Point at, int id) {
    recorder.touch(phase, at, id);
    live.touch(phase, at, id);
  }
  void keyBack() {
    recorder.keyBack();
    live.keyBack();
  }
  void background() {
    recorder.background();
    live.background();
  }
  void foreground() {
    recorder.foreground();
    live.foreground();
  }
  // The recorded script without its settings lines.
  std::string body() {
    recorder.finish();
    std::string out;
    std::istringstream in(text.str());
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("#", 0) == 0 || line.rfind("size ", 0) == 0 || line.rfind("app-version ", 0) == 0 ||
          line.rfind("seed ", 0) == 0) {
        continue;
      }
      out += line + "\n";
    }
    return out;
  }
  // What a headless run of the recording hands the game.
  std::vector<std::string> replayed() {
    recorder.finish();
    std::istringstream in(text.str());
    ScriptPlayer player(parseScript(in, "recorded.script"));
    Inputs replay;
    for (;;) {
      const ScriptPlayer::Step step = player.next(replay);
      if (step.kind != ScriptPlayer::Step::Kind::RunFrames) return replay.calls;
      replay.frames(step.frames);
    }
  }

  std::ostringstream text;
  ScriptRecorder recorder;
  Inputs live;
};

TEST(ScriptRecorder, WritesEveryFingerWithItsIdAndTheFramesBetween) {
  Session s;
  s.frames(3);
  s.touch(TouchPhase::Down, {700, 300}, 0);
  s.touch(TouchPhase::Down, {100.5f, 20}, 1);  // a second finger in the same gap: no wait between
  s.frames(2);
  s.touch(TouchPhase::Move, {101, 21}, 1);
  s.frames(1);
  s.touch(TouchPhase::Cancel, {101, 21}, 1);
  s.touch(TouchPhase::Up, {700, 300}, 0);
  s.frames(4);
  EXPECT_EQ(s.body(),
            "wait 3\n"
            "touch-down 700 300 0\n"
            "touch-down 100.5 20 1\n"
            "wait 2\n"
            "touch-move 101 21 1\n"
            "wait 1\n"
            "touch-cancel 101 21 1\n"
            "touch-up 700 300 0\n"
            "wait 4\n");
}

TEST(ScriptRecorder, WritesKeysAndTripsToTheBackground) {
  Session s;
  s.keyBack();
  s.frames(1);
  s.background();
  s.frames(120);
  s.foreground();
  s.keyBack();
  EXPECT_EQ(s.body(), "key back\nwait 1\nbackground\nwait 120\nforeground\nkey back\n");
}

TEST(ScriptRecorder, StartsWithTheRunsSettings) {
  std::ostringstream text;
  ScriptRecorder recorder(text);
  Options options;
  options.width = 960;
  options.height = 540;
  options.appVersion = 7;
  options.randomSeed = -12;
  options.gun = GunChoice{"07", "03"};
  options.stayOnExit = true;
  recorder.begin(options);
  recorder.finish();

  std::istringstream in(text.str());
  Options replay;
  applyScriptSettings(parseScript(in, "r.script"), replay);
  EXPECT_EQ(replay.width, 960);
  EXPECT_EQ(replay.height, 540);
  EXPECT_EQ(replay.appVersion, 7);
  EXPECT_EQ(replay.randomSeed, -12);
  ASSERT_TRUE(replay.gun);
  EXPECT_EQ(replay.gun->type + ":" + replay.gun->index, "07:03");
  EXPECT_TRUE(replay.stayOnExit);
}

// A finger's position is a fraction of the window's size: whatever float it
// is, the replay must touch that very float.
TEST(ScriptRecorder, CoordinatesReadBackBitForBit) {
  Session s;
  const float values[] = {0.0f, 0.1f, 1.0f / 3.0f, 639.99994f, 1279.5f, 1e-7f, -3.25f, 16383.999f, 123456.79f};
  for (float v : values) s.touch(TouchPhase::Move, {v, -v}, 2);
  std::istringstream in(s.body());
  const Script script = parseScript(in, "r.script");
  ASSERT_EQ(script.commands.size(), std::size(values));
  for (size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(std::memcmp(&script.commands[i].x, &values[i], sizeof(float)), 0) << values[i];
    EXPECT_EQ(script.commands[i].y, -values[i]);
  }
}

// The whole promise: the replay gives the same inputs in the same frames.
TEST(ScriptRecorder, PlayingTheRecordingRepeatsTheSession) {
  Session s;
  s.frames(1);
  s.touch(TouchPhase::Down, {640.25f, 360.75f}, 0);
  s.frames(5);
  for (int i = 1; i <= 3; ++i) {
    s.touch(TouchPhase::Down, {10.0f * static_cast<float>(i), 20}, i);
    s.frames(i);
  }
  s.touch(TouchPhase::Up, {30, 20}, 3);
  s.touch(TouchPhase::Up, {640.25f, 360.75f}, 0);
  s.background();
  s.frames(30);
  s.foreground();
  s.frames(2);
  s.keyBack();
  s.frames(7);
  EXPECT_EQ(s.replayed(), s.live.calls);
}

// In front of the game: everything reaches the game as it came, and the
// script says what the game acted on.
TEST(ScriptRecorder, PassesEveryInputOnAndWritesWhatTheGameActsOn) {
  class Game : public Inputs {
   public:
    void keyBackHeld(bool pressed) override { calls.push_back(pressed ? "back down" : "back up"); }
    std::optional<Point> memberCentre(const std::string& name, int nth) override {
      calls.push_back("where " + name + " " + std::to_string(nth));
      return Point{5, 6};
    }
  } game;
  std::ostringstream text;
  ScriptRecorder recorder(text, &game);
  recorder.touch(TouchPhase::Down, {1, 2}, 0);
  recorder.keyBackHeld(true);
  recorder.frameRan();
  recorder.keyBackHeld(false);
  recorder.background();
  recorder.background();
  recorder.foreground();
  recorder.foreground();
  recorder.keyBack();
  recorder.screenshot("a.png");
  recorder.dumpTree();
  recorder.stats();
  const std::optional<Point> centre = recorder.memberCentre("btn", 2);
  recorder.finish();

  EXPECT_EQ(game.calls, (std::vector<std::string>{"down 1,2 #0", "back down", "back up", "background", "background",
                                                  "foreground", "foreground", "back", "screenshot a.png", "dump",
                                                  "stats", "where btn 2"}));
  ASSERT_TRUE(centre);
  EXPECT_EQ(centre->x, 5);
  EXPECT_EQ(text.str(),
            "touch-down 1 2 0\nkey back\nwait 1\nbackground\nforeground\nkey back\nscreenshot a.png\n"
            "dump-tree\nstats\n");
}

}  // namespace
}  // namespace gunsim
