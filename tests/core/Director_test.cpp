/*
 * Checks how the director changes scenes: requests are queued, applied in a frame after its
 * callbacks, and reported to an observer. Recording scenes write their lifecycle calls to a log,
 * so one comparison covers both the order of calls and the moment a scene is freed. SceneStackTest
 * makes its requests mostly between frames, where several may chain. SameFrameTest makes them from
 * a timer or key listener, where they belong to the scene on top and lapse once it no longer is.
 * The director is a single shared instance, so tests reset it and empty the autorelease pool at
 * the end.
 */
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <tuple>
#include <vector>

#include "CoreTestSupport.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/GLView.h"
#include "core/Scheduler.h"

namespace ge {
namespace {

using coretest::RecordingNode;
using coretest::RecordingScene;

class SceneStackTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The scenes write to `log` even from their destructors, so they have to go here, before the
    // fixture's members are destroyed.
    Director::getInstance()->reset();
    AutoreleasePool::current().clear();
  }
  Director* director() { return Director::getInstance(); }

  std::vector<std::string> log;
  ge::testing::HeadlessDriver driver;
};

TEST_F(SceneStackTest, RequestsTakeEffectOnTheNextFrame) {
  // Made just before use: an unowned scene ends with the frame like any object.
  auto* a = RecordingScene::create("a", &log);
  director()->runWithScene(a);
  EXPECT_EQ(director()->getRunningScene(), nullptr);
  driver.step();
  EXPECT_EQ(director()->getRunningScene(), a);

  auto* b = RecordingScene::create("b", &log);
  // Between the request and the next step the old scene goes on being the running one; the same
  // holds for the replace and the pops below.
  director()->pushScene(b);
  EXPECT_EQ(director()->getRunningScene(), a);
  driver.step();
  EXPECT_EQ(director()->getRunningScene(), b);
  EXPECT_EQ(director()->getSceneStackDepth(), 2u);

  auto* c = RecordingScene::create("c", &log);
  // A replace swaps the top and leaves the depth at 2, so the pop after it uncovers a and not b.
  director()->replaceScene(c);
  driver.step();
  EXPECT_EQ(director()->getRunningScene(), c);
  EXPECT_EQ(director()->getSceneStackDepth(), 2u);

  director()->popScene();
  driver.step();
  EXPECT_EQ(director()->getRunningScene(), a);
  EXPECT_EQ(director()->getSceneStackDepth(), 1u);

  // Asked for from outside a frame, popping the last scene is allowed and leaves the stack empty.
  // From a game callback it is refused, as AGameCallbackCannotPopTheLastScene shows.
  director()->popScene();
  driver.step();
  EXPECT_EQ(director()->getRunningScene(), nullptr);
  EXPECT_EQ(director()->getSceneStackDepth(), 0u);
}

TEST_F(SceneStackTest, CoveredSceneExitsAndReentersEndedScenesAreCleanedUpAndFreed) {
  director()->runWithScene(RecordingScene::create("a", &log));
  driver.step();
  director()->pushScene(RecordingScene::create("b", &log));
  driver.step();
  director()->popScene();
  driver.step();
  director()->replaceScene(RecordingScene::create("c", &log));
  driver.step();
  // The old scene leaves before the new one enters, and an ended scene is already destroyed by
  // then. A reference to it held anywhere for longer would move its "destroyed" line further down
  // and break the comparison.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "a:enter",
                     "a:exit", "b:enter",                                  // push: a covered, not cleaned
                     "b:exit", "b:cleanup", "b:destroyed", "a:enter",      // pop
                     "a:exit", "a:cleanup", "a:destroyed", "c:enter",      // replace
                 }));
}

TEST_F(SceneStackTest, SeveralRequestsInOneFrameApplyInOrderAndReachTheObserver) {
  std::vector<std::tuple<SceneChange, Scene*, size_t>> changes;
  director()->setSceneChangeObserver(
      [&](SceneChange change, Scene* top, size_t depth) { changes.emplace_back(change, top, depth); });
  Scene* a = Scene::create();
  Scene* b = Scene::create();
  director()->runWithScene(a);
  director()->pushScene(b);
  director()->popScene();
  driver.step();
  // The observer is told the top scene and the depth after each change, so the pop reports a at
  // depth 1, not the b that went. The scenes are compared by address only.
  const std::vector<std::tuple<SceneChange, Scene*, size_t>> expected = {
      {SceneChange::Run, a, 1}, {SceneChange::Push, b, 2}, {SceneChange::Pop, a, 1}};
  EXPECT_EQ(changes, expected);
}

