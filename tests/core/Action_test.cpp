/*
 * Drives the engine one frame at a time and checks where each action leaves its node, on which
 * frame it ends, and in which order the actions of a frame run. The timing tests count frames of
 * 1/60 s, of which the first brings no elapsed time, so they expect a whole second to end on frame
 * 61. The order tests use endless actions that write into a log shared with the fixture; the log
 * is emptied before each frame, so it shows that frame alone. Several of these actions change the
 * set of running actions from inside their own step, which is where the order and the lifetimes
 * are hardest to keep.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CoreTestSupport.h"
#include "ProgrammerErrorTest.h"
#include "core/Action.h"
#include "core/ActionManager.h"

namespace ge {
namespace {

class ActionTest : public coretest::EngineTest {
 protected:
  void SetUp() override {
    // The base goes first: the scene that takes the node below is ready only after it.
    EngineTest::SetUp();
    node = Node::create();
    scene->addChild(node);
  }
  // Steps until the node has no action left; returns the frames it took (or -1).
  int framesUntilDone(int limit = 1000) {
    // Counts from 1, so the frame without elapsed time is included: a half-second move returns 31,
    // and a sequence of instants returns 1.
    for (int f = 1; f <= limit; ++f) {
      driver.step();
      if (node->getNumberOfRunningActions() == 0) return f;
    }
    // The limit keeps an action that never ends from hanging the suite; -1 matches no expected
    // count, so the case fails.
    return -1;
  }
  // Borrowed from the scene, which keeps the node alive. A test that takes the node out of the
  // scene must not use this pointer afterwards.
  Node* node = nullptr;
};

// Moves by one unit per update call, whatever t is: a path made of fixed steps.
class StepCounter : public ActionInterval {
 public:
  static StepCounter* create(float duration) {
    auto* a = createRef<StepCounter>();
    if (a) a->initWithDuration(duration);
    return a;
  }
  bool init() { return true; }
  StepCounter* clone() const override { return create(getDuration()); }
  // Counts even without a target. Since t is ignored, a doubled or skipped call shows up in the
  // count, where an action computed from t would hide it.
  void update(float t) override {
    ++updates;
    if (_target) _target->setPositionY(_target->getPositionY() + 1);
  }
  int updates = 0;
};

// 60 points in 60 frames is one point a frame. Frame 1 leaves x at 0, frame 2 gives 1, frame 60
// stands at 59/60 s and still runs, and frame 61 must land on exactly 60 and drop the action.
TEST_F(ActionTest, FirstStepSeesNoElapsedTimeAndTheEndIsExact) {
  node->runAction(MoveBy::create(1, Vec2(60, 0)));
  driver.step();
  EXPECT_EQ(node->getPositionX(), 0);
  driver.step();
  EXPECT_NEAR(node->getPositionX(), 1, 1e-4f);
  driver.step(58);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  driver.step();
  EXPECT_EQ(node->getPositionX(), 60);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, CompositesEndOnTheFrameTheirTimeIsReached) {
  // 1/60 s frames; the first frame is at elapsed 0, so d seconds end on frame 60 d + 1.
  const struct {
    const char* what;
    // A factory, not an action, so each case builds its action just before running it.
    std::function<Action*()> make;
    int frames;
  } cases[] = {
      {"move", [] { return MoveBy::create(0.5f, Vec2(1, 0)); }, 31},
      {"sequence of two halves", [] { return Sequence::create({DelayTime::create(0.5f), MoveBy::create(0.5f, Vec2(1, 0))}); }, 61},
      {"sequence of three", [] { return Sequence::create({DelayTime::create(0.25f), DelayTime::create(0.25f), DelayTime::create(1)}); }, 91},
      {"sequence ending in an instant", [] { return Sequence::create({DelayTime::create(1), CallFunc::create([] {})}); }, 61},
      {"sequence of instants", [] { return Sequence::create({Show::create(), Hide::create()}); }, 1},
      {"spawn lasts the longest", [] { return Spawn::create({DelayTime::create(0.5f), DelayTime::create(1.5f)}); }, 91},
      {"repeat three times", [] { return Repeat::create(DelayTime::create(0.5f), 3); }, 91},
      {"nested", [] { return Sequence::create({Spawn::create({DelayTime::create(0.5f), DelayTime::create(1)}), Repeat::create(DelayTime::create(0.25f), 2)}); }, 91},
  };
  // The cases share one node. Each can start at once because the count returns only when no action
  // is left; a case that hits the limit would disturb those after it.
  for (const auto& c : cases) {
    node->runAction(c.make());
    EXPECT_EQ(framesUntilDone(), c.frames) << c.what;
  }
}

TEST_F(ActionTest, SequencePartsRunWhenReached) {
  std::vector<int> frames;
  int frame = 0;
  node->runAction(Sequence::create({CallFunc::create([&] { frames.push_back(frame); }), DelayTime::create(0.5f),
                                    CallFunc::create([&] { frames.push_back(frame); }), DelayTime::create(0.5f),
                                    CallFunc::create([&] { frames.push_back(frame); })}));
  // The loop advances the same variable the callbacks captured by reference, so each callback
  // records the frame being stepped. Running on to 70 would expose a callback that fires twice.
  for (frame = 1; frame <= 70; ++frame) driver.step();
  EXPECT_EQ(frames, (std::vector<int>{1, 31, 61}));
}

// At frame 31 half a second has passed: the short move is finished at x 30, the long one is
// halfway at y 30. The finished part must then hold its x for the 30 frames the other still needs.
TEST_F(ActionTest, SpawnedPartsEndOnTheirOwnFrames) {
  node->runAction(Spawn::create({MoveBy::create(0.5f, Vec2(30, 0)), MoveBy::create(1, Vec2(0, 60))}));
  driver.step(31);
  EXPECT_EQ(node->getPositionX(), 30);
  EXPECT_NEAR(node->getPositionY(), 30, 1e-3f);
  driver.step(30);
  EXPECT_EQ(node->getPosition(), Vec2(30, 60));
}

// A composite that updates a part once more when it starts, or when a sibling ends, would move a
// fixed-step path too far. In the spawn the rotation ends on frame 31, and the counter must keep
// its pace through that and up to frame 100.
TEST_F(ActionTest, StepActionGetsExactlyOneUpdatePerFrame) {
  const struct {
    const char* what;
    std::function<Action*(StepCounter*)> wrap;
  } cases[] = {
      {"alone", [](StepCounter* s) { return s; }},
      {"in a spawn", [](StepCounter* s) { return Spawn::create({s, RotateBy::create(0.5f, 90)}); }},
      {"in a sequence", [](StepCounter* s) { return Sequence::create({s, CallFunc::create([] {})}); }},
  };
  for (const auto& c : cases) {
    // Five seconds outlast the 100 frames, so the action is still running, and the pointer valid,
    // whenever the count is read.
    StepCounter* counter = StepCounter::create(5);
    node->setPositionY(0);
    node->runAction(c.wrap(counter));
    for (int frame = 1; frame <= 100; ++frame) {
      driver.step();
      ASSERT_EQ(counter->updates, frame) << c.what;
    }
    node->stopAllActions();
  }
}

TEST_F(ActionTest, RepeatForeverKeepsItsRhythm) {
  StepCounter* counter = StepCounter::create(0.25f);
  node->runAction(RepeatForever::create(counter));
  // A round lasts 15 frames, so this crosses many round ends. An extra update at each restart, or
  // a lost one, would move the count off 300.
  driver.step(300);
  EXPECT_EQ(counter->updates, 300);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

  Node* spinner = Node::create();
  scene->addChild(spinner);
  spinner->runAction(RepeatForever::create(RotateBy::create(1, 360)));
  // 76 frames are 75/60 s of elapsed time, one and a quarter turns. The angle adds up to 450 and
  // is not wrapped at 360.
  driver.step(61 + 15);
  EXPECT_NEAR(spinner->getRotation(), 360 + 90, 1e-2f);
}

// Frame 11 stands at x 10. After the pause, ten frames add exactly ten points, so resuming neither
// catches up on the 20 missed frames nor spends another frame without elapsed time.
TEST_F(ActionTest, ActionsOfAPausedTargetStandStill) {
  node->runAction(MoveBy::create(1, Vec2(60, 0)));
  driver.step(11);
  node->pause();
  driver.step(20);
  EXPECT_NEAR(node->getPositionX(), 10, 1e-3f);
  node->resume();
  driver.step(10);
  EXPECT_NEAR(node->getPositionX(), 20, 1e-3f);
}

TEST_F(ActionTest, CallbackMayStopEveryActionOfItsNode) {
  node->runAction(MoveBy::create(10, Vec2(600, 0)));
  // The callback stops the very sequence that is running it. The move behind it must then not
  // start, which the zero y shows, and the rotation added later must go as well.
  node->runAction(Sequence::create({CallFunc::create([this] { node->stopAllActions(); }), MoveBy::create(1, Vec2(0, 60))}));
  node->runAction(RotateBy::create(1, 90));
  driver.step(5);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(node->getPositionY(), 0);
}

TEST_F(ActionTest, RemoveSelfEndsTheNodeSafely) {
  // The delay is over on frame 7. The node leaves the scene in the middle of its own sequence,
  // with one more part to come, so the sequence must survive the removal until its step is
  // finished.
  node->runAction(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([] {})}));
  driver.step(10);
  // Only the scene and the manager are asked from here on, since the node itself may be gone.
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ClonesRunIndependentlyOnEachNode) {
  // No node ever runs the template, so this reference is what keeps it alive through the frames
  // stepped below.
  RefPtr<Sequence> tmpl(Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(0, 10))}));
  std::vector<Node*> nodes;
  for (int i = 0; i < 3; ++i) {
    nodes.push_back(Node::create());
    nodes.back()->setPosition(100.0f * i, 0);
    scene->addChild(nodes.back());
    // Staggers the starts, so the clones are at different points of their path at the same time.
    // Any state shared between them would spoil the end positions 10, 110 and 210.
    driver.step(10);
    nodes.back()->runAction(tmpl->clone());
  }
  driver.step(100);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(nodes[i]->getPosition(), Vec2(100.0f * i + 10, 10)) << i;
}

TEST_F(ActionTest, TargetValuesAreReachedExactly) {
  node->setRotation(350);
  node->setOpacity(200);
  node->runAction(Spawn::create({RotateTo::create(0.5f, 10), FadeOut::create(0.5f), ScaleTo::create(0.5f, 2, 3),
                                 MoveTo::create(0.5f, Vec2(7, 9))}));
  driver.step(16);
  EXPECT_NEAR(node->getRotation(), 360, 0.5f);  // the short way, through 360
  driver.step(15);
  // From 350 the short way to 10 is 20 degrees forward, and the sum stays 370.
  EXPECT_EQ(node->getRotation(), 370);
  EXPECT_EQ(node->getOpacity(), 0);
  EXPECT_EQ(node->getScaleX(), 2);
  EXPECT_EQ(node->getScaleY(), 3);
  EXPECT_EQ(node->getPosition(), Vec2(7, 9));
}

TEST_F(ActionTest, PropertyTweenFeedsTheSetter) {
  std::vector<float> values;
  node->runAction(PropertyTween::create(0.05f, 10, 40, [&](float v) { values.push_back(v); }));
  // 0.05 s is three frames, so the setter gets 10, 20, 30 and 40 on frames 1 to 4. The fifth frame
  // proves that nothing is sent after the end.
  driver.step(5);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values.front(), 10);
  EXPECT_NEAR(values[1], 20, 1e-3f);
  EXPECT_EQ(values.back(), 40);
}

TEST_F(ActionTest, ActionsAreFoundAndStoppedByTag) {
  Action* a = node->runAction(DelayTime::create(1));
  a->setTag(7);
  node->runAction(DelayTime::create(1));
  EXPECT_EQ(node->getActionByTag(7), a);
  node->stopActionByTag(7);
  EXPECT_EQ(node->getActionByTag(7), nullptr);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// Never ends; each step logs its name and runs `once` on its first step.
class Tick : public Action {
 public:
  // The log is borrowed and must outlive the action and its clones.
  static Tick* create(std::string name, std::vector<std::string>* log, std::function<void()> once = {}) {
    auto* tick = createRef<Tick>();
    tick->_name = std::move(name);
    tick->_log = log;
    tick->_once = std::move(once);
    return tick;
  }
  bool init() { return true; }
  // A clone logs under the same name but does not take `once` along.
  Tick* clone() const override { return create(_name, _log); }
  bool isDone() const override { return false; }
  void step(float) override {
    _log->push_back(_name);
    // The callback is moved into a local before the call. It cannot run twice, and it stays valid
    // while it runs even if it stops this action.
    if (auto once = std::exchange(_once, nullptr)) once();
  }

 private:
  std::string _name;
  std::vector<std::string>* _log = nullptr;
  std::function<void()> _once;
};

class ActionOrderTest : public coretest::EngineTest {
 public:
  // The returned pointer is borrowed from the scene. The target's place in the frame order is
  // settled here, by its first action.
  Node* ticking(const std::string& name, std::function<void()> once = {}) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(Tick::create(name, &log, std::move(once)));
    return n;
  }
  std::vector<std::string> frame() {
    log.clear();
    driver.step();
    return log;
  }
  std::vector<std::string> log;
};

TEST_F(ActionOrderTest, TargetsKeepTheOrderOfTheirFirstActionAsOthersComeAndGo) {
  std::vector<Node*> nodes;
  std::vector<std::string> expected;
  for (int i = 0; i < 100; ++i) nodes.push_back(ticking(std::to_string(i)));
  frame();
  // Enough targets leave between frames for their slots to be reclaimed.
  for (int i = 0; i < 100; ++i) {
    // Keeps 0, 5, 10 and so on: 20 targets stay and 80 leave.
    if (i % 5 != 0) {
      nodes[i]->stopAllActions();
    } else {
      expected.push_back(std::to_string(i));
    }
  }
  EXPECT_EQ(frame(), expected);
  // Node 1 had no action left, so it has lost its place and joins at the end. Node 0 never left,
  // so its second action runs right behind its first, ahead of node 5.
  nodes[1]->runAction(Tick::create("1 again", &log));
  nodes[0]->runAction(Tick::create("0 second", &log));
  expected.insert(expected.begin() + 1, "0 second");
  expected.push_back("1 again");
  EXPECT_EQ(frame(), expected);
  // The 20 that stayed plus the two just added.
  EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 22u);
}

TEST_F(ActionOrderTest, ChangesMadeDuringAStepKeepTheFrameSound) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* what;
    // Called from inside b's step, when a has already been stepped in this frame and c and d have
    // not.
    std::function<void(ActionOrderTest&, Node* a, Node* b, Node* c, Node* d)> duringB;
    Names firstFrame;
    Names secondFrame;
  };
  const Case cases[] = {
      {"stops a later target", [](auto&, Node*, Node*, Node*, Node* d) { d->stopAllActions(); },
       {"a", "b", "c"}, {"a", "b", "c"}},
      {"stops an earlier target and runs it again: it waits for the next frame, last",
       [](ActionOrderTest& t, Node* a, Node*, Node*, Node*) {
         a->stopAllActions();
         a->runAction(Tick::create("a", &t.log));
       },
       {"a", "b", "c", "d"}, {"b", "c", "d", "a"}},
      {"stops a later target and runs it again: it waits for the next frame, last",
       [](ActionOrderTest& t, Node*, Node*, Node* c, Node*) {
         c->stopAllActions();
         c->runAction(Tick::create("c", &t.log));
       },
       {"a", "b", "d"}, {"a", "b", "d", "c"}},
      {"starts a new target: it waits for the next frame",
       [](ActionOrderTest& t, Node*, Node*, Node*, Node*) { t.ticking("e"); },
       {"a", "b", "c", "d"}, {"a", "b", "c", "d", "e"}},
      {"adds to its own target: the new action waits for the next frame",
       [](ActionOrderTest& t, Node*, Node* b, Node*, Node*) { b->runAction(Tick::create("b2", &t.log)); },
       {"a", "b", "c", "d"}, {"a", "b", "b2", "c", "d"}},
      {"removes a later node for good", [](auto&, Node*, Node*, Node* c, Node*) { c->removeFromParent(); },
       {"a", "b", "d"}, {"a", "b", "d"}},
      {"pauses a later target", [](auto&, Node*, Node*, Node* c, Node*) { c->pause(); },
       {"a", "b", "d"}, {"a", "b", "d"}},
      {"stops its own target", [](auto&, Node*, Node* b, Node*, Node*) { b->stopAllActions(); },
       {"a", "b", "c", "d"}, {"a", "c", "d"}},
      {"stops every action there is",
       [](auto&, Node*, Node*, Node*, Node*) { Director::getInstance()->getActionManager()->removeAllActions(); },
       {"a", "b"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene->removeAllChildren();
    // One frame without the old nodes separates the cases, so nothing of the last one counts in
    // the next.
    driver.step();
    Node* a = ticking("a");
    Node* nodeC = nullptr;
    Node* nodeD = nullptr;
    Node* b = nullptr;
    // Captures by reference because c and d do not exist yet. They are set before the first frame,
    // which is when the callback runs.
    b = ticking("b", [&] { c.duringB(*this, a, b, nodeC, nodeD); });
    nodeC = ticking("c");
    nodeD = ticking("d");
    // Only the scene holds the nodes: one removed from it is gone at once.
    AutoreleasePool::current().clear();
    EXPECT_EQ(frame(), c.firstFrame);
    EXPECT_EQ(frame(), c.secondFrame);
  }
}

// A target left with one action steps it on its own: it must be the one left,
// whichever way the other went.
TEST_F(ActionOrderTest, TheActionLeftOnATargetIsTheOneStepped) {
  using Names = std::vector<std::string>;
  const struct {
    const char* what;
    std::function<Action*(std::vector<std::string>* log)> first;
    // Called between two frames. The case whose first action ends by itself does nothing here and
    // must not touch the pointer, as that action may be gone.
    std::function<void(Node*, Action* first)> remove;
    Names frameBefore;
  } cases[] = {
      {"stopped", [](auto* log) { return Tick::create("first", log); },
       [](Node* n, Action* first) { n->stopAction(first); }, {"first", "second"}},
      {"stopped by its tag", [](auto* log) { return Tick::create("first", log); },
       [](Node* n, Action* first) {
         first->setTag(3);
         n->stopActionByTag(3);
       },
       {"first", "second"}},
      {"removed through the manager", [](auto* log) { return Tick::create("first", log); },
       [](Node*, Action* first) { Director::getInstance()->getActionManager()->removeAction(first); },
       {"first", "second"}},
      {"done after one step", [](auto* log) { return CallFunc::create([log] { log->push_back("once"); }); },
       [](Node*, Action*) {}, {"once", "second"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Node* n = Node::create();
    scene->addChild(n);
    Action* first = n->runAction(c.first(&log));
    n->runAction(Tick::create("second", &log));
    EXPECT_EQ(frame(), c.frameBefore);
    c.remove(n, first);
    EXPECT_EQ(frame(), Names{"second"});
    EXPECT_EQ(frame(), Names{"second"});
    // Otherwise this node would go on logging "second" into the frames of the next case.
    n->removeFromParent();
  }
}

// Stops every action of its node, itself included, on its first step, and
// goes on with the step; logs what it does and when it is destroyed.
class LeavesOnItsStep : public Action {
 public:
  static LeavesOnItsStep* create(std::vector<std::string>* log) {
    auto* action = createRef<LeavesOnItsStep>();
    action->_log = log;
    return action;
  }
  bool init() { return true; }
  // Logging here puts the moment of release in order with the steps around it.
  ~LeavesOnItsStep() override { _log->push_back("gone"); }
  LeavesOnItsStep* clone() const override { return create(_log); }
  bool isDone() const override { return false; }
  // Uses its own log member after stopping itself, which works only if the manager keeps the
  // action alive until the step returns.
  void step(float) override {
    _target->stopAllActions();
    _log->push_back("stepped on after leaving");
  }

 private:
  std::vector<std::string>* _log = nullptr;
};

// Nothing else holds it: it lives to the end of its own step, and no longer.
TEST_F(ActionOrderTest, AnActionThatLeavesDuringItsStepIsReleasedAsTheStepEnds) {
  using Names = std::vector<std::string>;
  for (const bool withAnother : {false, true}) {
    SCOPED_TRACE(withAnother ? "beside another action" : "alone on its node");
    scene->removeAllChildren();
    driver.step();
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(LeavesOnItsStep::create(&log));
    if (withAnother) n->runAction(CallFunc::create([] {}));
    ticking("next");
    // Drops the references left from creation. With them, "gone" would come too late even if the
    // manager released the action on time.
    AutoreleasePool::current().clear();
    // "gone" must stand before "next": the release happens between two targets, not at the end of
    // the frame.
    EXPECT_EQ(frame(), (Names{"stepped on after leaving", "gone", "next"}));
    EXPECT_EQ(frame(), Names{"next"});
  }
}

using ActionDeathTest = ActionTest;

TEST_F(ActionDeathTest, RunningOneActionOnTwoNodesIsCaught) {
  GE_SKIP_UNLESS_PROGRAMMER_ERRORS_ABORT();
  Action* a = node->runAction(DelayTime::create(1));
  Node* other = Node::create();
  // The call runs in a child process, so the abort does not end the suite. The text is matched
  // against the child's error output, so the message has to mention "clone".
  EXPECT_DEATH(other->runAction(a), "clone");
}

}  // namespace
}  // namespace ge
