// ScrollView: dragging, bounds, animated offsets, deceleration, the paging
// hook points, clipping and which touches it takes.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Renderer.h"
#include "core/Scene.h"
#include "core/Touch.h"
#include "testing/HeadlessDriver.h"
#include "widgets/ScrollView.h"

namespace ge {
namespace {

using Dir = ScrollView::Direction;
// Drives a scroll view with simulated touches and stepped frames, then checks where its container
// offset ends up. The base fixture puts the view in a running scene above a layer that counts
// touches, with a delegate that logs offsets. The paging fixture builds on it and installs hooks
// that record the view's state when a touch begins and ends. The clipping test swaps in a renderer
// that records clip rectangles. Touch helpers take scene coordinates, and time passes only when a
// test steps frames.
constexpr float kHeight = 720;
constexpr float kFrame = 1.0f / 60;

// Keeps the offsets in the order they were reported, so tests can check the number of
// notifications as well as the last value.
struct OffsetLog : ScrollViewDelegate {
  void scrollViewDidScroll(ScrollView* view) override { offsets.push_back(view->getContentOffset()); }
  std::vector<Vec2> offsets;
};

// A 400 x 300 view at (100, 100) of a running scene, showing a 1200 x 900
// container: offsets run from (-800, -600) to (0, 0).
class ScrollViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.emplace();
    scene = Scene::create();
    Director::getInstance()->runWithScene(scene);

    Layer* below = Layer::create();
    // The negative order places this layer behind the scroll view, so a touch is counted here only
    // if the view lets it through.
    scene->addChild(below, -1);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch*, Event*) {
      ++belowTouches;
      return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);

    scroll = ScrollView::create(Size(400, 300));
    scroll->setPosition(Vec2(100, 100));
    scroll->setContentSize(Size(1200, 900));
    scroll->setDelegate(&log);
    scene->addChild(scroll);
    step();
  }
  // The driver is declared before the log and would otherwise outlive it. Resetting it here ends
  // it while the log and the counter captured by the listener still exist.
  void TearDown() override { driver.reset(); }

  void step(int frames = 1) { driver->step(frames); }
  // Scene y grows upwards while the driver's touch y grows downwards, so (300, 250) becomes (300,
  // 470).
  static Vec2 px(Vec2 p) { return Vec2(p.x, kHeight - p.y); }
  void down(Vec2 p, int id = 0) { driver->touchDown(px(p), id); }
  void move(Vec2 p, int id = 0) { driver->touchMove(px(p), id); }
  void up(Vec2 p, int id = 0) { driver->touchUp(px(p), id); }
  void cancel(Vec2 p, int id = 0) { driver->touchCancel(px(p), id); }
  // Down at `from`, `moves` equal steps with a frame between each, no release.
  void dragTo(Vec2 from, Vec2 to, int moves = 10) {
    down(from);
    for (int i = 1; i <= moves; ++i) {
      // Each point is computed from the start and not from the previous point, so no rounding
      // error builds up and the last move lands on the target. The number of moves sets the speed:
      // fewer moves over the same distance make a faster fling.
      move(from + (to - from) * (static_cast<float>(i) / moves));
      step();
    }
  }

  std::optional<testing::HeadlessDriver> driver;
  Scene* scene = nullptr;
  ScrollView* scroll = nullptr;
  OffsetLog log;
  int belowTouches = 0;
};

// The middle of the view: 100 + 400 / 2 and 100 + 300 / 2.
const Vec2 kCentre{300, 250};

