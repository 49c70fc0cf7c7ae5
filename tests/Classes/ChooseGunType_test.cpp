// The category menu read from its real layout: eight category buttons that
// open their browsers in a fixed order of effects, the new-player hint, and
// the back key handed to the Java side only while the menu is on top.

#include "ChooseGunType.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ConfigData.h"
#include "DataGunType.h"
#include "SelectGun.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "jni/support/KitraRecorder.h"
#include "jni/support/LogCapture.h"
#include "jni/support/TestJvm.h"
#include "layout/LayoutCache.h"
#include "resources/FileUtils.h"
#include "resources/ResourcesTestSupport.h"
#include "resources/SpriteFrameCache.h"
#include "resources/TextureCache.h"
#include "resources/UserDefault.h"
#include "testing/HeadlessDriver.h"

namespace {

using ge::EventKeyboard;
using ge::testjvm::HelperCall;

std::string assetRoot() {
  const char* dir = std::getenv("GE_TEST_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/assets/";
}

// Every read the file reader is asked for, by the name asked.
class ReadRecorder : public ge::FileReadHook {
 public:
  bool readBytes(const std::string& requested, const std::string&, ge::Data&) override {
    names.push_back(requested);
    return false;
  }
  bool readPlist(const std::string& requested, const std::string&, ge::Data&) override {
    names.push_back(requested);
    return false;
  }
  bool saw(const std::string& name) const {
    for (const std::string& n : names) {
      if (n == name) return true;
    }
    return false;
  }
  std::vector<std::string> names;
};

// A fresh engine over the generated assets with an empty sprite-frame cache
// (the layout must load its own sheet), a scratch settings store and the
// recording Java helper answering as an app version with locked guns.
class ChooseGunTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ge::testjvm::start(GE_TEST_JAVA_CLASSPATH);
    ge::testjvm::setHelperAppVersion(10);
    driver = std::make_unique<ge::testing::HeadlessDriver>();
    ge::FileUtils::resetForTests();
    ge::FileUtils::getInstance()->setSearchPaths({assetRoot()});
    ge::FileUtils::getInstance()->setWritablePath(folder.path());
    ge::FileUtils::getInstance()->setReadHook(&reads);
    ge::UserDefault::resetForTests();
    ge::SpriteFrameCache::resetForTests();
    ge::testjvm::takeHelperCalls();
  }
  void TearDown() override {
    ge::AutoreleasePool::current().clear();
    driver.reset();
    ge::AutoreleasePool::current().clear();
    ConfigData::resetForTests();
    ge::UserDefault::resetForTests();
    ge::SpriteFrameCache::resetForTests();
    ge::TextureCache::resetForTests();
    ge::LayoutCache::getInstance().clear();
    ge::FileUtils::resetForTests();
  }

