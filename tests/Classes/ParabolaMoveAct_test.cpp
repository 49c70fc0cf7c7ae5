// The thrown objects' path: one step of constant acceleration per frame,
// from wherever the node stands when the path starts, for a fixed 5 s.

#include "ParabolaMoveAct.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/Action.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/Node.h"
#include "core/Scene.h"
#include "testing/HeadlessDriver.h"

namespace {

using ge::Vec2;

class ParabolaMoveActTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver = std::make_unique<ge::testing::HeadlessDriver>();
    ge::Scene* scene = ge::Scene::create();
    ge::Director::getInstance()->runWithScene(scene);
    driver->step(1, 0);
    node = ge::Node::create();
    node->setPosition(10, 20);
    scene->addChild(node);
  }
  void TearDown() override {
    driver.reset();
    ge::AutoreleasePool::current().clear();
  }

  ge::AutoreleasePool pool;
  std::unique_ptr<ge::testing::HeadlessDriver> driver;
  ge::Node* node = nullptr;
};

// Velocities grow by the acceleration first, then move the node.
TEST_F(ParabolaMoveActTest, EachFrameAddsTheAccelerationThenMovesFromTheNodesOwnStartWhateverTheFrameTime) {
  node->runAction(ParabolaMoveAct::create(Vec2(100, 100), 0.5f, -1, 2, 3));
  const struct {
    float dt;
    Vec2 position;
  } frames[] = {{1.0f / 60, {12.5f, 22}}, {1.0f / 30, {15.5f, 23}}, {0.25f, {19, 23}}, {1.0f / 60, {23, 22}}};
  for (const auto& f : frames) {
    driver->step(1, f.dt);
    EXPECT_FLOAT_EQ(node->getPositionX(), f.position.x);
    EXPECT_FLOAT_EQ(node->getPositionY(), f.position.y);
  }
}

TEST_F(ParabolaMoveActTest, LastsFiveSecondsWhateverTheCallerAsksAndStepsOnEveryFrameOfThem) {
  ParabolaMoveAct* path = ParabolaMoveAct::create(Vec2::ZERO, 0, 0, 1, 0);
  ASSERT_NE(path, nullptr);
  EXPECT_FLOAT_EQ(path->getDuration(), 5.0f);
  EXPECT_TRUE(path->initWithDuration(Vec2::ZERO, 0, 0, 1, 0));
  EXPECT_FLOAT_EQ(path->getDuration(), 5.0f);

  node->runAction(path);
  driver->step(300);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  driver->step();
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  // The frame it starts on and then 300 frames of 1/60 s.
  EXPECT_FLOAT_EQ(node->getPositionX(), 10 + 301);
}

// The throws run the path beside a shorter spin: the composite still makes it
// step once per frame, and not again once it has ended.
TEST_F(ParabolaMoveActTest, InsideASpawnWithAShorterPartItStillStepsOncePerFrameUntilItsOwnEnd) {
  node->runAction(ge::Spawn::create({ParabolaMoveAct::create(Vec2::ZERO, 0, 0, 0, 1), ge::RotateBy::create(1.5f, 90)}));
  driver->step(91);
  EXPECT_FLOAT_EQ(node->getPositionY(), 20 + 91);
  EXPECT_FLOAT_EQ(node->getRotation(), 90);
  driver->step(210);
  EXPECT_FLOAT_EQ(node->getPositionY(), 20 + 301);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ParabolaMoveActTest, ACloneFliesTheSameStepsOnAnotherNode) {
  ParabolaMoveAct* path = ParabolaMoveAct::create(Vec2::ZERO, 0, -0.98f, 3, 10);
  ge::Node* other = ge::Node::create();
  other->setPosition(10, 20);
  node->getParent()->addChild(other);
  node->runAction(path);
  other->runAction(path->clone());
  driver->step(40);
  EXPECT_EQ(other->getPosition(), node->getPosition());
  EXPECT_NE(node->getPosition(), Vec2(10, 20));
}

}  // namespace