TEST_F(SceneStackTest, HandlerThatPopsFinishesOnAStillRunningScene) {
  Scene* a = Scene::create();
  Scene* b = Scene::create();
  director()->runWithScene(a);
  director()->pushScene(b);
  driver.step();
  bool stillRunning = false;
  // With delay 0 the timer fires within the next step. The pop it asks for is applied in that same
  // step, but only after the handler has returned, so b is still running for the rest of the
  // handler.
  b->scheduleOnce(
      [&](float) {
        director()->popScene();
        stillRunning = b->isRunning() && director()->getRunningScene() == b;
      },
      0, "back");
  driver.step();
  EXPECT_TRUE(stillRunning);
  EXPECT_EQ(director()->getRunningScene(), a);
}

TEST_F(SceneStackTest, StoppedAnimationRunsNoFramesUntilStarted) {
  Scene* a = Scene::create();
  director()->runWithScene(a);
  driver.step();
  int ticks = 0;
  a->schedule([&](float) { ++ticks; }, "tick");
  director()->stopAnimation();
  driver.step(5);
  EXPECT_EQ(ticks, 0);
  // Only the frame before the stop counts; the five steps while stopped add none. After the start
  // every step ticks again, the first included, giving 5.
  EXPECT_EQ(director()->getTotalFrames(), 1u);
  director()->startAnimation();
  driver.step(5);
  EXPECT_EQ(ticks, 5);
}

// The log is cleared after the set-up so that it holds only what reset does. Scenes end from the
// top down. There is no "a:exit", because a already left the stage when b covered it.
TEST_F(SceneStackTest, ResetEndsEveryScene) {
  director()->runWithScene(RecordingScene::create("a", &log));
  director()->pushScene(RecordingScene::create("b", &log));
  driver.step();
  log.clear();
  director()->reset();
  AutoreleasePool::current().clear();
  EXPECT_EQ(director()->getRunningScene(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"b:exit", "b:cleanup", "b:destroyed", "a:cleanup", "a:destroyed"}));
}

// --- requests made by the game's callbacks in one frame ---------------------------

// Screens as log lines name them: after the class of their scene's first child.
struct Menu : Node {};
struct Browser : Node {};
struct Range : Node {};
struct Loading : Node {};

class SameFrameTest : public SceneStackTest {
 protected:
  template <class Screen>
  RecordingScene* screen(const char* label) {
    // The label goes into the lifecycle log and, as the scene's name, into stack(); the director's
    // own log lines take the class of the child instead. Hence "range" in one expectation and
    // "Range" in another.
    RecordingScene* scene = RecordingScene::create(label, &log);
    scene->addChild(createRef<Screen>());
    scene->setName(label);
    return scene;
  }
  // The menu with the browser over it, as the game has them.
  void SetUp() override {
    director()->runWithScene(screen<Menu>("menu"));
    director()->pushScene(screen<Browser>("browser"));
    driver.step();
    log.clear();
  }
  // From outside the frame: everything over the menu goes, a new browser comes.
  void backToTheBrowser() {
    // The observer goes first: the one from the previous case refers to a counter that no longer
    // exists, and these changes are not to be counted anyway.
    director()->setSceneChangeObserver(nullptr);
    // The pops are only queued, so the depth stays the same while the loop reads it: with three
    // scenes it asks for two pops, with the menu alone for none. The push is queued behind them
    // and one step applies them all.
    for (size_t i = 1; i < director()->getSceneStackDepth(); ++i) director()->popScene();
    director()->pushScene(screen<Browser>("browser"));
    driver.step();
    log.clear();
    lines.take();
  }
  // Lists the names from the bottom up, so the running scene comes last.
  std::vector<std::string> stack() const {
    std::vector<std::string> names;
    for (Scene* scene : Director::getInstance()->getSceneStack()) names.push_back(scene->getName());
    return names;
  }
  // Runs `requests` inside a game callback of the scene on top: a timer, or
  // the listener of a key press.
  void fromTheTop(bool byKey, const std::function<void()>& requests) {
    // There has to be a running scene, since the timer or listener is attached to it; that also
    // makes it the scene the requests are attributed to.
    Scene* top = director()->getRunningScene();
    if (byKey) {
      auto* listener = EventListenerKeyboard::create();
      listener->onKeyPressed = [requests](EventKeyboard::KeyCode, Event*) { requests(); };
      director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, top);
      driver.keyDown(EventKeyboard::KeyCode::KEY_BACK);
    } else {
      top->scheduleOnce([requests](float) { requests(); }, 0, "requests");
    }
    driver.step();
  }
  // Requests that are applied leave no such line, so the tests can compare the whole capture with
  // the one line they expect, or with nothing.
  coretest::LogCapture lines{"SCENE:"};
};

