#pragma once
// What the tests of whole firing-range screens start from, on top of the
// range parts' fixture: the game's sound-keyframe rule, a processor clock
// that moves on with the stepped frames, every sound and settings write
// recorded with its time and value, the Java helper calls kept for reading
// by method, and ways to open a catalogue gun's range (or one of a category
// made in memory) over a stand-in browser scene and to touch it in design
// points.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ConfigData.h"
#include "DataGunInfo.h"
#include "DataGunType.h"
#include "Gun.h"
#include "GunPlaySetting.h"
#include "LoadBullet.h"
#include "RangePartsFixture.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "engine-changes/sound/SoundKeyframeRule.h"
#include "resources/UserDefault.h"

namespace rangetest {

// A gun entry with every catalogue field.
struct FullGunSpec {
  const char* index;
  int shootMode = 0;
  int shootSpeed = 300;
  int bulletNum = 8;
  int unlockBulletNum = 0;
};

struct TimedSound {
  double time;
  ge::AudioEvent event;
};

class GunScreenTest : public RangeTest {
 protected:
  // Where a touch lands on the gun and on the magazine row, in design points.
  static constexpr ge::Vec2 kOnGun{640, 420};
  static constexpr ge::Vec2 kOnMagazine{20, 140};

  void SetUp() override {
    RangeTest::SetUp();
    // The screens load the sheets they need themselves.
    ge::SpriteFrameCache::resetForTests();
    // Files of the test's own folder (fixture layouts) win over the generated ones.
    ge::FileUtils::getInstance()->setSearchPaths({folder.path(), assetRoot()});
    ge::installSoundKeyframeRule();
    previousClock = ge::setProcessorClock([this] { return static_cast<long>(clockSeconds * ge::kClocksPerSecond); });
    ge::AudioEngine::getInstance()->setObserver([this](const ge::AudioEvent& e) {
      sounds.push_back({elapsed, e});
      if (e.action == ge::AudioEvent::Action::Play) played.push_back(e);
    });
    ge::UserDefault::getInstance()->setWriteObserver([this](const std::string& key, const ge::Value& value) {
      writtenKeys.push_back(key);
      writes.emplace_back(key, value.getType() == ge::Value::Type::BOOLEAN ? (value.asBool() ? "true" : "false")
                                                                           : value.asString());
    });
  }

  void TearDown() override {
    ge::setProcessorClock(previousClock);
    RangeTest::TearDown();
  }

  // --- screens ----------------------------------------------------------------------
  static DataGunInfo* catalogueGun(const std::string& type, const std::string& index) {
    for (DataGunType* category : ConfigData::getInstance()->getAllTypes()) {
      if (category->getType() != type) continue;
      for (DataGunInfo* gun : category->getGuns()) {
        if (gun->getIndex() == index) return gun;
      }
    }
    ADD_FAILURE() << "no gun " << type << ":" << index << " in the catalogue";
    return nullptr;
  }

  // A category in memory with every field of its guns; kept for the test.
  DataGunType* makeFullCategory(const std::string& type, const std::vector<FullGunSpec>& guns) {
    ge::ValueVector list;
    for (const FullGunSpec& gun : guns) {
      list.emplace_back(ge::ValueMap{{"index", ge::Value(gun.index)},
                                     {"shootMode", ge::Value(gun.shootMode)},
                                     {"shootSpeed", ge::Value(gun.shootSpeed)},
                                     {"bulletNum", ge::Value(gun.bulletNum)},
                                     {"unlockBulletNum", ge::Value(gun.unlockBulletNum)},
                                     {"throwSpeed", ge::Value(1.0f)}});
    }
    DataGunType* category =
        DataGunType::createWithValueMap(ge::ValueMap{{"type", ge::Value(type)}, {"guns", ge::Value(list)}});
    categories.emplace_back(category);
    return category;
  }

  // A gun layout of the test's own, copied from a generated one.
  void writeGunLayout(const std::string& type, const std::string& index, const std::string& copiedFrom) {
    const std::string text = ge::restest::readFile(assetRoot() + copiedFrom);
    ASSERT_FALSE(text.empty()) << copiedFrom;
    folder.write("ccb/Gun/" + type + "/gun_" + type + "_" + index + ".ccbi", text);
  }

  // Builds the gun's range and pushes it over a stand-in browser scene, as
  // the browser does; one frame later it is the running screen.
  Gun* openGun(DataGunInfo* gun) {
    ge::Director* director = ge::Director::getInstance();
    if (director->getRunningScene() == nullptr) {
      director->runWithScene(ge::Scene::create());
      driver->step(1, 0);
    }
    ge::Scene* scene = Gun::createScene(gun);
    if (scene == nullptr) {
      ADD_FAILURE() << "no range for " << gun->getGunType()->getType() << ":" << gun->getIndex();
      return nullptr;
    }
    director->pushScene(scene);
    driver->step(1, 0);
    return runningGun();
  }
  Gun* openGun(const std::string& type, const std::string& index) { return openGun(catalogueGun(type, index)); }

