// One frame of a busy scene, and touch dispatch through many listeners.

#include <benchmark/benchmark.h>

#include <vector>

#include "core/Action.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Scene.h"
#include "core/Touch.h"
#include "testing/HeadlessDriver.h"

namespace {

using namespace ge;

Scene* startScene(ge::testing::HeadlessDriver& driver) {
  Scene* scene = Scene::create();
  Director::getInstance()->runWithScene(scene);
  driver.step();
  return scene;
}

// `range(0)` nodes, each running a sequence of moves, a rotation, a delay and
// a callback (repeated so that every frame has work and parts keep changing).
struct NodesRunningSequences {
  std::vector<Node*> nodes;
  int callbacks = 0;

  NodesRunningSequences(ge::testing::HeadlessDriver& driver, int count) {
    Scene* scene = startScene(driver);
    for (int i = 0; i < count; ++i) {
      Node* node = Node::create();
      node->setPosition(static_cast<float>(i % 40) * 30, static_cast<float>(i / 40) * 28);
      scene->addChild(node, i % 3);
      const float d = 0.2f + static_cast<float>(i % 7) * 0.05f;
      node->runAction(RepeatForever::create(Sequence::create(
          {MoveBy::create(d, Vec2(10, 0)), RotateBy::create(d, 45), DelayTime::create(0.05f),
           CallFunc::create([this] { ++callbacks; }), MoveBy::create(d, Vec2(-10, 0))})));
      nodes.push_back(node);
    }
    driver.step();
  }
};

void setPerNode(benchmark::State& state, size_t nodes) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes));
  state.counters["per_node"] = benchmark::Counter(static_cast<double>(nodes),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

// The per-node counter is what must stay flat from 1,000 to 10,000 nodes, and
// is read against the bare loop below.
void BM_FrameNodesRunningSequences(benchmark::State& state) {
  ge::testing::HeadlessDriver driver;
  NodesRunningSequences scene(driver, static_cast<int>(state.range(0)));
  for (auto _ : state) Director::getInstance()->mainLoop(1.0f / 60);
  benchmark::DoNotOptimize(scene.callbacks);
  setPerNode(state, scene.nodes.size());
}
// 20 nodes fit in the first-level cache: what the frame costs without misses.
BENCHMARK(BM_FrameNodesRunningSequences)->Arg(20)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Part of the frame above: the same nodes, each running one move that lasts
// longer than the run, with no sequence or repeat around it.
void BM_FrameNodesRunningOneMove(benchmark::State& state) {
  ge::testing::HeadlessDriver driver;
  Scene* scene = startScene(driver);
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    Node* node = Node::create();
    scene->addChild(node, i % 3);
    node->runAction(MoveBy::create(1e6f, Vec2(10, 0)));
  }
  driver.step();
  for (auto _ : state) Director::getInstance()->mainLoop(1.0f / 60);
  setPerNode(state, static_cast<size_t>(count));
}
BENCHMARK(BM_FrameNodesRunningOneMove)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The floor under a frame of the scene above: the same nodes, each moved once
// by a plain loop with nothing scheduling it. A frame cannot cost less per node
// than touching every node once.
void BM_FrameNodesBareSetPositionLoop(benchmark::State& state) {
  ge::testing::HeadlessDriver driver;
  NodesRunningSequences scene(driver, static_cast<int>(state.range(0)));
  float x = 0;
  for (auto _ : state) {
    x = x > 0 ? 0.0f : 0.5f;  // a new position every frame, so no call returns early
    for (Node* node : scene.nodes) node->setPosition(node->getPositionX() + x, node->getPositionY());
    benchmark::ClobberMemory();
  }
  setPerNode(state, scene.nodes.size());
}
BENCHMARK(BM_FrameNodesBareSetPositionLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 200 one-by-one listeners on 200 buttons; each hit-tests the touch and none
// claims it, so every listener hears the touch's begin.
// `range(0)` more nodes without listeners stand in the scene as well (shells,
// sparks): a touch should not pay for them.
void BM_TouchDispatch200Listeners(benchmark::State& state) {
  ge::testing::HeadlessDriver driver;
  Scene* scene = startScene(driver);
  for (int64_t i = 0; i < state.range(0); ++i) scene->addChild(Node::create(), static_cast<int>(i % 5) - 2);
  int hits = 0;
  for (int i = 0; i < 200; ++i) {
    Node* button = Node::create();
    button->setContentSize(Size(60, 30));
    button->setPosition(static_cast<float>(i % 20) * 64, static_cast<float>(i / 20) * 34);
    scene->addChild(button, i % 4);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [button, &hits](Touch* touch, Event*) {
      const Vec2 p = button->convertTouchToNodeSpace(touch);
      if (Rect(0, 0, 60, 30).containsPoint(p)) ++hits;
      return false;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, button);
  }
  driver.step();
  GLView* view = driver.view();
  for (auto _ : state) {
    view->handleTouchesBegin({0}, {Vec2(100, 700)});
    view->handleTouchesEnd({0}, {Vec2(100, 700)});
  }
  benchmark::DoNotOptimize(hits);
  state.SetLabel("one touch: began + ended");
}
BENCHMARK(BM_TouchDispatch200Listeners)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