// Each pair would give another stack if its second request were applied as well. Two pops would
// empty it, and a pop followed by a push would leave the range on the menu. The first request
// takes the browser off the top, so the second no longer has a requester there and is dropped with
// a line in the log.
TEST_F(SameFrameTest, OnlyTheFirstRequestOfTheSceneOnTopTakesEffect) {
  struct Case {
    const char* what;
    std::function<void()> requests;
    std::vector<std::string> stack;
    std::string dropped;
  };
  const Case cases[] = {
      {"two pushes",
       [this] {
         director()->pushScene(screen<Range>("range"));
         director()->pushScene(screen<Loading>("loading"));
       },
       {"menu", "browser", "range"},
       "SCENE: push of Loading dropped: Browser asked for it and is no longer on top"},
      {"two pops",
       [this] {
         director()->popScene();
         director()->popScene();
       },
       {"menu"},
       "SCENE: pop dropped: Browser asked for it and is no longer on top"},
      {"a pop, then a push",
       [this] {
         director()->popScene();
         director()->pushScene(screen<Range>("range"));
       },
       {"menu"},
       "SCENE: push of Range dropped: Browser asked for it and is no longer on top"},
      {"a push, then a pop",
       [this] {
         director()->pushScene(screen<Range>("range"));
         director()->popScene();
       },
       {"menu", "browser", "range"},
       "SCENE: pop dropped: Browser asked for it and is no longer on top"},
      {"a replace, then a pop",
       [this] {
         director()->replaceScene(screen<Range>("range"));
         director()->popScene();
       },
       {"menu", "range"},
       "SCENE: pop dropped: Browser asked for it and is no longer on top"},
      {"a pop, then a replace",
       [this] {
         director()->popScene();
         director()->replaceScene(screen<Range>("range"));
       },
       {"menu"},
       "SCENE: replace of Range dropped: Browser asked for it and is no longer on top"},
  };
  // Timers and key listeners reach the game by different routes, the scheduler and the event
  // dispatcher, and the rule has to hold on both.
  for (bool byKey : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (byKey ? ", from a key listener" : ", from a timer"));
      backToTheBrowser();
      int changes = 0;
      director()->setSceneChangeObserver([&](SceneChange, Scene*, size_t) { ++changes; });
      fromTheTop(byKey, c.requests);
      EXPECT_EQ(stack(), c.stack);
      // The dropped request must not reach the observer either.
      EXPECT_EQ(changes, 1);
      EXPECT_EQ(lines.take(), std::vector<std::string>{c.dropped});
    }
  }
}

TEST_F(SameFrameTest, AGameCallbackCannotPopTheLastScene) {
  director()->popScene();  // from outside the frame: the browser goes
  driver.step();
  int changes = 0;
  // Set only after the browser has gone, so the count covers just the pop that the menu asks for.
  director()->setSceneChangeObserver([&](SceneChange, Scene*, size_t) { ++changes; });
  fromTheTop(false, [this] { director()->popScene(); });
  EXPECT_EQ(stack(), std::vector<std::string>{"menu"});
  EXPECT_TRUE(director()->getRunningScene()->isRunning());
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(lines.take(), std::vector<std::string>{"SCENE: pop refused: Menu is the last scene"});
  EXPECT_FALSE(director()->isSceneChangeQueued()) << "refused when asked, so no input is held for it";
}