  // The gun screen of the running scene, if it is one.
  static Gun* runningGun() {
    ge::Scene* scene = ge::Director::getInstance()->getRunningScene();
    if (scene == nullptr) return nullptr;
    for (ge::Node* child : scene->getChildren()) {
      if (auto* gun = dynamic_cast<Gun*>(child)) return gun;
    }
    return nullptr;
  }

  // --- time ---------------------------------------------------------------------------
  // Steps frames of at most 1/60 s; processor time moves on with them.
  void run(double seconds) {
    while (seconds > 1e-9) {
      const double dt = std::min<double>(ge::testing::HeadlessDriver::kFrame, seconds);
      clockSeconds += dt;
      elapsed += dt;
      driver->step(1, static_cast<float>(dt));
      seconds -= dt;
    }
  }
  // Steps frame by frame until `done` holds or `limit` seconds have passed;
  // returns the time it took (or a negative number when it never held).
  double runUntil(const std::function<bool()>& done, double limit) {
    const double start = elapsed;
    while (elapsed - start < limit) {
      run(ge::testing::HeadlessDriver::kFrame);
      if (done()) return elapsed - start;
    }
    return -1;
  }

  // --- touches in design points -------------------------------------------------------
  void press(ge::Vec2 design, int id = 0) { driver->touchDown(windowPixels(design), id); }
  void lift(ge::Vec2 design, int id = 0) { driver->touchUp(windowPixels(design), id); }
  void tapAt(ge::Vec2 design) {
    press(design);
    lift(design);
  }
  // The first node under `root` (itself included) bound as layout member `name`.
  static ge::Node* findMember(ge::Node* root, const std::string& name) {
    if (root->getMemberName() == name) return root;
    for (ge::Node* child : root->getChildren()) {
      if (ge::Node* found = findMember(child, name)) return found;
    }
    return nullptr;
  }
  template <class T>
  static T* member(ge::Node* root, const std::string& name) {
    auto* typed = dynamic_cast<T*>(findMember(root, name));
    EXPECT_NE(typed, nullptr) << "no member " << name;
    return typed;
  }

  // The centre of a node, in design points.
  static ge::Vec2 centreOf(const ge::Node* node) {
    const ge::Size size = node->getContentSize();
    return node->convertToWorldSpace(ge::Vec2(size.width / 2, size.height / 2));
  }
  void tapNode(const ge::Node* node) { tapAt(centreOf(node)); }

  // --- what went out ------------------------------------------------------------------
  // The arguments of every helper call of `method` made so far, joined by spaces.
  std::vector<std::string> helperCalls(const std::string& method) {
    for (ge::testjvm::HelperCall& call : ge::testjvm::takeHelperCalls()) recorded.push_back(std::move(call));
    std::vector<std::string> out;
    for (const ge::testjvm::HelperCall& call : recorded) {
      if (call.empty() || call[0] != method) continue;
      std::string args;
      for (size_t i = 1; i < call.size(); ++i) args += (i > 1 ? " " : "") + call[i].value_or("<null>");
      out.push_back(args);
    }
    return out;
  }
  std::vector<std::string> adPositions() { return helperCalls("showIntersitialAtPos"); }
  std::vector<std::string> events() { return helperCalls("umengCount"); }
  // Forgets every call, sound and write seen so far.
  void forgetOutput() {
    helperCalls("");
    recorded.clear();
    sounds.clear();
    played.clear();
    writes.clear();
    writtenKeys.clear();
  }
  // The times at which `file` started playing.
  std::vector<double> playTimes(const std::string& file) const {
    std::vector<double> out;
    for (const TimedSound& s : sounds) {
      if (s.event.action == ge::AudioEvent::Action::Play && s.event.file == file) out.push_back(s.time);
    }
    return out;
  }

  static void setSetting(const char* key, bool on) { ge::UserDefault::getInstance()->setBoolForKey(key, on); }
  static int storedInt(const char* key) { return ge::UserDefault::getInstance()->getIntegerForKey(key, -1); }

  // Rounds fired from a magazine since it was last full.
  static int roundsFired(const Gun* gun) {
    return gun->getLoadBullet()->getBulletsNum() - gun->getLoadBullet()->getIRemineBullets();
  }

  std::function<long()> previousClock;
  double clockSeconds = 1.0;  // processor time at the start, in seconds
  double elapsed = 0;         // seconds stepped since the start
  std::vector<TimedSound> sounds;
  std::vector<std::pair<std::string, std::string>> writes;  // key, value as text
  std::vector<ge::testjvm::HelperCall> recorded;
};

}  // namespace rangetest