  // Runs a new menu scene (replacing what runs) and returns the menu.
  ChooseGunType* showMenu() {
    ge::Scene* scene = ChooseGunType::createScene();
    ge::Director* director = ge::Director::getInstance();
    if (director->getRunningScene() != nullptr) {
      director->replaceScene(scene);
    } else {
      director->runWithScene(scene);
    }
    driver->step(1, 0);
    return topMenu();
  }
  template <class T>
  static T* topLayer() {
    ge::Scene* scene = ge::Director::getInstance()->getRunningScene();
    if (scene == nullptr || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(scene->getChildren().front());
  }
  static ChooseGunType* topMenu() { return topLayer<ChooseGunType>(); }

  // A tap on the middle of a node, in window pixels (the window is the design size).
  void tapOn(ge::Node* node) {
    const ge::Size size = node->getContentSize();
    const ge::Vec2 world = node->convertToWorldSpace(ge::Vec2(size.width / 2, size.height / 2));
    driver->tap(ge::Vec2(world.x, 720 - world.y));
    driver->step(1, 0);
  }

  // Calls of the named Java methods since the last take, in order.
  static std::vector<HelperCall> takeCalls(std::initializer_list<const char*> methods) {
    std::vector<HelperCall> out;
    for (HelperCall& call : ge::testjvm::takeHelperCalls()) {
      for (const char* method : methods) {
        if (!call.empty() && call[0] == method) out.push_back(call);
      }
    }
    return out;
  }

  ge::testjvm::LogCapture log;  // outlives the pool, which logs the destructors
  ge::AutoreleasePool pool;
  ge::restest::TempDir folder;
  ReadRecorder reads;
  std::unique_ptr<ge::testing::HeadlessDriver> driver;
};

TEST_F(ChooseGunTypeTest, TheLayoutBindsEightCardButtonsDrawnFromItsOwnSheetAndTheHint) {
  ChooseGunType* menu = showMenu();
  ASSERT_NE(menu, nullptr);
  for (int position = 0; position < ChooseGunType::kTypeCount; ++position) {
    SCOPED_TRACE(position);
    ge::ControlButton* button = menu->getTypeButton(position);
    ASSERT_NE(button, nullptr);
    ge::SpriteFrame* card = button->getBackgroundSpriteFrameForState(ge::Control::State::NORMAL);
    ASSERT_NE(card, nullptr);
    char frame[32];
    std::snprintf(frame, sizeof frame, "btn_type_%02d.png", position + 1);
    EXPECT_EQ(card, ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    EXPECT_NE(button->getBackgroundSpriteFrameForState(ge::Control::State::HIGH_LIGHTED), card);
  }
  EXPECT_NE(menu->getNewPlayerLayer(), nullptr);
  EXPECT_TRUE(reads.saw("img/UI/UI.plist")) << "the layout names the sheet its cards come from";
  for (const std::string& line : log.take()) EXPECT_EQ(line.find("function:"), std::string::npos) << line;
}

TEST_F(ChooseGunTypeTest, EachButtonOpensTheBrowserOfItsCategoryPosition) {
  ChooseGunType* menu = showMenu();
  ASSERT_NE(menu, nullptr);
  ConfigData* catalogue = ConfigData::getInstance();
  for (int position = 0; position < ChooseGunType::kTypeCount; ++position) {
    SCOPED_TRACE(position);
    takeCalls({});
    tapOn(menu->getTypeButton(position));
    ASSERT_EQ(ge::Director::getInstance()->getSceneStackDepth(), 2u);
    SelectGun* browser = topLayer<SelectGun>();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->getGunType(), catalogue->getTypeInfoForType(position));
    EXPECT_EQ(takeCalls({"umengCount"}),
              std::vector<HelperCall>{ge::testjvm::call({"umengCount", "typeSelected", "gunType",
                                                         std::to_string(position).c_str()})});
    driver->pressKey(EventKeyboard::KeyCode::KEY_BACK);  // the browser pops itself
    driver->step(1, 0);
    ASSERT_EQ(topMenu(), menu);
  }
}

TEST_F(ChooseGunTypeTest, ButtonEightOpensTheSpecialWeapons) {
  ChooseGunType* menu = showMenu();
  tapOn(menu->getTypeButton(7));
  SelectGun* browser = topLayer<SelectGun>();
  ASSERT_NE(browser, nullptr);
  ASSERT_NE(browser->getGunType(), nullptr);
  EXPECT_EQ(browser->getGunType()->getType(), "08");
}

// The browser is built (its layout read) before "isNewPlayer" is written, and
// the Java side hears the interstitial and then the event only after that.
TEST_F(ChooseGunTypeTest, ChoosingPushesThenStoresThenAsksForTheAdThenCounts) {
  ChooseGunType* menu = showMenu();
  bool browserBuiltFirst = false;
  std::vector<HelperCall> javaBeforeWrite;
  ge::UserDefault::getInstance()->setWriteObserver([&](const std::string& key, const ge::Value& value) {
    if (key != "isNewPlayer") return;
    EXPECT_FALSE(value.asBool());
    browserBuiltFirst = reads.saw("ccb/UI/SelectGun.ccbi");
    javaBeforeWrite = takeCalls({"showIntersitialAtPos", "umengCount"});
  });
  takeCalls({});
  reads.names.clear();

  menu->onTypeMenu(3);
  EXPECT_TRUE(browserBuiltFirst);
  EXPECT_TRUE(javaBeforeWrite.empty());
  EXPECT_EQ(takeCalls({"showIntersitialAtPos", "umengCount"}),
            (std::vector<HelperCall>{ge::testjvm::call({"showIntersitialAtPos", "1"}),
                                     ge::testjvm::call({"umengCount", "typeSelected", "gunType", "3"})}));
  EXPECT_FALSE(ge::UserDefault::getInstance()->getBoolForKey("isNewPlayer", true));
  driver->step(1, 0);
  EXPECT_NE(topLayer<SelectGun>(), nullptr);
  ge::UserDefault::getInstance()->setWriteObserver(nullptr);
}

struct NewPlayerCase {
  const char* name;
  int appVersion;
  bool chosenBefore;
  bool hintShown;
};

TEST_F(ChooseGunTypeTest, TheHintShowsOnlyToNewPlayersOfVersionsWithLockedGuns) {
  const std::vector<NewPlayerCase> cases = {
      {"fresh install, version 10", 10, false, true},
      {"fresh install, version 8", 8, false, true},
      {"fresh install, version 7", 7, false, false},
      {"fresh install, version 1", 1, false, false},
      {"chosen before, version 10", 10, true, false},
  };
  for (const NewPlayerCase& c : cases) {
    SCOPED_TRACE(c.name);
    ge::testjvm::setHelperAppVersion(c.appVersion);
    ge::UserDefault::resetForTests();
    std::filesystem::remove(folder.file("UserDefault.sqlite"));
    if (c.chosenBefore) ge::UserDefault::getInstance()->setBoolForKey("isNewPlayer", false);
    ChooseGunType* menu = showMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getNewPlayerLayer()->isVisible(), c.hintShown);
  }
}

