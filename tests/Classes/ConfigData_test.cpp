// The gun catalogue read from fixture property lists in a scratch folder.
// Thresholds depend on the app version, which the recording Java helper answers.

#include "ConfigData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "DataGunInfo.h"
#include "DataGunType.h"
#include "DataManager.h"
#include "core/AutoreleasePool.h"
#include "jni/support/KitraRecorder.h"
#include "jni/support/LogCapture.h"
#include "jni/support/TestJvm.h"
#include "resources/FileUtils.h"
#include "resources/ResourcesTestSupport.h"
#include "resources/UserDefault.h"

namespace {

// One row of the fixture. The rows in fixtureCatalogue() are brace-initialised by position, so a
// change to the field order silently swaps values such as shootSpeed and bulletNum.
struct Gun {
  const char* index;
  const char* name;
  int shootMode, shootSpeed, bulletNum, unlockBulletNum;
  double throwSpeed;
};

// Wraps a body in the property list header and root element. The body goes in unescaped, so it has
// to be valid XML already, and a name holding & or < would break the fixture.
std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n" + body + "</plist>\n";
}

std::string gunDict(const Gun& g) {
  // std::to_string writes a double with six decimals, so a throwSpeed of 1.5 goes out as 1.500000.
  // The first literal is turned into a std::string so that the + signs join texts instead of
  // adding pointers.
  return "<dict><key>index</key><string>" + std::string(g.index) + "</string><key>name</key><string>" + g.name +
         "</string><key>shootMode</key><integer>" + std::to_string(g.shootMode) +
         "</integer><key>shootSpeed</key><integer>" + std::to_string(g.shootSpeed) +
         "</integer><key>bulletNum</key><integer>" + std::to_string(g.bulletNum) +
         "</integer><key>unlockBulletNum</key><integer>" + std::to_string(g.unlockBulletNum) +
         "</integer><key>throwSpeed</key><real>" + std::to_string(g.throwSpeed) + "</real></dict>\n";
}

// Builds one category element with its guns in the order given, which is the order the catalogue
// tests count positions in. An empty list gives an empty guns array, which is not the same as
// leaving out the guns key.
std::string category(const char* type, const char* name, std::initializer_list<Gun> guns) {
  std::string out = "<dict><key>type</key><string>" + std::string(type) + "</string><key>name</key><string>" +
                    name + "</string><key>guns</key><array>\n";
  for (const Gun& g : guns) out += gunDict(g);
  return out + "</array></dict>\n";
}

// Category "03" of five guns, the special weapons, and a category whose
// only gun has no entries at all and another without a gun list.
std::string fixtureCatalogue() {
  // Tests address these categories by position: 0 is type 03, 1 is 08, 2 is 05 and 3 is 06. The
  // guns add up to 5 + 2 + 1 + 0 = 8, a total the destructor test repeats. The rifles' bullet
  // numbers of 30, 6, 15, 16 and 0 lie above, below and exactly on the cap of fifteen, so changing
  // them weakens the magazine test.
  return plist("<array>\n" +
               category("03", "Rifles",
                        {{"01", "Alpha", 1, 600, 30, 0, 1.5},
                         {"02", "Bravo", 1, 450, 6, 200, 2.0},
                         {"03", "Charlie", 2, 300, 15, 400, 2.5},
                         {"04", "Delta", 3, 60, 16, 600, 3.0},
                         {"05", "Echo", 2, 120, 0, 800, 3.5}}) +
               category("08", "Special", {{"01", "Rocket", 2, 60, 1, 0, 1.0}, {"02", "Bomb", 2, 60, 1, 900, 1.0}}) +
               "<dict><key>type</key><string>05</string><key>guns</key><array><dict/></array></dict>\n"
               "<dict><key>type</key><string>06</string><key>name</key><string>No list</string></dict>\n"
               "</array>\n");
}

class ConfigDataTest : public ::testing::Test {
 protected:
  // Each singleton is reset before it is used, so nothing from an earlier test is left. The two
  // folders are given to FileUtils after its reset, because they belong to the new instance. The
  // catalogue is dropped but not read here: the first getInstance() in a test does that, after
  // load() has written the file.
  void SetUp() override {
    ge::testjvm::start(GE_TEST_JAVA_CLASSPATH);
    // Version 10 is above 7, so unlock thresholds count unless a test sets another version.
    ge::testjvm::setHelperAppVersion(10);
    ge::FileUtils::resetForTests();
    ge::FileUtils::getInstance()->addSearchPath(assets.path());
    ge::FileUtils::getInstance()->setWritablePath(writable.path());
    ge::UserDefault::resetForTests();
    ConfigData::resetForTests();
  }
  // Runs before the members are destroyed, so the pool and the log are still there when the
  // catalogue lets go of its objects.
  void TearDown() override {
    ConfigData::resetForTests();
    ge::UserDefault::resetForTests();
    ge::FileUtils::resetForTests();
  }

