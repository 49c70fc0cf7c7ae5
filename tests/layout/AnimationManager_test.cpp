// Timelines: keyframes drive properties by time, frame by frame; call-back
// and sound keyframes fire once at their time; sequences replace, complete
// and chain; the auto-play sequence waits for the root to run.

#include "layout/AnimationManager.h"

#include <gtest/gtest.h>

#include "LayoutTestClasses.h"
#include "LayoutTestSupport.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "layout/SoundKeyframeHook.h"
#include "resources/AudioEngine.h"
#include "resources/FileUtils.h"
#include "widgets/Sprite.h"

namespace layout_test {
namespace {

using namespace ge;

// The pointers stay null until a test calls readTimeline(); the last test of this fixture reads a
// document of its own. keepRoot holds the tree, while sprite, box and dot merely point into it.
class AnimationManagerTest : public LayoutTest {
 protected:
  void readTimeline() {
    root = read("timeline.json");
    ASSERT_NE(root, nullptr) << ::testing::PrintToString(layoutLines());
    keepRoot.reset(root);  // frames drain the pool before the root is in a scene
    manager = reader->getAnimationManager();
    // Nodes are found by their place: timeline.json must list the sprite first and the box second,
    // with the dot as the box's first child.
    sprite = dynamic_cast<Sprite*>(root->getChildren().at(0));
    box = root->getChildren().at(1);
    dot = box->getChildren().at(0);
  }
  // dt of an eighth of a second: exact in binary, so times land on keyframes.
  void stepEighths(int n) { driver->step(n, 0.125f); }

  Node* root = nullptr;
  RefPtr<Node> keepRoot;
  AnimationManager* manager = nullptr;
  Sprite* sprite = nullptr;
  Node* box = nullptr;
  Node* dot = nullptr;
};

// The ids 0, 1 and 2 belong to "move", "back" and "intro"; later tests use them as plain numbers.
// An unknown name gives -1.
TEST_F(AnimationManagerTest, ListsSequencesInFileOrder) {
  readTimeline();
  const auto sequences = manager->getSequences();
  ASSERT_EQ(sequences.size(), 3u);
  EXPECT_EQ(sequences[0].name, "move");
  EXPECT_EQ(sequences[0].id, 0);
  EXPECT_FLOAT_EQ(sequences[0].duration, 1.0f);
  EXPECT_EQ(sequences[2].name, "intro");
  EXPECT_EQ(sequences[2].id, 2);
  EXPECT_FLOAT_EQ(manager->getSequenceDuration("back"), 0.5f);
  EXPECT_EQ(manager->getSequenceId("back"), 1);
  EXPECT_EQ(manager->getSequenceId("nothing"), -1);
  EXPECT_EQ(manager->getAutoPlaySequenceId(), 2);
}

TEST_F(AnimationManagerTest, AutoPlayWaitsForTheRootToRunAndStandsStillWhilePaused) {
  readTimeline();
  stepEighths(2);  // not in a running scene yet
  EXPECT_EQ(manager->getRunningSequenceName(), "");
  EXPECT_EQ(box->getScaleX(), 1);
  show(root);
  // This frame starts the sequence at time 0 instead of advancing it by 0.125 s. The next two
  // steps reach 0.25 s, half of the scale's way from 0 to 1. The two paused steps add nothing, and
  // the last two reach 0.5 s, where the sequence ends.
  stepEighths(1);  // the root's first frame in the scene
  EXPECT_EQ(manager->getRunningSequenceName(), "intro");
  EXPECT_EQ(box->getScaleX(), 0);  // time 0 is shown at once
  stepEighths(2);
  EXPECT_FLOAT_EQ(box->getScaleX(), 0.5f);
  root->pause();
  stepEighths(2);
  EXPECT_FLOAT_EQ(box->getScaleX(), 0.5f);
  root->resume();
  stepEighths(2);
  EXPECT_FLOAT_EQ(box->getScaleX(), 1.0f);
  EXPECT_EQ(manager->getRunningSequenceName(), "");
}

TEST_F(AnimationManagerTest, SequenceRunBeforeTheRootEntersReplacesTheAutoPlay) {
  readTimeline();
  manager->runAnimationsForSequenceNamed("back");
  show(root);
  stepEighths(1);
  EXPECT_EQ(manager->getRunningSequenceName(), "back");
  stepEighths(8);
  EXPECT_EQ(box->getScaleX(), 1);  // "intro" never ran
}

TEST_F(AnimationManagerTest, KeyframesDrivePropertiesFrameByFrame) {
  readTimeline();
  show(root);
  manager->runAnimationsForSequenceNamed("move");
  EXPECT_EQ(manager->getRunningSequenceName(), "move");
  struct Expect {
    int eighths;  // since the start
    Vec2 position;
    float rotation;  // easeIn: 100 t^2
    const char* frame;
    Color3B color;
    Vec2 dot;  // percent of the box (200 x 100)
  };
  // Position and colour are plain shares of their end values. At 0.25 s the blue channel is 50 *
  // 0.25 = 12.5, expected as 13, so halves round up; at 0.75 s 37.5 gives 38. The dot's end
  // position (100, 100) is 50 percent of the box's width and 100 percent of its height.
  const Expect expects[] = {
      {0, {0, 0}, 0, "frame_a.png", {0, 0, 0}, {0, 0}},
      {2, {25, 0}, 6.25f, "frame_a.png", {50, 25, 13}, {25, 25}},
      {4, {50, 0}, 25, "frame_b.png", {100, 50, 25}, {50, 50}},
      {6, {75, 0}, 56.25f, "frame_b.png", {150, 75, 38}, {75, 75}},
      {8, {100, 0}, 100, "frame_b.png", {200, 100, 50}, {100, 100}},
  };
  int at = 0;
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.eighths);
    // Rows count from the start, so the difference to the row before is stepped. The first row
    // steps 0 frames and therefore checks that the run call itself applied the values of time 0.
    stepEighths(e.eighths - at);
    at = e.eighths;
    EXPECT_FLOAT_EQ(sprite->getPositionX(), e.position.x);
    EXPECT_FLOAT_EQ(sprite->getRotation(), e.rotation);
    EXPECT_EQ(sprite->getSpriteFrameName(), e.frame);
    EXPECT_EQ(sprite->getColor(), e.color);
    EXPECT_FLOAT_EQ(dot->getPositionX(), e.dot.x);
    EXPECT_FLOAT_EQ(dot->getPositionY(), e.dot.y);
  }
}

