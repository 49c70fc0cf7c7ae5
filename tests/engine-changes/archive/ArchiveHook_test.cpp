// The five hooked reads of the engine's file reader with and without a
// package index.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine-changes/archive/ArchiveReadHook.h"
#include "engine-changes/archive/ClearSoundReader.h"
#include "platform/ArchiveFixture.h"

namespace {

using namespace archive_test;

// Reads files through the engine's FileUtils with the archive hook installed and checks whether
// the bytes come from a loose file, from the package or from nowhere. Each test builds its package
// and loose files first and then reads; cachedLength shows whether the archive was consulted.
// Byte, data and string reads ask the package by base name, property lists by the full name. The
// last tests cover readClearStoredSound, which decides whether a sound is taken from the archive
// directly or left to the file reader.
std::string plist(const std::string& value) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>from</key><string>)" + value +
         "</string></dict></plist>";
}

// The array form, needed because a value vector is read from a list at the top level and not from
// a dictionary.
std::string arrayPlist(const std::string& value) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><array><string>)" + value +
         "</string></array></plist>";
}

class ArchiveHook : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    ge::installArchiveReadHook();
  }
  ge::FileUtils& files() { return *ge::FileUtils::getInstance(); }
  std::string bytesRead(const std::string& name) {
    // Starts at -1 so that the check for 0 after a failed read proves the reader wrote the size
    // itself.
    ssize_t size = -1;
    unsigned char* bytes = files().getFileData(name, "rb", &size);
    std::string text = bytes ? std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)) : "";
    if (!bytes) {
      EXPECT_EQ(size, 0);
    }
    // The buffer belongs to the caller and comes from malloc, so it is released with free, after
    // its bytes have been copied.
    std::free(bytes);
    return text;
  }
  std::string dataRead(const std::string& name) {
    const ge::Data data = files().getDataFromFile(name);
    return std::string(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
  }
};

TEST_F(ArchiveHook, ByteAndDataReadsServeAMissingFileByItsBaseName) {
  writePackage({{"SelectGun.ccbi", "layout from archive"}});
  EXPECT_EQ(bytesRead("ccb/UI/SelectGun.ccbi"), "layout from archive");
  EXPECT_EQ(dataRead("ccb/UI/SelectGun.ccbi"), "layout from archive");
  EXPECT_EQ(files().getStringFromFile("ccb/UI/SelectGun.ccbi"), "layout from archive");
  // The length of "layout from archive" is 19, and it is cached under the base name, not under the
  // path that was asked for.
  EXPECT_EQ(BigFile::cachedLength("SelectGun.ccbi"), 19u);
}

TEST_F(ArchiveHook, LooseFileWinsAndTheArchiveIsNotTouched) {
  writePackage({{"SelectGun.ccbi", "layout from archive"}});
  writeFile(packDir / "ccb" / "UI" / "SelectGun.ccbi", bytesOf("loose layout"));
  EXPECT_EQ(dataRead("ccb/UI/SelectGun.ccbi"), "loose layout");
  EXPECT_EQ(files().getStringFromFile("ccb/UI/SelectGun.ccbi"), "loose layout");
  // A length of 0 means that no lookup was cached, so the loose file was found before the archive
  // was asked.
  EXPECT_EQ(BigFile::cachedLength("SelectGun.ccbi"), 0u);
}