  // The file must be written before getInstance(), since that call reads it. If a catalogue
  // already exists, the new contents are not looked at, so a test that loads twice has to reset
  // ConfigData in between.
  ConfigData* load(const std::string& contents) {
    assets.write("data/config.plist", contents);
    return ConfigData::getInstance();
  }
  // Both arguments are positions and not codes: gun(0, 1) is Bravo, index "02" of type "03". The
  // type must be a position that exists, as the lookup gives null for others, while a bad gun
  // position makes at() throw.
  DataGunInfo* gun(int type, int position) {
    return ConfigData::getInstance()->getTypeInfoForType(type)->getGuns().at(static_cast<size_t>(position));
  }

  ge::testjvm::LogCapture log;  // outlives the pool, which logs the destructors
  ge::AutoreleasePool pool;     // drained after the catalogue is dropped, so leaks show
  ge::restest::TempDir assets, writable;
};

TEST_F(ConfigDataTest, ReadsCategoriesAndGunsInFileOrder) {
  ConfigData* config = load(fixtureCatalogue());
  ASSERT_EQ(config->getAllTypes().size(), 4u);
  // The rest of the test dereferences this pointer, which is why the size check above it is an
  // ASSERT.
  DataGunType* rifles = config->getTypeInfoForType(0);
  EXPECT_EQ(rifles->getType(), "03");
  EXPECT_EQ(rifles->getName(), "Rifles");
  ASSERT_EQ(rifles->getGuns().size(), 5u);
  DataGunInfo* bravo = rifles->getGuns()[1];
  EXPECT_EQ(bravo->getIndex(), "02");
  EXPECT_EQ(bravo->getName(), "Bravo");
  EXPECT_EQ(bravo->getShootMode(), 1);
  EXPECT_FLOAT_EQ(bravo->getThrowSpeed(), 2.0f);
  EXPECT_EQ(bravo->getGunType(), rifles);
  EXPECT_EQ(config->getTypeInfoForType(1)->getType(), "08");
  EXPECT_EQ(config->getTypeInfoForType(1)->getGuns()[1]->getName(), "Bomb");
  // Four categories make 3 the last valid position, so 4 is the first one past the end. Both sides
  // of the range give null.
  EXPECT_EQ(config->getTypeInfoForType(4), nullptr);
  EXPECT_EQ(config->getTypeInfoForType(-1), nullptr);
}

TEST_F(ConfigDataTest, IsReadOnceAndThenShared) {
  ConfigData* first = load(fixtureCatalogue());
  // The file now holds an empty array. A second read would therefore show up as 0 categories
  // instead of 4.
  assets.write("data/config.plist", plist("<array/>"));
  EXPECT_EQ(ConfigData::getInstance(), first);
  EXPECT_EQ(ConfigData::getInstance()->getAllTypes().size(), 4u);
}

TEST_F(ConfigDataTest, MagazineIsCappedAtFifteen) {
  load(fixtureCatalogue());
  // Pairs of gun position and expected magazine: 30 and 16 are cut to 15, while 15, 6 and 0 stay
  // as they are.
  const std::pair<int, int> cases[] = {{0, 15} /* 30 */, {1, 6}, {2, 15}, {3, 15} /* 16 */, {4, 0}};
  for (auto [position, magazine] : cases) {
    SCOPED_TRACE(position);
    EXPECT_EQ(gun(0, position)->getBulletNum(), magazine);
  }
}

TEST_F(ConfigDataTest, ShootDurationIsSixtySecondsOverShootSpeed) {
  load(fixtureCatalogue());
  EXPECT_FLOAT_EQ(gun(0, 0)->getShootDuration(), 0.1f);  // 600 a minute
  // 60 / 450 is 0.13333..., which the four-digit literal only approximates, hence the explicit
  // tolerance.
  EXPECT_NEAR(gun(0, 1)->getShootDuration(), 0.1333f, 0.0001f);  // 450 a minute
  EXPECT_FLOAT_EQ(gun(0, 3)->getShootDuration(), 1.0f);  // 60 a minute
}

TEST_F(ConfigDataTest, NextAndLastGunInACategoryOfFive) {
  load(fixtureCatalogue());
  const auto guns = ConfigData::getInstance()->getTypeInfoForType(0)->getGuns();
  for (size_t i = 0; i < guns.size(); ++i) {
    SCOPED_TRACE(guns[i]->getIndex());
    const bool last = i + 1 == guns.size();
    EXPECT_EQ(guns[i]->isLastGun(), last);
    // The condition is tested first, so guns[i + 1] is not read for the last gun, where it would
    // be past the end.
    EXPECT_EQ(guns[i]->getNextGunInfo(), last ? nullptr : guns[i + 1]);
  }
  EXPECT_EQ(guns[3]->getNextGunInfo()->getIndex(), "05");
}