TEST_F(ScrollViewTest, ContainerIsTheScrollExtentAndTheNodeIsTheView) {
  EXPECT_EQ(scroll->getContentSize(), Size(1200, 900));
  EXPECT_EQ(scroll->getContainer()->getContentSize(), Size(1200, 900));
  // The bounding box follows the 400 x 300 view size, although getContentSize reports the
  // container's extent.
  EXPECT_EQ(scroll->getBoundingBox(), Rect(100, 100, 400, 300));
  // The lowest offset is view size minus container size: 400 - 1200 = -800 and 300 - 900 = -600.
  EXPECT_EQ(scroll->minContainerOffset(), Vec2(-800, -600));
  EXPECT_EQ(scroll->maxContainerOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, DragFollowsTheFingerAlongTheDirection) {
  struct Case {
    std::string name;
    Dir direction;
    Vec2 fingerTo;
    Vec2 offset;
    bool moved;
  };
  const std::vector<Case> cases = {
      {"horizontal", Dir::HORIZONTAL, kCentre + Vec2(-150, -40), Vec2(-150, 0), true},
      {"vertical", Dir::VERTICAL, kCentre + Vec2(-150, -40), Vec2(0, -40), true},
      {"both", Dir::BOTH, kCentre + Vec2(-150, -40), Vec2(-150, -40), true},
      {"within the threshold", Dir::HORIZONTAL, kCentre + Vec2(-5, 0), Vec2(0, 0), false},
      {"across the direction only", Dir::HORIZONTAL, kCentre + Vec2(0, -100), Vec2(0, 0), false},
      {"none", Dir::NONE, kCentre + Vec2(-150, -40), Vec2(0, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one view, so each starts again from a zero offset.
    scroll->setContentOffset(Vec2::ZERO);
    scroll->setDirection(c.direction);
    dragTo(kCentre, c.fingerTo);
    EXPECT_EQ(scroll->getContentOffset(), c.offset);
    EXPECT_EQ(scroll->isTouchMoved(), c.moved);
    // Dragging means that a touch is held, even when the content has not moved. It is therefore
    // true for the cases with moved set to false as well.
    EXPECT_TRUE(scroll->isDragging());
    // Ends the touch so that the next case can begin its own, and leaves half a second for any
    // motion that follows the release.
    cancel(c.fingerTo);
    step(30);
  }
}

TEST_F(ScrollViewTest, OffsetIsClampedWhenNotBounceable) {
  scroll->setBounceable(false);
  struct Case {
    Vec2 asked, got;
  };
  // The axes are clamped independently: (-900, 10) becomes (-800, 0), with x raised to its minimum
  // and y lowered to its maximum.
  for (const Case& c : {Case{{200, 50}, {0, 0}}, Case{{-5000, -5000}, {-800, -600}},
                        Case{{-300, -100}, {-300, -100}}, Case{{-900, 10}, {-800, 0}}}) {
    scroll->setContentOffset(c.asked);
    EXPECT_EQ(scroll->getContentOffset(), c.got);
  }
  scroll->setContentOffset(Vec2::ZERO);
  scroll->setDirection(Dir::HORIZONTAL);
  dragTo(Vec2(120, 250), Vec2(480, 250));  // pulls the content right, past its edge
  EXPECT_EQ(scroll->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, ContainerSmallerThanTheViewRestsAtTheOrigin) {
  scroll->setBounceable(false);
  scroll->setContentSize(Size(100, 100));
  // View minus container would give 300 and 200 here, above the maximum of 0, so the ordinary
  // range cannot apply and both axes settle at zero.
  scroll->setContentOffset(Vec2(-50, 70));
  EXPECT_EQ(scroll->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, BounceableViewSpringsBackAfterRelease) {
  scroll->setDirection(Dir::HORIZONTAL);
  // Bouncing is not switched on here, so this also fixes it as the default: the content follows
  // the finger 200 points past its edge.
  dragTo(Vec2(120, 250), Vec2(320, 250));
  EXPECT_EQ(scroll->getContentOffset(), Vec2(200, 0)) << "dragged past the edge";
  up(Vec2(320, 250));
  step(60);
  EXPECT_EQ(scroll->getContentOffset(), Vec2(0, 0));
  EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(ScrollViewTest, AnimatedOffsetReachesItsTarget) {
  scroll->setContentOffset(Vec2(-300, -100), true);
  EXPECT_TRUE(scroll->isAnimatingScroll());
  // Starting the animation does not move the content; the first change comes with a later frame.
  EXPECT_EQ(scroll->getContentOffset(), Vec2(0, 0));
  // The extra frames cover the first step, in which no time passes, and the fraction lost in the
  // cast to int.
  step(static_cast<int>(ScrollView::kAnimatedScrollDuration / kFrame) + 3);
  EXPECT_EQ(scroll->getContentOffset(), Vec2(-300, -100));
  EXPECT_FALSE(scroll->isAnimatingScroll());
  EXPECT_GE(log.offsets.size(), 3u) << "the delegate hears the steps";
  EXPECT_EQ(log.offsets.back(), Vec2(-300, -100));
}

TEST_F(ScrollViewTest, OffsetInDurationMovesSteadily) {
  scroll->setContentOffsetInDuration(Vec2(-600, 0), 0.5f);
  step(16);  // 15 frames of progress: 0.25 s
  // Half of the 0.5 s duration has passed, so the offset should be half of -600.
  EXPECT_NEAR(scroll->getContentOffset().x, -300, 1.0);
  step(20);
  EXPECT_EQ(scroll->getContentOffset(), Vec2(-600, 0));
  // A new tween replaces a running one.
  scroll->setContentOffsetInDuration(Vec2(0, 0), 0.5f);
  step(5);
  scroll->setContentOffsetInDuration(Vec2(-100, 0), 0.1f);
  // Seventeen steps after the first tween began it would still be running, as it needs 31. If it
  // had not been replaced it would still be pulling the offset towards 0.
  step(12);
  EXPECT_EQ(scroll->getContentOffset(), Vec2(-100, 0));
}

TEST_F(ScrollViewTest, TapLeavesARunningTweenAloneAndADragStopsIt) {
  scroll->setDirection(Dir::HORIZONTAL);
  scroll->setContentOffsetInDuration(Vec2(-400, 0), 0.2f);
  step(3);
  down(kCentre);
  up(kCentre);
  // The tween needs 12 frames of progress, so it has had time to finish even though a tap came in
  // the middle.
  step(20);
  EXPECT_EQ(scroll->getContentOffset(), Vec2(-400, 0));

  scroll->setContentOffsetInDuration(Vec2(0, 0), 0.2f);
  step(3);
  // The finger stays down after this drag, so no deceleration follows and any later change of
  // offset could come only from a tween still running.
  dragTo(kCentre, kCentre + Vec2(-50, 0));
  EXPECT_FALSE(scroll->isAnimatingScroll());
  const Vec2 held = scroll->getContentOffset();
  step(20);
  EXPECT_EQ(scroll->getContentOffset(), held);
}

TEST_F(ScrollViewTest, FlingDeceleratesToAStop) {
  scroll->setContentSize(Size(5000, 900));  // far from the edge
  scroll->setDirection(Dir::HORIZONTAL);
  dragTo(Vec2(450, 250), Vec2(250, 250), 5);  // 40 points a frame
  up(Vec2(250, 250));
  const float released = scroll->getContentOffset().x;
  // Releasing does not move the content by itself; the offset is exactly the 200 points dragged
  // until the next frame.
  EXPECT_EQ(released, -200);
  step();
  EXPECT_TRUE(scroll->isDecelerating());
  step(300);
  EXPECT_FALSE(scroll->isDecelerating());
  const float rest = scroll->getContentOffset().x;
  // 40 points a frame shrinking by 5% a frame carries it several hundred points on.
  EXPECT_LT(rest, released - 300);
  // Steps of 40 shrinking by 5% add up to at most 40 / 0.05 = 800 points, which gives the lower
  // bound.
  EXPECT_GT(rest, released - 800);
  EXPECT_EQ(scroll->getContentOffset().y, 0);
}

TEST_F(ScrollViewTest, FlingIntoTheEdgeStopsWithinBounds) {
  scroll->setDirection(Dir::HORIZONTAL);
  scroll->setContentOffset(Vec2(-700, 0));
  // Dragging 200 points from -700 reaches -900, past the minimum of -800, so the release has to
  // bring the content back to the edge.
  dragTo(Vec2(450, 250), Vec2(250, 250), 5);
  up(Vec2(250, 250));
  step(120);
  EXPECT_EQ(scroll->getContentOffset(), Vec2(-800, 0));
}

TEST_F(ScrollViewTest, NewTouchStopsTheDeceleration) {
  scroll->setDirection(Dir::HORIZONTAL);
  dragTo(Vec2(450, 250), Vec2(250, 250), 5);
  up(Vec2(250, 250));
  step(3);
  down(kCentre);
  // Read after the touch goes down, so the 30 frames that follow must not add any movement.
  const Vec2 held = scroll->getContentOffset();
  step(30);
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(scroll->getContentOffset(), held);
}

TEST_F(ScrollViewTest, TakesOnlyTouchesThatBeginInsideAVisibleView) {
  scroll->setDirection(Dir::HORIZONTAL);
  // The view spans x from 100 to 500. Where the touch begins decides, so moving into the view
  // later does not start a drag.
  dragTo(Vec2(600, 250), Vec2(300, 250));  // begins right of the view
  EXPECT_EQ(scroll->getContentOffset(), Vec2(0, 0));
  EXPECT_FALSE(scroll->isDragging());
  up(Vec2(300, 250));

  scroll->setVisible(false);
  dragTo(Vec2(450, 250), Vec2(250, 250));
  EXPECT_EQ(scroll->getContentOffset(), Vec2(0, 0));
  up(Vec2(250, 250));
}

TEST_F(ScrollViewTest, DoesNotSwallowTheTouchesItDragsWith) {
  dragTo(Vec2(450, 250), Vec2(250, 250));
  up(Vec2(250, 250));
  // The layer beneath got the same touch that scrolled the view, which lets widgets below react to
  // it as well.
  EXPECT_EQ(belowTouches, 1);
}

TEST_F(ScrollViewTest, SecondFingerIsIgnored) {
  scroll->setDirection(Dir::HORIZONTAL);
  down(Vec2(450, 250), 0);
  down(Vec2(400, 200), 1);
  move(Vec2(200, 200), 1);
  // The second finger moved 200 points to the left without effect, because the view follows only
  // the touch it took first.
  EXPECT_EQ(scroll->getContentOffset(), Vec2(0, 0));
  move(Vec2(350, 250), 0);
  // Only the first finger's travel counts: 350 - 450 = -100.
  EXPECT_EQ(scroll->getContentOffset(), Vec2(-100, 0));
  up(Vec2(200, 200), 1);
  EXPECT_TRUE(scroll->isDragging()) << "the first finger still holds it";
  up(Vec2(350, 250), 0);
  EXPECT_FALSE(scroll->isDragging());
}

TEST_F(ScrollViewTest, ViewThatLeftMidDragTakesTouchesAgainWhenBack) {
  // Removing the view drops the scene's reference, so the test holds its own to keep the view
  // alive until it is added back.
  RefPtr<ScrollView> keep(scroll);
  scroll->setDirection(Dir::HORIZONTAL);
  dragTo(Vec2(450, 250), Vec2(350, 250));
  scroll->removeFromParentAndCleanup(false);
  // This release happens while the view is out of the scene, so leaving must itself be enough to
  // forget the held touch.
  up(Vec2(350, 250));
  EXPECT_FALSE(scroll->isDragging());
  scene->addChild(scroll);
  dragTo(Vec2(450, 250), Vec2(350, 250));
  // Two drags of 100 points add up. If the old touch were still held, the second drag would be
  // ignored like a second finger and the offset would stay at -100.
  EXPECT_EQ(scroll->getContentOffset(), Vec2(-200, 0));
}

TEST_F(ScrollViewTest, DelegateHearsEveryChangeAndOnlyChanges) {
  scroll->setContentOffset(Vec2(-10, 0));
  scroll->setContentOffset(Vec2(-10, 0));
  scroll->setContentOffset(Vec2(-20, -5));
  // Setting the same offset twice notifies once, so three calls leave two entries.
  EXPECT_EQ(log.offsets, (std::vector<Vec2>{{-10, 0}, {-20, -5}}));
}

// --- paging hook points --------------------------------------------------------

struct HookCall {
  std::string what;
  // The state is copied during the call, because the view may change it as soon as the hook
  // returns.
  bool dragging;
  bool moved;
  Vec2 touchPoint;
};

// Adds recording hooks to a horizontally scrolling view. The began hook only observes, while the
// end hook also answers whether it has taken over the release.
class PagingHooksTest : public ScrollViewTest {
 protected:
  void SetUp() override {
    // The base set-up must run first, since it creates the view that the hooks are installed on.
    ScrollViewTest::SetUp();
    scroll->setDirection(Dir::HORIZONTAL);
    ScrollView::PagingHooks hooks;
    hooks.afterTouchBegan = [this](ScrollView& v, Touch*) {
      calls.push_back({"began", v.isDragging(), v.isTouchMoved(), v.getTouchPoint()});
    };
    hooks.onMovedTouchEnded = [this](ScrollView& v, Touch*) {
      calls.push_back({"ended", v.isDragging(), v.isTouchMoved(), v.getTouchPoint()});
      // True tells the view that the release is handled and stops it from decelerating; false
      // leaves the release to the view. The member is read at call time, so a test can change it
      // after set-up.
      return takeOver;
    };
    scroll->setPagingHooks(hooks);
  }
  std::vector<HookCall> calls;
  bool takeOver = true;
};

TEST_F(PagingHooksTest, BeganHookSeesTheRecordedTouch) {
  down(Vec2(450, 250));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].what, "began");
  EXPECT_TRUE(calls[0].dragging);
  EXPECT_FALSE(calls[0].moved);
  // The scene point less the view's position: 450 - 100 = 350 and 250 - 100 = 150.
  EXPECT_EQ(calls[0].touchPoint, Vec2(350, 150)) << "in the view's own space";
}

TEST_F(PagingHooksTest, EndHookHearsOnlyTouchesThatMoved) {
  down(Vec2(450, 250));
  up(Vec2(450, 250));
  EXPECT_EQ(calls.size(), 1u) << "a tap does not reach the end hook";

  calls.clear();
  dragTo(Vec2(450, 250), Vec2(300, 250));
  up(Vec2(300, 250));
  // One began call and one ended call; the moves between them reach neither hook.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].what, "ended");
  EXPECT_TRUE(calls[1].moved);
  EXPECT_FALSE(scroll->isDragging());
}

TEST_F(PagingHooksTest, TakingOverTheReleaseSkipsDeceleration) {
  dragTo(Vec2(450, 250), Vec2(250, 250), 5);
  up(Vec2(250, 250));
  step(60);
  EXPECT_FALSE(scroll->isDecelerating());
  // The same fast drag would coast on if the view handled the release. Here it must stay at the
  // dragged distance for a full second.
  EXPECT_EQ(scroll->getContentOffset(), Vec2(-200, 0));
}

TEST_F(PagingHooksTest, DecliningTheReleaseDecelerates) {
  takeOver = false;
  dragTo(Vec2(450, 250), Vec2(250, 250), 5);
  up(Vec2(250, 250));
  step();
  EXPECT_TRUE(scroll->isDecelerating());
  step(300);
  // The drag alone gives -200, so passing -300 shows that the view went on moving after the
  // release.
  EXPECT_LT(scroll->getContentOffset().x, -300);
}

TEST_F(PagingHooksTest, CancelledDragReachesTheEndHook) {
  dragTo(Vec2(450, 250), Vec2(300, 250));
  cancel(Vec2(300, 250));
  // A cancelled touch that has moved is reported just like a lifted one, so paging code can settle
  // on a page in both cases.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].what, "ended");
}

TEST_F(PagingHooksTest, HookMayAnimateTheOffsetItself) {
  // Replaces both hooks from the fixture, and the null began hook shows that either may be left
  // out.
  scroll->setPagingHooks({nullptr, [](ScrollView& v, Touch*) {
                            v.setContentOffsetInDuration(Vec2(-400, v.getContentOffset().y), 0.2f);
                            // Claiming the release keeps deceleration from competing with the
                            // tween just started.
                            return true;
                          }});
  dragTo(Vec2(450, 250), Vec2(400, 250));
  up(Vec2(400, 250));
  step(20);
  EXPECT_EQ(scroll->getContentOffset(), Vec2(-400, 0));
}

// Reports its own destruction through the pointer, so the flag it points to must outlive the
// object.
struct PagingState : ScrollViewExtension {
  explicit PagingState(bool* destroyed) : destroyed(destroyed) {}
  ~PagingState() override { *destroyed = true; }
  bool* destroyed;
  int currentPage = 3;
};

TEST_F(PagingHooksTest, ExtensionSlotKeepsPerViewStateForTheViewsLife) {
  bool destroyed = false;
  scroll->setExtension(std::make_unique<PagingState>(&destroyed));
  auto* state = dynamic_cast<PagingState*>(scroll->getExtension());
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->currentPage, 3);
  scroll->removeFromParent();
  // The check comes a frame after the removal, so the view need not be destroyed within the call
  // itself.
  step();
  EXPECT_TRUE(destroyed);
}

// --- clipping -------------------------------------------------------------------------

struct RecordingRenderer : Renderer {
  void beginFrame(Color4B) override {}
  void drawTriangles(const Texture2D*, const Vertex*, int, const int*, int) override {}
  void pushClip(const Rect& r) override {
    clips.push_back(r);
    // Counts the clips currently open. It returns to zero only when each push has its pop.
    ++depth;
  }
  void popClip() override { --depth; }
  void endFrame() override {}
  std::vector<Rect> clips;
  int depth = 0;
};

struct DrawProbe : Node {
  void draw(Renderer& r, const AffineTransform&, uint8_t, Color3B) override {
    // The cast holds only while a RecordingRenderer is installed, so this node must not be drawn
    // with another renderer.
    clipDepthWhenDrawn.push_back(static_cast<RecordingRenderer&>(r).depth);
  }
  std::vector<int> clipDepthWhenDrawn;
};

TEST_F(ScrollViewTest, ClipsDrawingToTheViewsWorldRectangle) {
  auto renderer = std::make_shared<RecordingRenderer>();
  driver->setRenderer(renderer);
  RefPtr<ScrollView> keep(scroll);
  scroll->removeFromParent();
  Node* holder = Node::create();
  holder->setPosition(Vec2(10, 20));
  holder->setScale(2.0f);
  holder->addChild(scroll);
  scene->addChild(holder);
  auto* probe = createRef<DrawProbe>();
  // The probe sits inside the container, so the depth it records is the one that applies to
  // scrolled content.
  scroll->getContainer()->addChild(probe);

  step();
  ASSERT_EQ(renderer->clips.size(), 1u);
  // The holder's scale and position both apply: x is 10 + 2 * 100 = 210, y is 20 + 2 * 100 = 220,
  // and 400 x 300 doubles to 800 x 600.
  EXPECT_EQ(renderer->clips[0], Rect(210, 220, 800, 600));
  EXPECT_EQ(renderer->depth, 0) << "every clip popped";
  EXPECT_EQ(probe->clipDepthWhenDrawn, std::vector<int>{1});

  scroll->setClippingToBounds(false);
  step();
  // The count stays at one because the second frame pushed no clip, and the probe's new entry of 0
  // confirms that it was drawn unclipped.
  EXPECT_EQ(renderer->clips.size(), 1u);
  EXPECT_EQ(probe->clipDepthWhenDrawn, (std::vector<int>{1, 0}));
}

}  // namespace
}  // namespace ge
