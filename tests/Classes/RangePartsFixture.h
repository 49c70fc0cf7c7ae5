#pragma once
// What the tests of the firing range's parts start from: a fresh headless
// engine, the generated asset tree on the search path with the range's sheets
// loaded, a scratch settings store whose writes are watched, the audio
// engine's plays recorded, and the Java helper of the recording VM answering
// as a version with locked guns.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ConfigData.h"
#include "DataGunInfo.h"
#include "DataGunType.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "jni/support/KitraRecorder.h"
#include "jni/support/LogCapture.h"
#include "jni/support/TestJvm.h"
#include "layout/LayoutCache.h"
#include "resources/AudioEngine.h"
#include "resources/FileUtils.h"
#include "resources/ResourcesTestSupport.h"
#include "resources/SpriteFrameCache.h"
#include "resources/TextureCache.h"
#include "resources/UserDefault.h"
#include "testing/HeadlessDriver.h"

namespace rangetest {

inline std::string assetRoot() {
  const char* dir = std::getenv("GE_TEST_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/assets/";
}

// One gun entry of the catalogue's shape.
struct GunSpec {
  const char* index;
  int bulletNum = 8;
  int unlockBulletNum = 0;
};

class RangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ge::testjvm::start(GE_TEST_JAVA_CLASSPATH);
    ge::testjvm::setHelperAppVersion(10);
    driver = std::make_unique<ge::testing::HeadlessDriver>();
    ge::FileUtils::resetForTests();
    ge::FileUtils::getInstance()->setSearchPaths({assetRoot(), folder.path()});
    ge::FileUtils::getInstance()->setWritablePath(folder.path());
    ge::UserDefault::resetForTests();
    ge::UserDefault::getInstance()->setWriteObserver(
        [this](const std::string& key, const ge::Value&) { writtenKeys.push_back(key); });
    ge::AudioEngine::getInstance()->setObserver([this](const ge::AudioEvent& e) {
      if (e.action == ge::AudioEvent::Action::Play) played.push_back(e);
    });
    for (const char* sheet : {"img/UI/UI.plist", "img/fire/fire.plist", "img/bullet/bullet.plist"}) {
      ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    ge::testjvm::takeHelperCalls();
  }

  void TearDown() override {
    categories.clear();
    ge::AutoreleasePool::current().clear();
    driver.reset();
    ge::AutoreleasePool::current().clear();
    ConfigData::resetForTests();
    ge::AudioEngine::resetForTests();
    ge::UserDefault::resetForTests();
    ge::SpriteFrameCache::resetForTests();
    ge::TextureCache::resetForTests();
    ge::LayoutCache::getInstance().clear();
    ge::FileUtils::resetForTests();
  }

  // A category built in memory as the catalogue builds one; kept for the test.
  DataGunType* makeCategory(const std::string& type, const std::vector<GunSpec>& guns) {
    ge::ValueVector list;
    for (const GunSpec& gun : guns) {
      list.emplace_back(ge::ValueMap{{"index", ge::Value(gun.index)},
                                     {"bulletNum", ge::Value(gun.bulletNum)},
                                     {"unlockBulletNum", ge::Value(gun.unlockBulletNum)},
                                     {"shootSpeed", ge::Value(300)}});
    }
    DataGunType* category =
        DataGunType::createWithValueMap(ge::ValueMap{{"type", ge::Value(type)}, {"guns", ge::Value(list)}});
    categories.emplace_back(category);
    return category;
  }
  DataGunInfo* makeGun(const std::string& type, int bulletNum) {
    return makeCategory(type, {{"01", bulletNum}})->getGuns().front();
  }

  // Puts the node into a new running scene (replacing the one before) and
  // steps one frame, so its listeners hear and its actions run.
  void show(ge::Node* node) {
    ge::Scene* scene = ge::Scene::create();
    scene->addChild(node);
    ge::Director* director = ge::Director::getInstance();
    if (director->getRunningScene() != nullptr) {
      director->replaceScene(scene);
    } else {
      director->runWithScene(scene);
    }
    driver->step(1, 0);
  }

  // A design point as window pixels (the window is the design size, origin top-left).
  static ge::Vec2 windowPixels(ge::Vec2 design) { return ge::Vec2(design.x, 720 - design.y); }

  // The positions of the interstitials asked for since the last call.
  std::vector<std::string> takeAdPositions() { return takeArguments("showIntersitialAtPos"); }
  // Every call of `method` since the last take, its arguments joined by spaces.
  std::vector<std::string> takeArguments(const std::string& method) {
    std::vector<std::string> out;
    for (const ge::testjvm::HelperCall& call : ge::testjvm::takeHelperCalls()) {
      if (call.empty() || call[0] != method) continue;
      std::string args;
      for (size_t i = 1; i < call.size(); ++i) args += (i > 1 ? " " : "") + call[i].value_or("<null>");
      out.push_back(args);
    }
    return out;
  }
  std::vector<std::string> playedFiles() const {
    std::vector<std::string> out;
    for (const ge::AudioEvent& e : played) out.push_back(e.file);
    return out;
  }

  ge::testjvm::LogCapture log;  // outlives the pool, which logs the destructors
  ge::AutoreleasePool pool;
  ge::restest::TempDir folder;
  std::unique_ptr<ge::testing::HeadlessDriver> driver;
  std::vector<ge::RefPtr<DataGunType>> categories;
  std::vector<std::string> writtenKeys;
  std::vector<ge::AudioEvent> played;
};

}  // namespace rangetest
