// Finding and loading the package index, and the package name.

#include <gtest/gtest.h>

#include "platform/ArchiveFixture.h"

namespace {

using namespace archive_test;

class PackageIndex : public ArchiveTest {};

TEST_F(PackageIndex, IsFoundOnlyOnTheSearchPaths) {
  // Both decoys are validly enciphered but lie outside the only search path, packDir. Finding the
  // index after writePackageIndex also shows that the earlier miss was not remembered.
  writeFile(writable / BigFile::kPackageIndexName, encipher(BigFile::kPackageIndexName, bytesOf("{}")));
  writeFile(root / BigFile::kPackageIndexName, encipher(BigFile::kPackageIndexName, bytesOf("{}")));
  EXPECT_FALSE(BigFile::getInstance()->hasConfFile());
  EXPECT_TRUE(BigFile::getInstance()->getConfFileRoot().isNull());
  writePackageIndex("{}");
  EXPECT_TRUE(BigFile::getInstance()->hasConfFile());
}

TEST_F(PackageIndex, WithCommentsParses) {
  // The line break inside the raw string matters: it ends the first comment, and without it the
  // whole object would be commented out.
  writePackageIndex(R"(// written by hand
    { /* one entry */ "a.png": [ {"tarfile": "t.pak", "start": 0, "len": 3, "type": "b", "name": "a.png"} ] })");
  const Json::Value root = BigFile::getInstance()->getConfFileRoot();
  ASSERT_TRUE(root.isObject());
  EXPECT_EQ(root["a.png"][0]["tarfile"].asString(), "t.pak");
}

TEST_F(PackageIndex, ThatCannotBeUsedStaysNullAndIsTriedAgain) {
  struct Case {
    const char* label;
    Bytes file;
  };
  // The third file is well-formed JSON under another package's key, so deciphering it with this
  // package's key gives unusable bytes.
  const Case cases[] = {
      {"not JSON", encipher(BigFile::kPackageIndexName, bytesOf("{ nope"))},
      {"not an object", encipher(BigFile::kPackageIndexName, bytesOf("[1, 2]"))},
      {"made for another package", encipher(BigFile::kPackageIndexName, bytesOf("{}"), "com.other.app")},
      {"empty file", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The previous round ended with a good index loaded, which would hide this round's bad file.
    // The reset also drops the package name, so it is set again.
    BigFile::resetForTests();
    BigFile::setPackName(kPack);
    writeFile(packDir / BigFile::kPackageIndexName, c.file);
    LogTap log;
    EXPECT_TRUE(BigFile::getInstance()->getConfFileRoot().isNull());
    EXPECT_TRUE(log.contains("ARCHIVE: "));
    // No reset comes before this second read, so it passes only if the failed load was not cached.
    writePackageIndex(R"({"x": []})");
    EXPECT_TRUE(BigFile::getInstance()->getConfFileRoot().isMember("x"));
  }
}

TEST_F(PackageIndex, IsNotReloadedOnceLoaded) {
  writePackageIndex(R"({"first": []})");
  EXPECT_TRUE(BigFile::getInstance()->getConfFileRoot().isMember("first"));
  // Unlike a failed load, a successful one is kept, so replacing the file on disk has no effect.
  writePackageIndex(R"({"second": []})");
  EXPECT_TRUE(BigFile::getInstance()->getConfFileRoot().isMember("first"));
}

class PackageName : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    BigFile::resetForTests();  // no package name set: the reader has to find one
  }
};

TEST_F(PackageName, WithoutJavaIsTheFallbackAndStaysFixed) {
  BigFile* archive = BigFile::getInstance();
  // The first query settles the name; the fallback changed afterwards no longer counts.
  EXPECT_EQ(archive->getPackName(), BigFile::kDefaultFallbackPackageName);
  BigFile::setFallbackPackageName("com.changed.later");
  EXPECT_EQ(archive->getPackName(), BigFile::kDefaultFallbackPackageName);
}

TEST_F(PackageName, FallbackCanBeConfiguredBeforeFirstUse) {
  BigFile::setFallbackPackageName("com.studio.game");
  // The index is enciphered under the configured name, so reading it proves that the name also
  // goes into the key and is not merely reported.
  writeFile(packDir / BigFile::kPackageIndexName,
            encipher(BigFile::kPackageIndexName, bytesOf(R"({"k": []})"), "com.studio.game"));
  EXPECT_EQ(BigFile::getInstance()->getPackName(), "com.studio.game");
  EXPECT_TRUE(BigFile::getInstance()->getConfFileRoot().isMember("k"));
}

}  // namespace
