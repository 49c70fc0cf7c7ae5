// Playing a script between frames: where each command splits at frame
// boundaries, and failures with their line.

#include <gtest/gtest.h>

#include <sstream>

#include "ScriptPlayer.h"
#include "UsageError.h"

namespace gunsim {
namespace {

// Writes what it is asked to do, and "| N" for the frames run in between.
class RecordingTarget : public ScriptTarget {
 public:
  // Target calls and the frame marks added by play() share this one list, so its order shows
  // between which frames each call fell.
  std::vector<std::string> calls;
  // The answer memberCentre() gives; left empty, it stands for a member that is not found.
  std::optional<Point> member;

  void touch(TouchPhase phase, Point at, int id) override {
    // Indexed by the phase's numeric value, so the order must match the enumerators of TouchPhase.
    static const char* names[] = {"down", "move", "up", "cancel"};
    std::ostringstream s;
    s << names[static_cast<int>(phase)] << " " << at.x << "," << at.y << " #" << id;
    calls.push_back(s.str());
  }
  void keyBack() override { calls.push_back("back"); }
  void background() override { calls.push_back("background"); }
  void foreground() override { calls.push_back("foreground"); }
  void screenshot(const std::string& name) override {
    // Throws before recording anything. The script says only `fail`, so the name has gained its
    // `.png` by the time it arrives here.
    if (name == "fail.png") throw std::runtime_error("screenshot: cannot write fail.png");
    calls.push_back("screenshot " + name);
  }
  void dumpTree() override { calls.push_back("dump"); }
  std::optional<Point> memberCentre(const std::string& name, int nth) override {
    // Recorded before answering, so a lookup shows in the list even when it finds nothing.
    calls.push_back("find " + name + " " + std::to_string(nth));
    return member;
  }
};

// Plays the whole script, as the host does, and returns the calls.
std::vector<std::string> play(const std::string& text, RecordingTarget& target, std::string* ending = nullptr) {
  std::istringstream in(text);
  // The name given here is the one that failure messages start with.
  ScriptPlayer player(parseScript(in, "t.script"));
  // next() makes its calls on the target until the script needs frames or ends. Frames are only
  // noted, not run, and the loop then asks for the following step.
  for (;;) {
    const ScriptPlayer::Step step = player.next(target);
    if (step.kind == ScriptPlayer::Step::Kind::RunFrames) {
      target.calls.push_back("| " + std::to_string(step.frames));
      continue;
    }
    if (ending) *ending = step.kind == ScriptPlayer::Step::Kind::Quit ? "quit" : "finished";
    return target.calls;
  }
}

using Calls = std::vector<std::string>;

TEST(ScriptPlayer, TapIsDownOneFrameUp) {
  RecordingTarget t;
  // The frame between down and up lets the game see the finger held; the key that follows needs no
  // frame of its own.
  EXPECT_EQ(play("tap 10 20\nkey back\n", t), (Calls{"down 10,20 #0", "| 1", "up 10,20 #0", "back"}));
}

TEST(ScriptPlayer, DragMovesAfterEachFrameAndEndsWhereItWasSent) {
  RecordingTarget t;
  // Three steps over 30 by 60 move the finger 10 and 20 each time. The last move already lies on
  // the end point, so the up follows it without another frame.
  EXPECT_EQ(play("drag 0 0 30 60 3\n", t), (Calls{"down 0,0 #0", "| 1", "move 10,20 #0", "| 1", "move 20,40 #0",
                                                  "| 1", "move 30,60 #0", "up 30,60 #0"}));
}

TEST(ScriptPlayer, WaitsRunFramesAndZeroRunsNone) {
  RecordingTarget t;
  // Half a second becomes 30 frames, at 60 a second. `wait 0` leaves no mark at all, not a mark of
  // zero frames.
  EXPECT_EQ(play("wait 0\nwait 7\nwait-seconds 0.5\nbackground\nforeground\n", t),
            (Calls{"| 7", "| 30", "background", "foreground"}));
}

TEST(ScriptPlayer, TouchesKeepTheirIdsAndNeedNoFrames) {
  RecordingTarget t;
  // No frame mark appears, so all five touches land in the same gap between frames, each with the
  // id from its line.
  EXPECT_EQ(play("touch-down 1 1 3\ntouch-down 2 2 4\ntouch-move 5 5 3\ntouch-cancel 2 2 4\ntouch-up 5 5 3\n", t),
            (Calls{"down 1,1 #3", "down 2,2 #4", "move 5,5 #3", "cancel 2,2 #4", "up 5,5 #3"}));
}

TEST(ScriptPlayer, TapMemberTapsTheCentreItWasGiven) {
  RecordingTarget t;
  t.member = Point{100, 200};
  EXPECT_EQ(play("tap-member btn_ok 2\n", t), (Calls{"find btn_ok 2", "down 100,200 #0", "| 1", "up 100,200 #0"}));
}

TEST(ScriptPlayer, QuitStopsBeforeTheRest) {
  RecordingTarget t;
  std::string ending;
  EXPECT_EQ(play("dump-tree\nquit\nscreenshot never\n", t, &ending), (Calls{"dump"}));
  EXPECT_EQ(ending, "quit");
  // A fresh target, since the first still holds its calls; `ending` is overwritten by the second
  // run.
  RecordingTarget t2;
  play("screenshot a\n", t2, &ending);
  EXPECT_EQ(ending, "finished");
}

TEST(ScriptPlayer, FailuresCarryTheLineOfTheCommand) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"wait 1\n\ntap-member nowhere\n", "t.script:3: tap-member: no shown node number 1 bound as 'nowhere'"},
      {"# shots\nscreenshot ok\nscreenshot fail\n", "t.script:3: screenshot: cannot write fail.png"},
  };
  for (const Case& c : cases) {
    RecordingTarget t;
    try {
      play(c.script, t);
      ADD_FAILURE() << "no failure for " << c.script;
    } catch (const UsageError& e) {
      // Searching backwards from position 0 tests that the message starts with the expected text.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace gunsim
