// Bytes straight into the layout reader: parse, build with the default
// loaders, run every timeline a few frames, then let everything go. Included
// files resolve against the fixture folder, so the corpus's includes work.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "core/Scheduler.h"
#include "layout/LayoutReader.h"
#include "layout/SoundKeyframeHook.h"
#include "resources/FileUtils.h"
#include "testing/HeadlessDriver.h"

namespace {

ge::testing::HeadlessDriver& driver() {
  static ge::testing::HeadlessDriver* instance = [] {
    ge::setLogSink([](ge::LogPriority, std::string_view, std::string_view) {});
    ge::setSoundKeyframeHook([](const ge::SoundKeyframe&) {});
    ge::FileUtils::getInstance()->setSearchPaths({GE_LAYOUT_FIXTURES});
    return new ge::testing::HeadlessDriver();  // lives for the whole run
  }();
  return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ge::testing::HeadlessDriver& headless = driver();
  {
    ge::LayoutReader reader(ge::NodeLoaderLibrary::newDefaultLibrary());
    ge::Node* root = reader.readNodeGraphFromData(
        std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    if (root != nullptr) {
      ge::Scene* scene = ge::Scene::create();
      scene->addChild(root);
      ge::Director::getInstance()->runWithScene(scene);
      for (const auto& [node, manager] : reader.getAnimationManagersForNodes()) {
        for (const auto& sequence : manager->getSequences()) {
          manager->runAnimationsForSequenceIdTweenDuration(sequence.id, 0.05f);
          headless.step(3, 0.1f);
        }
      }
      ge::Director::getInstance()->popScene();
      headless.step(1);
    }
  }
  ge::AutoreleasePool::current().clear();
  return 0;
}