TEST_F(SameFrameTest, ADroppedPushLetsGoOfItsSceneBeforeTheSceneThatAskedForIt) {
  // The new scene may point into the one that made it (the loading screen
  // into its revolver's cylinder): the requester must outlive it.
  fromTheTop(false, [this] {
    director()->popScene();
    director()->pushScene(screen<Range>("range"));
  });
  // Empties the pool so that both destructors have run before the log is compared. The range
  // appears only as destroyed: it never entered. The browser, though popped, is kept until after
  // that.
  AutoreleasePool::current().clear();
  EXPECT_EQ(log, (std::vector<std::string>{"browser:exit", "browser:cleanup", "menu:enter", "range:destroyed",
                                           "browser:destroyed"}));
}

TEST_F(SameFrameTest, ARequestMadeWhileAChangeIsAppliedBelongsToTheNewTop) {
  // The menu, uncovered by the pop, asks for a push from its onEnter: the
  // request waits for the next frame and is the menu's, which is on top then.
  auto* inMenu = RecordingNode::create("inMenu", &log);
  inMenu->onEnterHook = [this] { director()->pushScene(screen<Range>("range")); };
  // The menu is at the bottom and covered, so adding the node does not enter it yet. The hook
  // first fires when the pop brings the menu back.
  director()->getSceneStack().front()->addChild(inMenu);
  fromTheTop(false, [this] { director()->popScene(); });
  EXPECT_EQ(stack(), std::vector<std::string>{"menu"});
  driver.step();
  EXPECT_EQ(stack(), (std::vector<std::string>{"menu", "range"}));
  EXPECT_TRUE(lines.take().empty());
}

TEST_F(SameFrameTest, RequestsFromOutsideTheFrameStillChain) {
  // Start-up and tests build a stack in one go: nothing of theirs is dropped.
  director()->popScene();
  director()->pushScene(screen<Range>("range"));
  director()->pushScene(screen<Loading>("loading"));
  driver.step();
  EXPECT_EQ(stack(), (std::vector<std::string>{"menu", "range", "loading"}));
  EXPECT_TRUE(lines.take().empty());
}

TEST(Director, SizesComeFromTheViewOrTheDefaultDesign) {
  Director* d = Director::getInstance();
  // No fixture does this here, and the default size is only seen while no view is left over.
  d->reset();
  EXPECT_EQ(d->getVisibleSize(), Size(1280, 720));
  {
    // The height is held at 720, a scale of 720/1080 = 2/3, and the width follows: 2340 * 2/3 =
    // 1560. The inner block ends the driver, and with it the view, before the last check.
    ge::testing::HeadlessDriver driver(Size(2340, 1080));
    EXPECT_EQ(d->getVisibleSize(), Size(1560, 720));
    EXPECT_EQ(d->getWinSizeInPixels(), Size(2340, 1080));
    EXPECT_EQ(Scene::create()->getContentSize(), Size(1560, 720));
  }
  EXPECT_EQ(d->getOpenGLView(), nullptr);
  AutoreleasePool::current().clear();
}

TEST(Director, AnimationIntervalIsTheDefaultFrameLength) {
  Director* d = Director::getInstance();
  d->reset();
  d->setAnimationInterval(1.0 / 30);
  Scene* s = Scene::create();
  d->runWithScene(s);
  float seen = 0;
  s->schedule([&](float dt) { seen = dt; }, "tick");
  // The main loop is called directly, without a driver to give a frame length, so dt comes from
  // the interval. The second call ticks with the scene certainly on stage.
  d->mainLoop();
  d->mainLoop();
  EXPECT_FLOAT_EQ(seen, 1.0f / 30);
  // The interval goes back to 1/60 with the reset, so the 1/30 set here does not carry over into
  // other tests.
  d->reset();
  EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60);
  AutoreleasePool::current().clear();
}

}  // namespace
}  // namespace ge