TEST_F(ConfigDataTest, ThresholdsCountOnlyForNewPlayers) {
  load(fixtureCatalogue());
  // 7 and 8 are the two sides of the limit.
  const std::pair<int, bool> versions[] = {{0, false}, {7, false}, {8, true}, {10, true}};
  for (auto [version, thresholds] : versions) {
    SCOPED_TRACE(version);
    // The catalogue was loaded once, under version 10. The expected values change with each
    // version all the same, so the threshold has to be decided when the getter is called and not
    // while the file is read.
    ge::testjvm::setHelperAppVersion(version);
    EXPECT_EQ(gun(0, 1)->getUnlockBulletNum(), thresholds ? 200 : 0);
    EXPECT_EQ(gun(0, 4)->getUnlockBulletNum(), thresholds ? 800 : 0);
  }
}

TEST_F(ConfigDataTest, NextUnlockedGunIsTheFirstLockedOneInListOrder) {
  load(fixtureCatalogue());
  DataGunType* rifles = ConfigData::getInstance()->getTypeInfoForType(0);
  // Unlocks guns out of order, leaving 02 and 04 locked. Gun 01 needs no call because the first
  // gun counts as unlocked. The search must then give 02, and 04 once 02 is unlocked too.
  DataManager::unlockGun("03", "03");
  DataManager::unlockGun("03", "05");
  EXPECT_EQ(rifles->getNextUnlockedGunInfo()->getIndex(), "02");
  DataManager::unlockGun("03", "02");
  EXPECT_EQ(rifles->getNextUnlockedGunInfo()->getIndex(), "04");
  DataManager::unlockGun("03", "04");
  EXPECT_EQ(rifles->getNextUnlockedGunInfo(), nullptr);
  // The Bomb carries a threshold of 900, yet guns of type 08 count as unlocked from the start, so
  // there is nothing left to offer.
  EXPECT_EQ(ConfigData::getInstance()->getTypeInfoForType(1)->getNextUnlockedGunInfo(), nullptr);
}

TEST_F(ConfigDataTest, MissingEntriesReadAsEmptyOrZero) {
  load(fixtureCatalogue());
  DataGunType* noName = ConfigData::getInstance()->getTypeInfoForType(2);
  EXPECT_EQ(noName->getName(), "");
  // The gun at this position is an empty dict, so each getter has to fall back on its own.
  DataGunInfo* blank = gun(2, 0);
  EXPECT_EQ(blank->getIndex(), "");
  EXPECT_EQ(blank->getName(), "");
  EXPECT_EQ(blank->getShootMode(), 0);
  EXPECT_EQ(blank->getBulletNum(), 0);
  EXPECT_EQ(blank->getUnlockBulletNum(), 0);
  EXPECT_EQ(blank->getThrowSpeed(), 0.0f);
  EXPECT_TRUE(ConfigData::getInstance()->getTypeInfoForType(3)->getGuns().empty());
}

TEST_F(ConfigDataTest, AMalformedOrMissingFileGivesAnEmptyCatalogue) {
  // Each entry fails at a different stage: no XML at all, XML that stops inside the first gun, a
  // well-formed list whose root is not an array, and no bytes.
  const std::pair<const char*, std::string> files[] = {
      {"not a property list", "this is no plist \x01\x02"},
      {"truncated", fixtureCatalogue().substr(0, 400)},
      {"a dictionary at the root", plist("<dict><key>type</key><string>01</string></dict>")},
      {"empty file", ""},
  };
  for (const auto& [what, contents] : files) {
    SCOPED_TRACE(what);
    // Without this reset the second and later rounds would get the catalogue of the first one
    // back.
    ConfigData::resetForTests();
    ConfigData* config = load(contents);
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->getAllTypes().empty());
    EXPECT_EQ(config->getTypeInfoForType(0), nullptr);
  }
  ConfigData::resetForTests();
  // The loop leaves an empty file behind, so it is removed to test a missing file as a case of its
  // own.
  std::remove(assets.file("data/config.plist").c_str());
  EXPECT_TRUE(ConfigData::getInstance()->getAllTypes().empty());
}

TEST_F(ConfigDataTest, DroppingTheCatalogueLogsEveryDestructor) {
  load(fixtureCatalogue());
  // Takes out what loading has logged, so the counts below cover the drop alone.
  log.take();
  ConfigData::resetForTests();
  // Objects the pool still holds are let go only here, so the log must be read after this line.
  pool.clear();
  const auto lines = log.take();
  auto count = [&](const char* line) { return std::count(lines.begin(), lines.end(), line); };
  // 5 + 2 + 1 + 0 guns. A lower count means a leaked object.
  EXPECT_EQ(count("~DataGunInfo"), 8);
  EXPECT_EQ(count("~DataGunType"), 4);
  EXPECT_EQ(count("~ConfigData"), 1);
}

}  // namespace
