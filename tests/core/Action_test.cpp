#include <gtest/gtest.h>

#include <functional>
#include <string>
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
    EngineTest::SetUp();
    node = Node::create();
    scene->addChild(node);
  }
  // Steps until the node has no action left; returns the frames it took (or -1).
  int framesUntilDone(int limit = 1000) {
    for (int f = 1; f <= limit; ++f) {
      driver.step();
      if (node->getNumberOfRunningActions() == 0) return f;
    }
    return -1;
  }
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
  StepCounter* clone() const override { return create(_duration); }
  void update(float t) override {
    ++updates;
    if (_target) _target->setPositionY(_target->getPositionY() + 1);
  }
  int updates = 0;
};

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
  for (frame = 1; frame <= 70; ++frame) driver.step();
  EXPECT_EQ(frames, (std::vector<int>{1, 31, 61}));
}

TEST_F(ActionTest, SpawnedPartsEndOnTheirOwnFrames) {
  node->runAction(Spawn::create({MoveBy::create(0.5f, Vec2(30, 0)), MoveBy::create(1, Vec2(0, 60))}));
  driver.step(31);
  EXPECT_EQ(node->getPositionX(), 30);
  EXPECT_NEAR(node->getPositionY(), 30, 1e-3f);
  driver.step(30);
  EXPECT_EQ(node->getPosition(), Vec2(30, 60));
}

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
  driver.step(300);
  EXPECT_EQ(counter->updates, 300);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

  Node* spinner = Node::create();
  scene->addChild(spinner);
  spinner->runAction(RepeatForever::create(RotateBy::create(1, 360)));
  driver.step(61 + 15);
  EXPECT_NEAR(spinner->getRotation(), 360 + 90, 1e-2f);
}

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
  node->runAction(Sequence::create({CallFunc::create([this] { node->stopAllActions(); }), MoveBy::create(1, Vec2(0, 60))}));
  node->runAction(RotateBy::create(1, 90));
  driver.step(5);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(node->getPositionY(), 0);
}

TEST_F(ActionTest, RemoveSelfEndsTheNodeSafely) {
  node->runAction(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([] {})}));
  driver.step(10);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ClonesRunIndependentlyOnEachNode) {
  RefPtr<Sequence> tmpl(Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(0, 10))}));
  std::vector<Node*> nodes;
  for (int i = 0; i < 3; ++i) {
    nodes.push_back(Node::create());
    nodes.back()->setPosition(100.0f * i, 0);
    scene->addChild(nodes.back());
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
  EXPECT_EQ(node->getRotation(), 370);
  EXPECT_EQ(node->getOpacity(), 0);
  EXPECT_EQ(node->getScaleX(), 2);
  EXPECT_EQ(node->getScaleY(), 3);
  EXPECT_EQ(node->getPosition(), Vec2(7, 9));
}

TEST_F(ActionTest, PropertyTweenFeedsTheSetter) {
  std::vector<float> values;
  node->runAction(PropertyTween::create(0.05f, 10, 40, [&](float v) { values.push_back(v); }));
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

using ActionDeathTest = ActionTest;

TEST_F(ActionDeathTest, RunningOneActionOnTwoNodesIsCaught) {
  GE_SKIP_UNLESS_PROGRAMMER_ERRORS_ABORT();
  Action* a = node->runAction(DelayTime::create(1));
  Node* other = Node::create();
  EXPECT_DEATH(other->runAction(a), "clone");
}

}  // namespace
}  // namespace ge