TEST_F(ChooseGunTypeTest, AfterAChoiceTheHintIsHiddenWhenTheMenuComesBackAndOnLaterRuns) {
  ChooseGunType* menu = showMenu();
  ASSERT_TRUE(menu->getNewPlayerLayer()->isVisible());
  tapOn(menu->getTypeButton(0));
  EXPECT_TRUE(menu->getNewPlayerLayer()->isVisible()) << "unchanged while covered";

  driver->pressKey(EventKeyboard::KeyCode::KEY_BACK);
  driver->step(1, 0);
  ASSERT_EQ(topMenu(), menu);
  EXPECT_FALSE(menu->getNewPlayerLayer()->isVisible());

  ge::UserDefault::resetForTests();  // a later run reads the stored choice
  EXPECT_FALSE(showMenu()->getNewPlayerLayer()->isVisible());
}

TEST_F(ChooseGunTypeTest, TheRuleOnlyEverHidesTheHint) {
  ChooseGunType* menu = showMenu();
  menu->getNewPlayerLayer()->setVisible(false);
  ge::Director::getInstance()->pushScene(ge::Scene::create());
  driver->step(1, 0);
  ge::Director::getInstance()->popScene();
  driver->step(1, 0);
  ASSERT_EQ(topMenu(), menu);
  EXPECT_FALSE(menu->getNewPlayerLayer()->isVisible()) << "a new player's hint is not shown again by the rule";
}

TEST_F(ChooseGunTypeTest, OnlyAPressOfTheBackKeyAsksJavaToLeave) {
  showMenu();
  struct KeyCase {
    const char* name;
    std::function<void()> press;
    size_t exits;
  };
  const std::vector<KeyCase> cases = {
      {"back pressed", [&] { driver->pressKey(EventKeyboard::KeyCode::KEY_BACK); }, 1},
      {"back released only", [&] { driver->keyUp(EventKeyboard::KeyCode::KEY_BACK); }, 0},
      {"backspace (7)", [&] { driver->pressKey(EventKeyboard::KeyCode::KEY_BACKSPACE); }, 0},
      {"back tab", [&] { driver->pressKey(EventKeyboard::KeyCode::KEY_BACK_TAB); }, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    takeCalls({});
    c.press();
    driver->step(1, 0);
    EXPECT_EQ(takeCalls({"onExit"}).size(), c.exits);
    EXPECT_NE(topMenu(), nullptr) << "the menu itself stays";
  }
}

TEST_F(ChooseGunTypeTest, AMenuCoveredByTheBrowserDoesNotHearTheBackKey) {
  ChooseGunType* menu = showMenu();
  tapOn(menu->getTypeButton(2));
  ASSERT_NE(topLayer<SelectGun>(), nullptr);
  takeCalls({});

  driver->pressKey(EventKeyboard::KeyCode::KEY_BACK);
  driver->step(1, 0);
  EXPECT_TRUE(takeCalls({"onExit"}).empty());
  ASSERT_EQ(topMenu(), menu);

  driver->pressKey(EventKeyboard::KeyCode::KEY_BACK);
  EXPECT_EQ(takeCalls({"onExit"}).size(), 1u) << "on top again, it hears it";
}

TEST_F(ChooseGunTypeTest, TheMenuLogsItsDestructor) {
  showMenu();
  log.take();
  ge::Director::getInstance()->replaceScene(ge::Scene::create());
  driver->step(2, 0);
  const std::vector<std::string> lines = log.take();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "~ChooseGunType"), lines.end());
}

}  // namespace