TEST_F(ArchiveHook, NameTheArchivesLackReadsEmptyWithoutFallingBack) {
  writePackage({{"a.png", "a"}});
  // This file does exist, but in a folder that is not searched, so an empty result shows that the
  // read does not go looking beyond the search paths.
  writeFile(root / "elsewhere.png", bytesOf("outside the search paths"));
  for (const std::string name : {"img/missing.png", "elsewhere.png"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(bytesRead(name), "");
    EXPECT_TRUE(files().getDataFromFile(name).isNull());
    EXPECT_EQ(files().getStringFromFile(name), "");
    EXPECT_TRUE(files().getValueMapFromFile(name).empty());
  }
}

TEST_F(ArchiveHook, PropertyListReadsLookUpTheFullName) {
  // Two entries share a base name but hold different values, so the value that comes back tells
  // which name was looked up.
  writePackage({{"data/config.plist", plist("full name")}, {"config.plist", plist("base name")},
                {"data/list.plist", arrayPlist("vector")}});
  const ge::ValueMap map = files().getValueMapFromFile("data/config.plist");
  ASSERT_EQ(map.count("from"), 1u);
  EXPECT_EQ(map.at("from").asString(), "full name");
  const ge::ValueVector vector = files().getValueVectorFromFile("data/list.plist");
  ASSERT_EQ(vector.size(), 1u);
  EXPECT_EQ(vector[0].asString(), "vector");
  // The same path read as plain data gives the other entry, as data reads drop the folder.
  EXPECT_NE(dataRead("data/config.plist").find("base name"), std::string::npos);
}

TEST_F(ArchiveHook, LooseAndAbsolutePathsAreTheEnginesOwnReads) {
  writePackage({{"config.plist", plist("archive")}});
  writeFile(packDir / "data" / "config.plist", bytesOf(plist("loose")));
  // The package holds a config.plist too, but the loose file under the search path comes first.
  EXPECT_EQ(files().getValueMapFromFile("data/config.plist").at("from").asString(), "loose");
  const std::string absolute = (root / "abs.txt").string();
  writeFile(absolute, bytesOf("absolute"));
  EXPECT_EQ(dataRead(absolute), "absolute");
  const std::string absolutePlist = (root / "abs.plist").string();
  writeFile(absolutePlist, bytesOf(plist("absolute plist")));
  EXPECT_EQ(files().getValueMapFromFile(absolutePlist).at("from").asString(), "absolute plist");
}

TEST_F(ArchiveHook, WithoutPackageIndexEveryReadIsTheEnginesOwn) {
  writeFile(packDir / "img" / "a.png", bytesOf("loose png"));
  EXPECT_EQ(dataRead("img/a.png"), "loose png");
  EXPECT_EQ(bytesRead("img/missing.png"), "");
  // The picture was read from disk, so nothing was cached for it.
  EXPECT_EQ(BigFile::cachedLength("a.png"), 0u);
}

}  // namespace

// MP3 sounds are stored in clear: the file reader's hook would decipher them
// into noise, so the audio engine's reader takes them by archive and range.
TEST_F(ArchiveHook, Mp3SoundsAreReadAsStoredNotDeciphered) {
  writePackage({{"bullet_empty.mp3", "ID3 stored in clear"}, {"shot.ogg", "OggS enciphered"}});
  ge::Data sound;
  // True means the sound has been dealt with here; false means the caller should go on to the file
  // reader.
  ASSERT_TRUE(ge::readClearStoredSound("bullet_empty.mp3", sound));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sound.getBytes()), sound.getSize()), "ID3 stored in clear");
  // The stored bytes are already clear, so running the cipher over them turns them into something
  // else.
  EXPECT_NE(dataRead("bullet_empty.mp3"), "ID3 stored in clear") << "the hook deciphers every entry";

  ge::Data other;
  EXPECT_FALSE(ge::readClearStoredSound("shot.ogg", other)) << "enciphered sounds go through the file reader";
  EXPECT_EQ(dataRead("shot.ogg"), "OggS enciphered");

  ge::Data missing;
  // The name is in no archive, yet the answer is true with null data, so a caller must check the
  // data as well as the result.
  EXPECT_TRUE(ge::readClearStoredSound("hitted_1.mp3", missing)) << "the archives' answer is final";
  EXPECT_TRUE(missing.isNull());
}

TEST_F(ArchiveHook, LooseMp3AndNoIndexAreLeftToTheFileReader) {
  ge::Data sound;
  // This has to run before writePackage, while there is still no index to look in.
  EXPECT_FALSE(ge::readClearStoredSound("bullet_empty.mp3", sound)) << "no package index";
  writePackage({{"bullet_empty.mp3", "packed"}});
  writeFile(packDir / "bullet_empty.mp3", bytesOf("loose"));
  // Now the index lists the sound, so the refusal comes from the loose file alone.
  EXPECT_FALSE(ge::readClearStoredSound("bullet_empty.mp3", sound));
}
