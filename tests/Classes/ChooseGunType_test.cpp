// The category menu read from its real layout: eight category buttons that
// open their browsers in a fixed order of effects, the new-player hint, and
// the back key handed to the Java side only while the menu is on top.

#include "ChooseGunType.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConfigData.h"
#include "DataGunType.h"
#include "QXPageController.h"
#include "SelectGun.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "jni/support/KitraRecorder.h"
#include "jni/support/LogCapture.h"
#include "jni/support/TestJvm.h"
#include "layout/LayoutCache.h"
#include "resources/FileUtils.h"
#include "resources/Plist.h"
#include "resources/ResourcesTestSupport.h"
#include "resources/SpriteFrameCache.h"
#include "resources/TextureCache.h"
#include "resources/UserDefault.h"
#include "testing/HeadlessDriver.h"

namespace {

using ge::EventKeyboard;
using ge::testjvm::HelperCall;

// Without GE_TEST_BINARY_DIR the path is "./assets/". The trailing slash matters, since callers
// append a relative name directly.
std::string assetRoot() {
  const char* dir = std::getenv("GE_TEST_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/assets/";
}

// Every read the file reader is asked for, by the name asked.
class ReadRecorder : public ge::FileReadHook {
 public:
  // Answering false leaves the data unfilled, so the hook only takes note of the name and the real
  // asset is still read. Names pile up until a test clears them.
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
  // The singletons are reset first and configured afterwards, because the search path, writable
  // path and read hook belong to the new FileUtils instance. Version 10 is one for which a new
  // player sees the hint. The last take throws away the Java calls recorded so far, so a test
  // starts with an empty record.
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
  // The pool is emptied while the driver still exists and again once it is gone, since taking the
  // driver down may leave more objects in it. FileUtils has to be reset here and not later: it was
  // given a plain pointer to reads, which dies with the fixture.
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
    // One frame with no time passing lets the director make the new scene the running one, which
    // is where topMenu looks.
    driver->step(1, 0);
    return topMenu();
  }
  // The first child of the running scene if it is a T, otherwise null. Tests use it both to fetch
  // a layer and to ask which screen is on top: asked for a SelectGun while the menu shows, it
  // gives null.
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
    // World y runs up from the bottom and window y down from the top of the 720 high window, so a
    // centre at world y 200 is tapped at 520.
    driver->tap(ge::Vec2(world.x, 720 - world.y));
    driver->step(1, 0);
  }

