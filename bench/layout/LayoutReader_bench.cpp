// Reading and building a 20-node layout with one timeline, the size of a
// shot's bullet layout: cold (document cache empty, so the JSON is parsed)
// and warm (the cache hit every shot sees). The file is read through
// FileUtils on every iteration in both, as the game does.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/AutoreleasePool.h"
#include "core/Log.h"
#include "layout/LayoutCache.h"
#include "layout/LayoutReader.h"
#include "resources/FileUtils.h"
#include "testing/HeadlessDriver.h"

namespace {

using namespace ge;

// Builds a root and 19 children, n1 to n19, whose class follows i % 3. The timeline's tracks name
// n1 and n4; both have remainder 1, so both are Sprites.
std::string twentyNodeLayout() {
  std::string children;
  for (int i = 1; i < 20; ++i) {
    // The separator goes before each child except the first, since JSON allows no trailing comma.
    if (!children.empty()) children += ",\n";
    const char* cls = i % 3 == 0 ? "Node" : (i % 3 == 1 ? "Sprite" : "LayerColor");
    // For i = 4 this gives a Sprite "n4" at [40, 20] with rotation 4 and tag 4.
    children += R"(      {"class": ")" + std::string(cls) + R"(", "id": "n)" + std::to_string(i) +
                R"(", "properties": {"position": [)" + std::to_string(i * 10) + ", " + std::to_string(i * 5) +
                R"(], "scale": 1.5, "rotation": )" + std::to_string(i) + R"(, "opacity": 200, "tag": )" +
                std::to_string(i) + "}}";
  }
  return R"({
  "version": 1,
  "root": {"class": "Node", "id": "root", "properties": {"contentSize": [64, 64]}, "children": [
)" + children + R"(
  ]},
  "sequences": [{"id": 0, "name": "fly", "duration": 0.6,
    "tracks": [
      {"node": "n1", "property": "position", "keyframes": [{"time": 0, "value": [0, 0]}, {"time": 0.6, "value": [300, -200], "easing": "easeOut"}]},
      {"node": "n1", "property": "rotation", "keyframes": [{"time": 0, "value": 0}, {"time": 0.6, "value": 720}]},
      {"node": "n4", "property": "opacity", "keyframes": [{"time": 0, "value": 255}, {"time": 0.6, "value": 0}]}
    ],
    "callbacks": [{"time": 0.6, "selector": "onFlown"}]}]
})";
}

// Members are destroyed in reverse order after the destructor's body, so the driver, declared
// first, outlives the library.
class LayoutFixture {
 public:
  LayoutFixture() {
    // Dropping log output keeps its cost out of the timings; the destructor does not put another
    // sink back.
    setLogSink([](LogPriority, std::string_view, std::string_view) {});
    // The process id keeps benchmark processes that run at the same time out of each other's
    // folder.
    _dir = (std::filesystem::temp_directory_path() / ("bench-layout-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(_dir);
    FileUtils::getInstance()->setSearchPaths({_dir});
    FileUtils::getInstance()->writeStringToFile(twentyNodeLayout(), _dir + "/bullet.json");
    _library.reset(NodeLoaderLibrary::newDefaultLibrary());
  }
  ~LayoutFixture() {
    // Empties the pool while the library and the driver still exist.
    AutoreleasePool::current().clear();
    std::filesystem::remove_all(_dir);
  }
  // The pool is emptied before the return, so a caller may test the pointer for null but must not
  // dereference it.
  Node* readOnce() {
    LayoutReader reader(_library.get());
    Node* root = reader.readNodeGraphFromFile("bullet.json");
    // Done on every read, so autoreleased nodes do not pile up over the iterations; their release
    // is part of the measured time.
    AutoreleasePool::current().clear();
    return root;
  }

 private:
  testing::HeadlessDriver _driver;
  std::string _dir;
  RefPtr<NodeLoaderLibrary> _library;
};

void BM_ReadLayoutCold(benchmark::State& state) {
  LayoutFixture fixture;
  for (auto _ : state) {
    // The clearing is timed along with the read, because it has to happen before each one.
    LayoutCache::getInstance().clear();
    benchmark::DoNotOptimize(fixture.readOnce());
  }
  state.SetLabel("20 nodes, 1 timeline, parse + build");
}
BENCHMARK(BM_ReadLayoutCold)->Unit(benchmark::kMicrosecond);

void BM_ReadLayoutWarm(benchmark::State& state) {
  LayoutFixture fixture;
  // This untimed read fills the cache. After SkipWithError the loop below runs no iterations, so
  // no return is needed.
  if (fixture.readOnce() == nullptr) state.SkipWithError("the layout does not read");
  for (auto _ : state) benchmark::DoNotOptimize(fixture.readOnce());
  state.SetLabel("20 nodes, 1 timeline, cached document + build");
}
BENCHMARK(BM_ReadLayoutWarm)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
