/*
 * Follows reference counts from the factory through the autorelease pool to destruction. A probe
 * object raises a counter in its destructor, so each test sees when the object dies, at the end of
 * a frame, at the end of a pool's scope or on the last release.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "ProgrammerErrorTest.h"
#include "core/AutoreleasePool.h"
#include "core/Ref.h"

namespace ge {
namespace {

// Counts its destruction; init fails on request.
class Probe : public Ref {
 public:
  bool init(int* destroyed, bool succeed) {
    _destroyed = destroyed;
    return succeed;
  }
  ~Probe() override {
    // The pointer is null if init never ran.
    if (_destroyed) ++*_destroyed;
  }

 private:
  int* _destroyed = nullptr;
};

using RefTest = coretest::EngineTest;

TEST_F(RefTest, FactoryReturnsNothingAndDestroysTheObjectWhenInitFails) {
  int destroyed = 0;
  EXPECT_EQ(createRef<Probe>(&destroyed, false), nullptr);
  // Destruction follows at once, without waiting for a frame.
  EXPECT_EQ(destroyed, 1);
}

TEST_F(RefTest, FactoryHandsTheObjectToThePool) {
  int destroyed = 0;
  Probe* p = createRef<Probe>(&destroyed, true);
  ASSERT_NE(p, nullptr);
  // This one reference belongs to the pool; the caller owns nothing until it retains.
  EXPECT_EQ(p->getReferenceCount(), 1u);
  EXPECT_TRUE(AutoreleasePool::current().contains(p));
}

TEST_F(RefTest, AutoreleasedObjectLivesUntilTheEndOfTheFrame) {
  int destroyed = 0;
  createRef<Probe>(&destroyed, true);
  EXPECT_EQ(destroyed, 0);
  driver.step();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(RefTest, RetainedObjectOutlivesTheFrameUntilReleased) {
  int destroyed = 0;
  Probe* p = createRef<Probe>(&destroyed, true);
  p->retain();
  driver.step(3);
  EXPECT_EQ(destroyed, 0);
  // The pool has let go by now, so the remaining reference is the test's own.
  EXPECT_EQ(p->getReferenceCount(), 1u);
  p->release();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(RefTest, NodeOwnedByTheSceneSurvivesFrames) {
  Node* child = Node::create();
  scene->addChild(child);
  driver.step(2);
  EXPECT_EQ(child->getReferenceCount(), 1u);
  EXPECT_EQ(child->getParent(), scene);
}

TEST_F(RefTest, InnerPoolReleasesItsObjectsWhenItEnds) {
  int destroyed = 0;
  {
    // Becomes the current pool for this scope, so the probe lands here and not in the frame's
    // pool.
    AutoreleasePool pool;
    createRef<Probe>(&destroyed, true);
    EXPECT_EQ(pool.size(), 1u);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST_F(RefTest, RefPtrKeepsTheObjectPastTheFrame) {
  int destroyed = 0;
  {
    RefPtr<Probe> held(createRef<Probe>(&destroyed, true));
    driver.step();
    EXPECT_EQ(destroyed, 0);
    RefPtr<Probe> copy = held;
    // The step dropped the pool's reference, which leaves held and copy.
    EXPECT_EQ(held->getReferenceCount(), 2u);
  }
  EXPECT_EQ(destroyed, 1);
}

using RefDeathTest = RefTest;

TEST_F(RefDeathTest, ReleasingAnObjectThatOnlyThePoolOwnsIsCaught) {
  GE_SKIP_UNLESS_PROGRAMMER_ERRORS_ABORT();
  int destroyed = 0;
  Probe* p = createRef<Probe>(&destroyed, true);
  // The single reference is the pool's, so releasing it here would leave the pool with a dangling
  // pointer. The statement runs in a child process, so the probe stays intact in this one.
  EXPECT_DEATH(p->release(), "over-release");
}

}  // namespace
}  // namespace ge