  // Calls of the named Java methods since the last take, in order.
  static std::vector<HelperCall> takeCalls(std::initializer_list<const char*> methods) {
    std::vector<HelperCall> out;
    // The record is emptied whatever is asked for, and calls of other methods are dropped. Methods
    // whose relative order matters must therefore be named in one call, and takeCalls({}) simply
    // clears the record.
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

// Each button must show the very frame object that the cache holds under its numbered name:
// position 0 goes with "btn_type_01.png", position 7 with "btn_type_08.png". SetUp empties the
// cache, so these frames come from a sheet loaded while the menu is built.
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

// Each round opens a browser and goes back. The final check that the same menu object is on top
// again is what keeps the menu pointer usable for the next position. A stack depth of 2 is the
// menu with one browser over it.
TEST_F(ChooseGunTypeTest, EachButtonOpensTheBrowserOfItsCategoryPosition) {
  ChooseGunType* menu = showMenu();
  ASSERT_NE(menu, nullptr);
  ConfigData* catalogue = ConfigData::getInstance();
  for (int position = 0; position < ChooseGunType::kTypeCount; ++position) {
    SCOPED_TRACE(position);
    // Clears what earlier rounds recorded, so that exactly one event, carrying this position, must
    // be found after the tap.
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

// Positions count from 0 but the type text counts from 1, so the eighth button is position 7 and
// its category has type "08".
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
  // Runs when a setting is written, which gives a view of the state at that moment. Taking the
  // Java calls here splits the record in two: those before the write land in javaBeforeWrite,
  // those after it are left for the take below. browserBuiltFirst also proves that the observer
  // ran, which an empty javaBeforeWrite alone would not.
  ge::UserDefault::getInstance()->setWriteObserver([&](const std::string& key, const ge::Value& value) {
    if (key != "isNewPlayer") return;
    EXPECT_FALSE(value.asBool());
    browserBuiltFirst = reads.saw("ccb/UI/SelectGun.ccbi");
    javaBeforeWrite = takeCalls({"showIntersitialAtPos", "umengCount"});
  });
  takeCalls({});
  // Forgets the reads made while the menu was built, so a SelectGun.ccbi seen by the observer
  // belongs to this choice.
  reads.names.clear();

  // Called directly and not through tapOn, which would run a frame: the whole sequence must be
  // complete when the call returns.
  menu->onTypeMenu(3);
  EXPECT_TRUE(browserBuiltFirst);
  EXPECT_TRUE(javaBeforeWrite.empty());
  EXPECT_EQ(takeCalls({"showIntersitialAtPos", "umengCount"}),
            (std::vector<HelperCall>{ge::testjvm::call({"showIntersitialAtPos", "1"}),
                                     ge::testjvm::call({"umengCount", "typeSelected", "gunType", "3"})}));
  EXPECT_FALSE(ge::UserDefault::getInstance()->getBoolForKey("isNewPlayer", true));
  driver->step(1, 0);
  EXPECT_NE(topLayer<SelectGun>(), nullptr);
  // The observer refers to local variables of this test, so it is removed before they go out of
  // scope.
  ge::UserDefault::getInstance()->setWriteObserver(nullptr);
}

// One start of the menu: the version the Java helper answers, whether a choice is already stored,
// and whether the hint must then be visible.
struct NewPlayerCase {
  const char* name;
  int appVersion;
  bool chosenBefore;
  bool hintShown;
};

// Versions 7 and 8 pin the boundary from both sides. The last case shows that a stored choice
// hides the hint even in a version that would show it.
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
    // The reset alone would leave earlier values on disk to be read again, so the file goes as
    // well. The key then stays unset unless the case sets it.
    std::filesystem::remove(folder.file("UserDefault.sqlite"));
    if (c.chosenBefore) ge::UserDefault::getInstance()->setBoolForKey("isNewPlayer", false);
    ChooseGunType* menu = showMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getNewPlayerLayer()->isVisible(), c.hintShown);
  }
}

// The choice is stored at once, but the hint is judged again when the menu comes back, so it stays
// visible underneath the browser. The final part resets the store in memory and keeps its file,
// unlike the cases of the test above, which delete it.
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

// No choice is made here, so the player still counts as new. Covering the menu with an empty scene
// and popping that makes the menu apply its rule again. The hint hidden by hand must stay hidden,
// so the rule may not simply copy the new-player state into the visibility.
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
  // One menu serves all the cases, since asking Java to leave does not close it. Clearing the
  // calls in each round keeps the onExit of the first case out of the later counts.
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

  // The browser uses up this press by popping itself, and the frame after it brings the menu back
  // on top. The second press below is the first one that the menu hears.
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
  // Replacing, unlike pushing, does not keep the old scene on the stack. Two frames are run so
  // that the switch and the release of the old objects are both done before the log is read.
  ge::Director::getInstance()->replaceScene(ge::Scene::create());
  driver->step(2, 0);
  const std::vector<std::string> lines = log.take();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "~ChooseGunType"), lines.end());
}

// --- a damaged or incomplete catalogue -----------------------------------------------

// The generated assets with another data/config.plist (or none): every other
// top-level entry is a link to the real one.
class ChooseGunTypeCatalogueTest : public ChooseGunTypeTest {
 protected:
  using Catalogue = std::function<void(const std::string& path)>;

  // Call this before readCatalogue or showMenu: ConfigData is reset so that its next getInstance
  // reads the new file, found through the search path set last. A null write leaves the data
  // directory empty, which gives the case of a missing file.
  void useCatalogue(const Catalogue& write) {
    namespace fs = std::filesystem;
    assets = std::make_unique<ge::restest::TempDir>();
    const fs::path root = fs::path(assets->path());
    for (const auto& entry : fs::directory_iterator(assetRoot())) {
      if (entry.path().filename() != "data") fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    }
    fs::create_directories(root / "data");
    if (write) write((root / "data" / "config.plist").string());
    ConfigData::resetForTests();
    ge::FileUtils::getInstance()->setSearchPaths({assets->path()});
  }

