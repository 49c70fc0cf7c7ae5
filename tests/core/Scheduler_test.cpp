/*
 * Drives timers and update callbacks frame by frame and checks when and in what order they fire.
 * Most tests schedule callbacks on a node in the running scene, step the driver and compare a
 * counter or a list of calls. Several change the schedule, or remove the node, from inside a
 * callback, which the scheduler must survive in the middle of its pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "core/Scheduler.h"

namespace ge {
namespace {

class TimerTest : public coretest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    node = Node::create();
    scene->addChild(node);
  }
  // Frame numbers, counted from the first step() after SetUp, at which `fired` grew.
  std::vector<int> framesFired(int frames, const int& fired) {
    std::vector<int> at;
    // Numbering starts again at 1 with each call, so results are relative to the moment of the
    // call.
    for (int f = 1; f <= frames; ++f) {
      const int before = fired;
      driver.step();
      // A frame is listed once per firing, so a timer that fires twice in one frame shows up as a
      // repeated number.
      for (int i = before; i < fired; ++i) at.push_back(f);
    }
    return at;
  }
  Node* node = nullptr;
  int fired = 0;
};

TEST_F(TimerTest, FiresAtTheFramesItsSettingsGive) {
  const struct {
    const char* what;
    float interval;
    // Counts the runs after the first: 2 gives three runs, 0 gives one.
    unsigned repeat;
    // Time before the first run. At 60 frames a second, 0.5 s ends at frame 30, and an interval of
    // 0.1 s adds 6 frames for each later run: 30, 36, 42.
    float delay;
    std::vector<int> frames;
  } cases[] = {
      {"every frame, three runs", 0, 2, 0, {1, 2, 3}},
      {"once after half a second", 0, 0, 0.5f, {30}},
      {"every 0.1 s after 0.5 s, three runs", 0.1f, 2, 0.5f, {30, 36, 42}},
      {"every second, for ever", 1.0f, kRepeatForever, 0, {60, 120, 180}},
  };
  for (const auto& c : cases) {
    fired = 0;
    node->schedule([this](float) { ++fired; }, c.interval, c.repeat, c.delay, "t");
    EXPECT_EQ(framesFired(180, fired), c.frames) << c.what;
    // Ends the timer that repeats for ever, and frees the key for the next case.
    node->unschedule("t");
  }
}

TEST_F(TimerTest, SchedulingAnExistingKeyRearmsIt) {
  node->scheduleOnce([this](float) { ++fired; }, 1.0f, "end");
  driver.step(30);
  node->scheduleOnce([this](float) { ++fired; }, 1.0f, "end");
  // The full second counts from the second call. Had the first timer survived, frame 30 would be
  // listed as well.
  EXPECT_EQ(framesFired(120, fired), std::vector<int>{60});
}

TEST_F(TimerTest, LongFrameFiresEveryIntervalItCovers) {
  node->schedule([this](float) { ++fired; }, 0.1f, "t");
  driver.step(1, 0.35f);
  // 0.35 s holds three whole intervals of 0.1 s; the rest is not enough for a fourth.
  EXPECT_EQ(fired, 3);
}

TEST_F(TimerTest, TimersOfANodeOutsideTheRunningTreeStandStill) {
  Node* loose = Node::create();
  // The node has no parent yet, so without this the pool would destroy it during the first steps.
  loose->retain();
  loose->schedule([this](float) { ++fired; }, "t");
  driver.step(5);
  EXPECT_EQ(fired, 0);
  scene->addChild(loose);
  driver.step(5);
  // Exactly five: the frames spent outside the tree are not made up for.
  EXPECT_EQ(fired, 5);
  loose->removeFromParentAndCleanup(false);
  driver.step(5);
  EXPECT_EQ(fired, 5);
  EXPECT_TRUE(loose->isScheduled("t"));
  loose->release();
}

TEST_F(TimerTest, CleanupEndsTheTimers) {
  node->schedule([this](float) { ++fired; }, "t");
  node->scheduleUpdate();
  node->removeFromParent();
  driver.step(3);
  EXPECT_EQ(fired, 0);
}

TEST_F(TimerTest, TimerMayUnscheduleItselfAndOthersWhileDispatched) {
  std::vector<std::string> calls;
  node->schedule(
      [&](float) {
        calls.push_back("first");
        // The callback goes on using its captures after unscheduling itself, so the scheduler has
        // to keep the closure alive until it returns.
        node->unschedule("first");
        node->unschedule("second");
        node->schedule([&](float) { calls.push_back("third"); }, "third");
      },
      "first");
  node->schedule([&](float) { calls.push_back("second"); }, "second");
  driver.step(2);
  // "second" is cancelled before its turn in the same frame. "third" is added during the pass and
  // first runs in the next frame; otherwise two steps would list it twice.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
}

TEST_F(TimerTest, TimerMayRearmItselfFromItsCallback) {
  // The gun's end-of-shot timer: cancelled and armed again on every shot.
  node->scheduleOnce(
      [&](float) {
        ++fired;
        // Arms the key that is just firing. The first run at frame 30 raises the counter to 1 and
        // arms a new half second, which ends at frame 60; the inner callback does not arm again.
        if (fired < 3) node->scheduleOnce([&](float) { ++fired; }, 0.5f, "end");
      },
      0.5f, "end");
  EXPECT_EQ(framesFired(120, fired), (std::vector<int>{30, 60}));
}

TEST_F(TimerTest, UpdateCallbacksRunByPriority) {
  std::vector<int> order;
  auto* scheduler = Director::getInstance()->getScheduler();
  int a = 0, b = 0, c = 0;
  // The addresses of the integers serve only as distinct targets; the scheduler needs no node for
  // this.
  scheduler->scheduleUpdate(&a, 5, false, [&](float) { order.push_back(5); });
  scheduler->scheduleUpdate(&b, -1, false, [&](float) { order.push_back(-1); });
  scheduler->scheduleUpdate(&c, 0, false, [&](float) { order.push_back(0); });
  driver.step();
  EXPECT_EQ(order, (std::vector<int>{-1, 0, 5}));
  // The targets and the list captured by the callbacks are locals, so nothing may stay scheduled
  // past this test.
  scheduler->unscheduleAllForTarget(&a);
  scheduler->unscheduleAllForTarget(&b);
  scheduler->unscheduleAllForTarget(&c);
}

class Ticker : public Node {
 public:
  void update(float dt) override { total += dt; }
  float total = 0;
};

TEST_F(TimerTest, ScheduleUpdateCallsTheNodesUpdateEveryFrame) {
  auto* ticker = createRef<Ticker>();
  scene->addChild(ticker);
  ticker->scheduleUpdate();
  driver.step(30);
  // Thirty frames of 1/60 s add up to half a second.
  EXPECT_NEAR(ticker->total, 0.5f, 1e-5f);
}

// Leaves its parent from its own update, then reads itself.
class Leaver : public Node {
 public:
  void update(float) override {
    // The parent lets go here, so reading the name afterwards relies on the scheduler keeping the
    // node alive until the callback returns.
    removeFromParent();
    *seen = getName();
  }
  std::string* seen = nullptr;
};

TEST_F(TimerTest, ACallbackThatEndsItsOwnNodeFinishesOnALiveNode) {
  // A screen that replaces or removes itself from a timer goes on to the end
  // of the callback; the parent held the only reference.
  node->setName("by timer");
  std::string seen;
  node->scheduleOnce(
      [&seen, n = node](float) {
        n->removeFromParent();
        seen = n->getName();
      },
      0, "leave");
  std::string leaverSeen;
  auto* leaver = createRef<Leaver>();
  leaver->setName("by update");
  leaver->seen = &leaverSeen;
  scene->addChild(leaver);
  leaver->scheduleUpdate();
  // Drops the pool's references so that the scene is the only owner. Otherwise the pool would keep
  // both nodes alive through the callbacks and hide a premature destruction.
  AutoreleasePool::current().clear();
  driver.step();
  EXPECT_EQ(seen, "by timer");
  EXPECT_EQ(leaverSeen, "by update");
}

TEST_F(TimerTest, TakingTimersOutLeavesTheOthersRunningInTheirOrder) {
  // Enough timers go, in every way there is, for the list to be swept.
  std::vector<Node*> nodes;
  std::vector<int> order;
  for (int i = 0; i < 100; ++i) {
    Node* n = Node::create();
    scene->addChild(n);
    n->schedule([&order, i](float) { order.push_back(i); }, "tick");
    // A second timer on each node tells the removal of one key from the removal of all of them.
    n->schedule([](float) {}, "other");
    nodes.push_back(n);
  }
  std::vector<int> expected;
  for (int i = 0; i < 100; ++i) {
    switch (i % 5) {
      case 0: nodes[i]->unschedule("tick"); break;
      case 1: nodes[i]->unscheduleAllCallbacks(); break;
      case 2: nodes[i]->removeFromParent(); break;
      case 3: nodes[i]->scheduleOnce([&order, i](float) { order.push_back(1000 + i); }, 0, "tick"); break;
      default: expected.push_back(i);
    }
  }
  for (int i = 0; i < 100; ++i) {
    if (i % 5 == 3) expected.push_back(1000 + i);  // re-armed: now last, and only once
  }
  driver.step();
  // The untouched timers come first, 4, 9, up to 99, followed by the re-armed ones, 1003, 1008, up
  // to 1098.
  EXPECT_EQ(order, expected);
  order.clear();
  driver.step();
  // The re-armed timers were set to run once, so the second frame has only the untouched ones.
  expected.erase(std::remove_if(expected.begin(), expected.end(), [](int i) { return i >= 1000; }), expected.end());
  EXPECT_EQ(order, expected);
  for (int i = 0; i < 100; ++i) {
    if (i % 5 == 2) continue;  // gone with its node
    SCOPED_TRACE(i);
    // Only the untouched nodes keep "tick", as the re-armed timers have already ended. "other" is
    // lost only where all callbacks were unscheduled.
    EXPECT_EQ(nodes[i]->isScheduled("tick"), i % 5 == 4);
    EXPECT_EQ(nodes[i]->isScheduled("other"), i % 5 != 1);
  }
}

}  // namespace
}  // namespace ge