TEST_F(AnimationManagerTest, CompletedSequenceChainsToItsNext) {
  readTimeline();
  show(root);
  std::vector<std::string> completed;
  manager->setAnimationCompletedCallback([&](const std::string& name) { completed.push_back(name); });
  manager->runAnimationsForSequenceIdTweenDuration(0, 0);
  // Eight steps land exactly on the end of the 1 s "move", so no time is left over for "back". The
  // two steps below then put "back" at 0.25 s of its 0.5 s, the t = 0.5 of the formula: 100 - 100
  // * 0.75 = 25.
  stepEighths(8);
  EXPECT_EQ(completed, (std::vector<std::string>{"move"}));
  EXPECT_EQ(manager->getRunningSequenceName(), "back");
  stepEighths(2);  // easeOut from 100 to 0: 100 - 100 (1 - (1 - t)^2) at t = 0.5
  EXPECT_FLOAT_EQ(sprite->getPositionX(), 25);
  stepEighths(2);
  EXPECT_FLOAT_EQ(sprite->getPositionX(), 0);
  EXPECT_EQ(completed, (std::vector<std::string>{"move", "back"}));
  EXPECT_EQ(manager->getRunningSequenceName(), "");
}

TEST_F(AnimationManagerTest, RunningASequenceReplacesTheRunningOne) {
  readTimeline();
  show(root);
  std::vector<std::string> completed;
  manager->setAnimationCompletedCallback([&](const std::string& name) { completed.push_back(name); });
  manager->runAnimationsForSequenceNamed("move");
  stepEighths(4);
  manager->runAnimationsForSequenceNamed("intro");
  EXPECT_EQ(manager->getRunningSequenceName(), "intro");
  // Twelve eighths after its start, "move" would have completed, chained to "back" and brought the
  // sprite to 0. The sprite still at 50 and the single name in completed show that a replaced
  // sequence neither reports completion nor chains.
  stepEighths(8);
  EXPECT_FLOAT_EQ(sprite->getPositionX(), 50);  // "move" stopped where it was replaced
  EXPECT_EQ(completed, (std::vector<std::string>{"intro"}));
}