  // Reads from assetRoot() and not through the search paths, so each edit starts from the
  // unchanged catalogue even after useCatalogue has replaced the one in use.
  static ge::ValueVector realCatalogue() {
    const std::string text = ge::restest::readFile(assetRoot() + "data/config.plist");
    return ge::plist::parseValueVector(text.data(), text.size());
  }
  // The returned writer owns a copy of the content, and binary mode keeps garbage and cut-off text
  // byte for byte.
  static Catalogue bytes(const std::string& content) {
    return [content](const std::string& path) { std::ofstream(path, std::ios::binary) << content; };
  }
  // The edit is applied here, once; the returned writer only puts down the finished plist text.
  static Catalogue edited(const std::function<void(ge::ValueVector&)>& edit) {
    ge::ValueVector categories = realCatalogue();
    edit(categories);
    return bytes(ge::plist::writeValueVector(categories));
  }

  // The lines the first read of the catalogue writes about its file.
  std::vector<std::string> readCatalogue() {
    log.take();
    // The file is read when the instance is first made, so there is something to report only right
    // after useCatalogue has reset it.
    ConfigData::getInstance();
    std::vector<std::string> about;
    for (const std::string& line : log.take()) {
      if (line.find("config.plist") != std::string::npos) about.push_back(line);
    }
    return about;
  }

  // Destroyed after TearDown, so FileUtils has been reset by the time the directory it searched
  // goes away.
  std::unique_ptr<ge::restest::TempDir> assets;
};

// A xorshift generator with a fixed start gives the same bytes on each run, so a failure can be
// repeated. The start must not be zero, as zero would only produce more zeros. Each step adds the
// low 8 bits of the state.
std::string garbageBytes(size_t n) {
  std::string s;
  uint32_t x = 2463534242u;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s += static_cast<char>(x & 0xFF);
  }
  return s;
}

struct DamagedCatalogue {
  const char* what;
  std::function<void(const std::string&)> write;  // null: no file at all
  const char* reported;                           // the one line, or its start
};

// Whatever is wrong with the file, it is said once and no button crashes:
// every one of them finds no category and does nothing else.
TEST_F(ChooseGunTypeCatalogueTest, AnUnreadableCatalogueIsReportedOnceAndNoButtonOpensAnything) {
  const std::string real = ge::restest::readFile(assetRoot() + "data/config.plist");
  const DamagedCatalogue cases[] = {
      {"missing", nullptr, "FILES: cannot find \"data/config.plist\""},
      {"empty", bytes(""), "PLIST: cannot read data/config.plist: empty"},
      {"cut short", bytes(real.substr(0, real.size() / 2)), "PLIST: cannot read data/config.plist: not XML"},
      {"garbage", bytes(garbageBytes(4096)), "PLIST: cannot read data/config.plist: not XML"},
      {"a dictionary at the top", bytes("<plist><dict><key>type</key><string>01</string></dict></plist>"),
       "PLIST: cannot read data/config.plist: top element is not <array>"},
  };
  for (const DamagedCatalogue& c : cases) {
    SCOPED_TRACE(c.what);
    useCatalogue(c.write);
    const std::vector<std::string> about = readCatalogue();
    ASSERT_EQ(about.size(), 1u) << (about.empty() ? "nothing said" : about[0] + " ... " + about.back());
    // rfind with position 0 matches only at the start, so this is a prefix test and any detail
    // after "not XML" is free to vary.
    EXPECT_EQ(about[0].rfind(c.reported, 0), 0u) << about[0];
    EXPECT_TRUE(ConfigData::getInstance()->getAllTypes().empty());

    ChooseGunType* menu = showMenu();
    ASSERT_NE(menu, nullptr);
    for (int position = 0; position < ChooseGunType::kTypeCount; ++position) {
      SCOPED_TRACE(position);
      takeCalls({});
      log.take();
      tapOn(menu->getTypeButton(position));
      EXPECT_EQ(ge::Director::getInstance()->getSceneStackDepth(), 1u);
      EXPECT_EQ(topMenu(), menu);
      EXPECT_EQ(takeCalls({"showIntersitialAtPos", "umengCount"}), std::vector<HelperCall>{});
      // The whole log is compared, so a second line of any kind fails the case; hence the take
      // just before the tap. The 0 is the number of categories, as none could be read.
      EXPECT_EQ(log.take(), std::vector<std::string>{"CATALOGUE: no category at position " + std::to_string(position) +
                                                     " (data/config.plist holds 0); the button does nothing"});
    }
    // The default of true comes back as long as the key was never written. The store is not reset
    // between the cases, so a choice stored by any earlier tap would show here too.
    EXPECT_TRUE(ge::UserDefault::getInstance()->getBoolForKey("isNewPlayer", true)) << "no choice was made";
  }
}

