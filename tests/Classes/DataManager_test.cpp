// The player's settings over the real SQLite-backed store in a scratch folder.
// What reaches the store is seen through its write observer, and what is
// durable by reopening the store.

#include "DataManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DataGunInfo.h"
#include "DataGunType.h"
#include "core/AutoreleasePool.h"
#include "jni/support/KitraRecorder.h"
#include "jni/support/LogCapture.h"
#include "jni/support/TestJvm.h"
#include "resources/FileUtils.h"
#include "resources/ResourcesTestSupport.h"
#include "resources/UserDefault.h"

namespace {

using Write = std::pair<std::string, std::string>;  // key, value as text

// Booleans are spelled out here so that the expected writes can say "true" and "false"; other
// types use their own text, so a score of -30 reads "-30".
std::string text(const ge::Value& v) {
  return v.getType() == ge::Value::Type::BOOLEAN ? (v.asBool() ? "true" : "false") : v.asString();
}

class DataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ge::testjvm::start(GE_TEST_JAVA_CLASSPATH);
    ge::testjvm::setHelperAppVersion(10);
    ge::FileUtils::resetForTests();
    ge::FileUtils::getInstance()->setWritablePath(folder.path());
    // Comes last because the store is opened in the writable folder, which has to be set by then.
    reopen();
  }
  void TearDown() override {
    // The write observer captures this fixture, so the store that holds it must be gone before the
    // fixture is.
    ge::UserDefault::resetForTests();
    ge::FileUtils::resetForTests();
  }

  // Closes the store and opens it again from its file, watching the writes.
  void reopen() {
    // Dropping the instance is what closes the store. The observer belongs to the old instance and
    // is set again on the new one. The recorded writes are kept across a reopen, so tests that
    // compare the whole list clear it themselves.
    ge::UserDefault::resetForTests();
    ge::UserDefault::getInstance()->setWriteObserver(
        [this](const std::string& key, const ge::Value& value) { writes.emplace_back(key, text(value)); });
  }

  // A gun of a category built in memory, as the catalogue builds it.
  DataGunInfo* makeGun(const std::string& type, const std::string& index) {
    ge::ValueMap gun{{"index", ge::Value(index)}};
    // The dict has the shape of a catalogue entry with a single gun that carries only an index,
    // enough for the type and index pair that the unlock rules look at.
    ge::ValueMap dict{{"type", ge::Value(type)}, {"guns", ge::Value(ge::ValueVector{ge::Value(gun)})}};
    // The test takes no reference of its own: the category is left to the pool, and the gun stays
    // usable for as long as the pool keeps its category.
    DataGunType* category = DataGunType::createWithValueMap(dict);
    return category->getGuns().at(0);
  }

  ge::testjvm::LogCapture log;  // outlives the pool, which logs the destructors
  ge::AutoreleasePool pool;
  ge::restest::TempDir folder;
  std::vector<Write> writes;
};

TEST_F(DataManagerTest, AFreshInstallHasTheDefaults) {
  EXPECT_TRUE(DataManager::isSoundOn());
  EXPECT_TRUE(DataManager::isVibrationOn());
  EXPECT_FALSE(DataManager::isAutoReload());
  EXPECT_EQ(DataManager::getLastGameMode(), 1);
  for (const char* type : {"01", "02", "03", "04", "05", "06", "07", "08"}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(DataManager::getUnlockScoreForGunType(type), 0);
    EXPECT_TRUE(DataManager::isGunUnlocked(type, "01"));
    // Gun 02 is locked in a fresh store except in category 08, so the expected value is itself a
    // comparison.
    EXPECT_EQ(DataManager::isGunUnlocked(type, "02"), std::string(type) == "08");
  }
  EXPECT_TRUE(writes.empty()) << "reading writes nothing";
}

TEST_F(DataManagerTest, TheFirstGunAndTheSpecialWeaponsAreAlwaysUnlocked) {
  struct Case {
    const char* type;
    const char* index;
    bool unlocked;
  };
  const Case cases[] = {
      {"03", "01", true}, {"08", "05", true}, {"08", "02", true}, {"01", "01", true},
      // The rules compare texts exactly.
      {"03", "1", false}, {"8", "02", false}, {"08 ", "02", false}, {"03", "02", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "/" + c.index);
    EXPECT_EQ(DataManager::isGunUnlocked(c.type, c.index), c.unlocked);
  }
  // The overload for a gun must take the index from the gun and the type from its category, and
  // then follow the same rules as the one for two codes.
  EXPECT_TRUE(DataManager::isGunUnlocked(makeGun("08", "05")));
  EXPECT_FALSE(DataManager::isGunUnlocked(makeGun("04", "03")));
}