TEST_F(AnimationManagerTest, TweenMovesToTheFirstKeyframeBeforeTheSequence) {
  readTimeline();
  show(root);
  sprite->setPosition(80, 40);
  manager->runAnimationsForSequenceIdTweenDuration(1, 0.5f);  // "back" starts at (100, 0)
  EXPECT_EQ(manager->getRunningSequenceName(), "back");
  // Half of the 0.5 s tween has passed: x went from 80 to 90 on its way to 100, y from 40 to 20 on
  // its way to 0. The sequence's own time begins after the tween, so the run takes 0.5 + 0.5 = 1 s
  // in all, eight steps.
  stepEighths(2);
  EXPECT_FLOAT_EQ(sprite->getPositionX(), 90);
  EXPECT_FLOAT_EQ(sprite->getPositionY(), 20);
  stepEighths(2);
  EXPECT_FLOAT_EQ(sprite->getPositionX(), 100);
  stepEighths(4);
  EXPECT_FLOAT_EQ(sprite->getPositionX(), 0);
}

TEST_F(AnimationManagerTest, UnknownSequencesChangeNothingAndSaySo) {
  readTimeline();
  manager->runAnimationsForSequenceNamed("nothing");
  manager->runAnimationsForSequenceIdTweenDuration(9, 0);
  EXPECT_FALSE(manager->isRunning());
  EXPECT_EQ(manager->getSequenceDuration("nothing"), 0);
  const auto lines = layoutLines();
  // Each of the three lookups above logs a line, the query for a duration included; that third
  // line is counted but its text is not compared.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "LAYOUT: timeline.json: sequences: no sequence is named \"nothing\"");
  EXPECT_EQ(lines[1], "LAYOUT: timeline.json: sequences: no sequence has the id 9");
}

class TimelineKeyframeTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    AudioEngine::getInstance()->setObserver([this](const AudioEvent& e) {
      if (e.action == AudioEvent::Action::Play) played.push_back(e);
    });
    screen = dynamic_cast<TestScreen*>(read("callbacks.json"));
    ASSERT_NE(screen, nullptr);
    screen->setAnimationManager(reader->getAnimationManager());
    show(screen);
    // Loading and showing the screen can write to the journal, and the tests compare it whole, so
    // it has to start empty.
    journal().clear();
  }
  TestScreen* screen = nullptr;
  std::vector<AudioEvent> played;
};

TEST_F(TimelineKeyframeTest, CallbacksAndSoundsFireOnceAtTheirTime) {
  screen->animationManager->runAnimationsForSequenceNamed("shot");
  driver->step(1, 0.125f);
  EXPECT_TRUE(played.empty());
  driver->step(1, 0.125f);  // 0.25: the sound
  ASSERT_EQ(played.size(), 1u);
  EXPECT_TRUE(journal().empty());
  driver->step(1, 0.125f);
  EXPECT_TRUE(journal().empty());
  driver->step(1, 0.125f);  // 0.5: "onShotHalf"
  EXPECT_EQ(journal(), (std::vector<std::string>{"onShotHalf(screen)"}));
  driver->step(4, 0.125f);  // 1.0: "onShotEnd", the sequence's last frame
  EXPECT_EQ(journal(), (std::vector<std::string>{"onShotHalf(screen)", "onShotEnd"}));
  driver->step(8, 0.125f);
  EXPECT_EQ(journal().size(), 2u);
  EXPECT_EQ(played.size(), 1u);
}

TEST_F(TimelineKeyframeTest, AFrameThatPassesSeveralKeyframesFiresEachOnceInOrder) {
  screen->animationManager->runAnimationsForSequenceNamed("shot");
  // This single 2 s frame goes past 0.25, 0.5 and 1.0 s as well as the end. The second run adds
  // two call-backs and one sound, hence 4 and 2 below.
  driver->step(1, 2.0f);
  EXPECT_EQ(journal(), (std::vector<std::string>{"onShotHalf(screen)", "onShotEnd"}));
  EXPECT_EQ(played.size(), 1u);
  screen->animationManager->runAnimationsForSequenceNamed("shot");  // every run fires them again
  driver->step(1, 2.0f);
  EXPECT_EQ(journal().size(), 4u);
  EXPECT_EQ(played.size(), 2u);
}

TEST_F(TimelineKeyframeTest, DefaultSoundHookPlaysTheKeyframesOwnValues) {
  setSoundKeyframeHook(nullptr);
  screen->animationManager->runAnimationsForSequenceNamed("shot");
  driver->step(2, 0.125f);
  ASSERT_EQ(played.size(), 1u);
  // The part after the last slash is compared, so the folder does not matter. Without a slash
  // rfind() gives npos, and npos + 1 wraps to 0, which keeps the whole name.
  EXPECT_EQ(played[0].file.substr(played[0].file.rfind('/') + 1), "shot.wav");
  EXPECT_FALSE(played[0].loop);
  EXPECT_FLOAT_EQ(played[0].pitch, 2.0f);
  EXPECT_FLOAT_EQ(played[0].pan, 1.0f);
  EXPECT_FLOAT_EQ(played[0].gain, 0.5f);
}