// Dropping the last of the eight categories leaves positions 0 to 6. A shorter list still loads
// without a log line about the file; the gap shows when position 7 is tapped, with 7 as the size
// in the message.
TEST_F(ChooseGunTypeCatalogueTest, ACategoryTheCatalogueDoesNotHoldDoesNothingWhileTheOthersOpen) {
  useCatalogue(edited([](ge::ValueVector& categories) { categories.pop_back(); }));
  EXPECT_EQ(readCatalogue(), std::vector<std::string>{});
  ChooseGunType* menu = showMenu();
  for (int position = 0; position < 7; ++position) {
    SCOPED_TRACE(position);
    tapOn(menu->getTypeButton(position));
    ASSERT_NE(topLayer<SelectGun>(), nullptr);
    driver->pressKey(EventKeyboard::KeyCode::KEY_BACK);
    driver->step(1, 0);
  }
  // Drops what the seven opened browsers logged and sent, as the checks below expect nothing
  // beyond the one line from this tap.
  log.take();
  takeCalls({});
  tapOn(menu->getTypeButton(7));
  EXPECT_EQ(topMenu(), menu);
  EXPECT_EQ(takeCalls({"showIntersitialAtPos", "umengCount"}), std::vector<HelperCall>{});
  EXPECT_EQ(log.take(), std::vector<std::string>{
                            "CATALOGUE: no category at position 7 (data/config.plist holds 7); the button does nothing"});
}

// A category with no guns - an empty list, no list at all, or not even a
// dictionary - still opens its browser, with no cells and no page dots.
TEST_F(ChooseGunTypeCatalogueTest, ACategoryWithoutGunsOpensABrowserWithNoCells) {
  struct Case {
    const char* what;
    std::function<void(ge::ValueVector&)> edit;
  };
  // Each edit changes index 2, the third category, and keeps the list as long as before. Position
  // 2 therefore still exists, and what is tested is a category without guns, not a missing one.
  const Case cases[] = {
      {"an empty gun list", [](ge::ValueVector& c) { c[2].asValueMap()["guns"] = ge::Value(ge::ValueVector{}); }},
      {"no gun list", [](ge::ValueVector& c) { c[2].asValueMap().erase("guns"); }},
      {"a string for a category", [](ge::ValueVector& c) { c[2] = ge::Value("not a category"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useCatalogue(edited(c.edit));
    // Called for its effect alone: it loads the edited catalogue before the menu is built and
    // drops the log lines so far.
    readCatalogue();
    ChooseGunType* menu = showMenu();
    takeCalls({});
    tapOn(menu->getTypeButton(2));
    ASSERT_EQ(ge::Director::getInstance()->getSceneStackDepth(), 2u);
    SelectGun* browser = topLayer<SelectGun>();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->getGunType(), ConfigData::getInstance()->getTypeInfoForType(2));
    EXPECT_EQ(browser->numberOfCellsInTableView(browser->getTableView()), 0);
    EXPECT_EQ(browser->getTableView()->cellAtIndex(0), nullptr);
    EXPECT_TRUE(browser->getPageController()->getDots().empty());
    EXPECT_EQ(takeCalls({"umengCount"}),
              std::vector<HelperCall>{ge::testjvm::call({"umengCount", "typeSelected", "gunType", "2"})});
    // Its page buttons and back key work as ever.
    browser->onNextPageBtn(nullptr, ge::Control::EventType::TOUCH_UP_INSIDE);
    browser->onPrePageBtn(nullptr, ge::Control::EventType::TOUCH_UP_INSIDE);
    // Thirty frames of 1/60 s, half a second in all, give a page movement started by the two calls
    // time to run before the back key is tried.
    driver->step(30, 1.0f / 60);
    driver->pressKey(EventKeyboard::KeyCode::KEY_BACK);
    driver->step(1, 0);
    EXPECT_EQ(topMenu(), menu);
  }
}

}  // namespace