TEST_F(DataManagerTest, TogglingStoresFalseThenTrue) {
  // Pairs a stored key with the static functions that flip and read it, so both switches go
  // through the same steps.
  struct Toggle {
    const char* key;
    void (*negate)();
    bool (*read)();
  };
  const Toggle toggles[] = {{"isSoundOn", &DataManager::negateSoundOn, &DataManager::isSoundOn},
                            {"isVibrationOn", &DataManager::negateViration, &DataManager::isVibrationOn}};
  for (const auto& t : toggles) {
    SCOPED_TRACE(t.key);
    writes.clear();
    // Nothing is stored yet, so this flips the default of true and must write false. The second
    // flip starts from the stored false.
    t.negate();
    EXPECT_EQ(writes, (std::vector<Write>{{t.key, "false"}}));
    // Reading after a reopen shows that the value came from the file and not from memory.
    reopen();
    EXPECT_FALSE(t.read());
    writes.clear();
    t.negate();
    EXPECT_EQ(writes, (std::vector<Write>{{t.key, "true"}}));
    reopen();
    EXPECT_TRUE(t.read());
  }
}

TEST_F(DataManagerTest, AddingANegativeScoreStoresTheSumEvenBelowZero) {
  DataManager::addUnlockScoreForType("04", 20);
  DataManager::addUnlockScoreForType("04", -50);
  // 20 - 50 = -30, stored without being raised to zero. back() is the second write, as the first
  // one stored 20.
  EXPECT_EQ(writes.back(), Write("unlockScore_04", "-30"));
  reopen();
  EXPECT_EQ(DataManager::getUnlockScoreForGunType("04"), -30);
  EXPECT_EQ(DataManager::getUnlockScoreForGunType("03"), 0);
}

TEST_F(DataManagerTest, UnlockingAGunResetsItsCategoryScoreFirst) {
  DataManager::addUnlockScoreForType("05", 42);
  DataGunInfo* gun = makeGun("05", "03");
  // Drops the write of 42, so that the list below holds only what unlocking does.
  writes.clear();
  DataManager::unlockGun(gun);
  // Comparing the whole list fixes the order as well as the contents: the score goes to 0 before
  // the unlock is stored. The key texts are pinned letter by letter, because values saved under
  // one spelling are not found under another.
  EXPECT_EQ(writes, (std::vector<Write>{{"unlockScore_05", "0"}, {"isGunUnlcoked_05_03", "true"}}));
  reopen();
  EXPECT_EQ(DataManager::getUnlockScoreForGunType("05"), 0);
  EXPECT_TRUE(DataManager::isGunUnlocked("05", "03"));
  EXPECT_TRUE(gun->isUnlocked());
  EXPECT_FALSE(DataManager::isGunUnlocked("05", "04"));
}

TEST_F(DataManagerTest, UnlockByCodesAndScoreResetWriteTheirKeys) {
  // Unlocking by codes leaves the category score alone, unlike unlocking by gun: the list below
  // has no write for unlockScore_03.
  DataManager::unlockGun("03", "02");
  // Category 07 never had a score here, and the reset still writes its 0.
  DataManager::resetUnlockScoreForGunType("07");
  DataManager::setLastGameMode(2);
  EXPECT_EQ(writes, (std::vector<Write>{{"isGunUnlcoked_03_02", "true"}, {"unlockScore_07", "0"}, {"lastGameMode", "2"}}));
  reopen();
  EXPECT_TRUE(DataManager::isGunUnlocked("03", "02"));
  EXPECT_EQ(DataManager::getLastGameMode(), 2);
}

TEST_F(DataManagerTest, ANewPlayerIsOneWhoseAppVersionIsAboveSeven) {
  // The limit lies between 7 and 8. Zero and a negative version also count as not new.
  const std::pair<int, bool> versions[] = {{0, false}, {7, false}, {8, true}, {10, true}, {-1, false}};
  for (auto [version, newPlayer] : versions) {
    SCOPED_TRACE(version);
    ge::testjvm::setHelperAppVersion(version);
    EXPECT_EQ(DataManager::isNewPlayer(), newPlayer);
  }
  EXPECT_TRUE(writes.empty()) << "nothing is stored";
}

TEST_F(DataManagerTest, IsOneInstanceForTheProcess) {
  EXPECT_NE(DataManager::getInstance(), nullptr);
  EXPECT_EQ(DataManager::getInstance(), DataManager::getInstance());
}

}  // namespace