TEST_F(TimelineKeyframeTest, SoundKeyframesGoThroughTheProcessWideHook) {
  std::vector<SoundKeyframe> heard;
  setSoundKeyframeHook([&](const SoundKeyframe& key) { heard.push_back(key); });
  screen->animationManager->runAnimationsForSequenceNamed("shot");
  driver->step(2, 0.125f);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].file, "shot.wav");
  EXPECT_FLOAT_EQ(heard[0].time, 0.25f);
  EXPECT_TRUE(played.empty());
}

TEST_F(TimelineKeyframeTest, HandlerMayReplaceTheRunningSequence) {
  // A completion handler that starts the sequence again: a loop without a chain.
  int completions = 0;
  screen->animationManager->setAnimationCompletedCallback([&](const std::string& name) {
    // The count is raised before it is compared: completions 1 and 2 start another run, the third
    // does not. Three runs with two call-backs each leave 6 journal entries, one run for each 1 s
    // frame.
    if (++completions < 3) screen->animationManager->runAnimationsForSequenceNamed(name);
  });
  screen->animationManager->runAnimationsForSequenceNamed("shot");
  driver->step(3, 1.0f);
  EXPECT_EQ(completions, 3);
  EXPECT_EQ(journal().size(), 6u);
}

TEST_F(TimelineKeyframeTest, ManagerKeptOnlyByItsRunningTimelineLivesUntilTheEnd) {
  RefPtr<AnimationManager> manager(reader->getAnimationManager());
  screen->setAnimationManager(nullptr);
  reader.reset();
  manager->runAnimationsForSequenceNamed("shot");
  AnimationManager* raw = manager.get();
  manager.reset();  // only the running timeline keeps it now
  driver->step(1, 0.5f);
  // raw holds no reference. It may be read here, at 0.5 s of the 1 s sequence, but not after the
  // next step, when the finished timeline lets go; from there on the journal is the evidence.
  EXPECT_EQ(raw->getRunningSequenceName(), "shot");
  driver->step(1, 0.5f);
  EXPECT_EQ(journal(), (std::vector<std::string>{"onShotHalf(screen)", "onShotEnd"}));
  driver->step(1, 0.5f);  // finished and let go; nothing more happens
}

// Resolves every call-back to one that takes the target out of its scene.
class Vanisher : public SelectorResolver {
 public:
  ControlHandler onResolveControlSelector(Ref*, const char*) override { return nullptr; }
  MenuItemHandler onResolveMenuItemSelector(Ref*, const char*) override { return nullptr; }
  CallFuncHandler onResolveCallFuncSelector(Ref*, const char*) override {
    // The lambda captures nothing and gets its node when it fires, so it does not depend on the
    // reader or the resolver still being there.
    return [](Node* target) { target->removeFromParent(); };
  }
};

TEST_F(AnimationManagerTest, CallbackThatEndsItsRootsLifeEndsTheTimelineSafely) {
  // "next": 0 makes the sequence chain to itself, and the call-back lies at time 1, the same
  // instant as the end. One step thus has to run the call-back that removes the root and also deal
  // with the end and the chain.
  FileUtils::getInstance()->writeStringToFile(R"({"version": 1, "root": {"class": "Node", "id": "n"},
      "sequences": [{"id": 0, "name": "s", "duration": 1, "next": 0,
        "tracks": [{"node": "n", "property": "rotation", "keyframes": [{"time": 0, "value": 0}, {"time": 1, "value": 9}]}],
        "callbacks": [{"time": 1, "selector": "vanish"}]}]})",
                                              tempDir + "/vanish.json");
  Vanisher vanisher;
  reader = std::make_unique<LayoutReader>(testLibrary(), nullptr, &vanisher);
  Node* node = reader->readNodeGraphFromFile("vanish.json");
  ASSERT_NE(node, nullptr);
  show(node);
  RefPtr<AnimationManager> manager(reader->getAnimationManager());
  // With the reader gone here and the local reference dropped two lines below, the test itself
  // holds nothing that would keep the manager or the root alive through the removal.
  reader.reset();
  manager->runAnimationsForSequenceNamed("s");
  manager.reset();
  stepEighths(16);  // the root goes at the end, in the middle of the step that completes and chains
  EXPECT_TRUE(Director::getInstance()->getRunningScene()->getChildren().empty());
}

}  // namespace
}  // namespace layout_test
