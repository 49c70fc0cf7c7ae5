// Reads from the archives: entries, the patch, the read cache and the two
// location queries.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>
#include <string>
#include <optional>

#include "platform/ArchiveFixture.h"

namespace {

using namespace archive_test;

// The name and archive go in unescaped, so a quote or backslash in either would break the JSON.
// Start and length are long long so that tests can write values an int can't hold, such as
// 4294967296.
std::string entry(const std::string& tarfile, long long start, long long len, const std::string& name) {
  return R"({"tarfile":")" + tarfile + R"(","start":)" + std::to_string(start) + R"(,"len":)" +
         std::to_string(len) + R"(,"type":"b","name":")" + name + R"("})";
}

class ArchiveRead : public ArchiveTest {};

TEST_F(ArchiveRead, DeciphersAnEntryFromItsArchive) {
  writePackage({{"a.png", "first file"}, {"SelectGun.ccbi", "layout bytes"}});
  EXPECT_EQ(readConf("SelectGun.ccbi"), "layout bytes");
  EXPECT_EQ(readConf("a.png"), "first file");
  // Searches the raw archive for the plain text: a package stored in the clear would still pass
  // the two reads above.
  EXPECT_EQ(textOf(*readFile(packDir / "main.pak")).find("layout bytes"), std::string::npos) << "stored enciphered";
}

// Sees the engine's reads and leaves them to it.
class ReadWatcher : public ge::FileReadHook {
 public:
  // Returning false hands the read back to the engine, so watching doesn't change what the test
  // reads.
  bool readBytes(const std::string& requested, const std::string&, ge::Data&) override {
    wholeReads.push_back(requested);
    return false;
  }
  bool readPlist(const std::string& requested, const std::string&, ge::Data&) override {
    wholeReads.push_back(requested);
    return false;
  }
  // Records a partial read as "path offset+length", for example a path ending in "big.pak 1000+9".
  bool readRange(const std::string& requested, const std::string&, uint64_t offset, size_t length,
                 std::optional<ge::FileRange>&) override {
    ranges.push_back(requested + " " + std::to_string(offset) + "+" + std::to_string(length));
    return false;
  }
  std::vector<std::string> wholeReads, ranges;
};

TEST_F(ArchiveRead, AnUncachedReadTakesOnlyTheEntrysBytesFromItsArchive) {
  {
    // Enciphering keeps the length, so the 9 characters of "the entry" fill bytes 1000 to 1008.
    // The zeros around them bring the archive to 3000 bytes, which makes a read of more than the
    // entry show up in the recorded range.
    Bytes archive = encipher("a.png", bytesOf("the entry"));
    archive.insert(archive.begin(), 1000, 0);
    archive.resize(3000, 0);
    writeFile(packDir / "big.pak", archive);
  }
  writePackageIndex(R"({"a.png": [)" + entry("big.pak", 1000, 9, "a.png") + "]}");
  // Must come before the watcher is installed: loading the index is a whole read, and it would
  // otherwise land in wholeReads and fail the check below.
  readConf("b.png");  // the index is read whole, once
  ReadWatcher watcher;
  ge::FileUtils::getInstance()->setReadHook(&watcher);
  EXPECT_EQ(readConf("a.png"), "the entry");
  EXPECT_EQ(watcher.ranges, std::vector<std::string>{(packDir / "big.pak").string() + " 1000+9"});
  EXPECT_TRUE(watcher.wholeReads.empty());
  // The hook points at a local object, so it has to be taken out before the watcher goes out of
  // scope. The checks above are EXPECTs, which carry on after a failure and so still reach this
  // line.
  ge::FileUtils::getInstance()->setReadHook(nullptr);
}

// Both entries give length 11, the size of "from second". The archive's absence is thus the one
// thing that rules out the first entry.
TEST_F(ArchiveRead, FirstEntryWhoseArchiveIsMissingGivesWayToTheNext) {
  writeFile(packDir / "present.pak", encipher("a.png", bytesOf("from second")));
  writePackageIndex(R"({"a.png": [)" + entry("missing.pak", 0, 11, "a.png") + "," +
                    entry("present.pak", 0, 11, "a.png") + "]}");
  EXPECT_EQ(readConf("a.png"), "from second");
}

TEST_F(ArchiveRead, NameNotIndexedIsEmptyAndNotCached) {
  writePackage({{"a.png", "x"}});
  // The file lies in a searched folder, yet a package index is present, so a name missing from
  // that index gives nothing. Without an index the loose file would be served, as a later test
  // shows.
  writeFile(packDir / "loose.png", bytesOf("loose"));
  EXPECT_EQ(readConf("loose.png"), std::nullopt);
  EXPECT_EQ(BigFile::cachedLength("loose.png"), 0u);
}

TEST_F(ArchiveRead, CachedReadsAreSeparateCopiesAndSkipTheArchive) {
  writePackage({{"a.png", "cached contents"}});
  long size1 = 0, size2 = 0;
  unsigned char* first = BigFile::getInstance()->readDataFromConf("a.png", &size1);
  // With the archive gone, the second read can be answered from the cache alone.
  std::filesystem::remove(packDir / "main.pak");
  unsigned char* second = BigFile::getInstance()->readDataFromConf("a.png", &size2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % 64, 0u) << "copies start on a cache line";
  // Spoils the first buffer to prove that neither the second copy nor the cached bytes share its
  // memory. Each returned buffer belongs to the caller and is released with std::free.
  std::memset(first, 'X', static_cast<size_t>(size1));
  std::free(first);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(second), static_cast<size_t>(size2)), "cached contents");
  std::free(second);
  EXPECT_EQ(readConf("a.png"), "cached contents");
  EXPECT_EQ(BigFile::cachedLength("a.png"), 15u);
}

// Where the index and the archives were found is kept between reads, but
// only while the search paths stay as they were.
TEST_F(ArchiveRead, NewSearchPathsDecideAgainWhereTheArchiveAndTheIndexAre) {
  writePackage({{"a.png", "pack"}});
  const std::filesystem::path other = root / "other";
  std::filesystem::create_directories(other);
  // The second package uses the same archive name and a text of the same length, 4 bytes. A
  // location remembered from the first package would therefore still read without error, and the
  // contents alone tell the two apart.
  PackageWriter writer(kPack);
  ASSERT_TRUE(writer.add("a.png", "main.pak", bytesOf("othr"), "a.png"));
  ASSERT_TRUE(writer.write(other.string()));
  EXPECT_EQ(readConf("a.png"), "pack");

  // Without this the next read could be answered with the cached "pack" and would say nothing
  // about where the archive was looked for.
  BigFile::clearReadCacheForTests();
  ge::FileUtils::getInstance()->setSearchPaths({other.string(), packDir.string()});
  EXPECT_EQ(readConf("a.png"), "othr");

  const std::filesystem::path bare = root / "bare";
  std::filesystem::create_directories(bare);
  // This folder holds no index, so an index found earlier under the old paths must no longer
  // count.
  ge::FileUtils::getInstance()->setSearchPaths({bare.string()});
  EXPECT_FALSE(BigFile::getInstance()->hasConfFile());
}

TEST_F(ArchiveRead, StoredFileOfLengthZeroIsAnEmptyBufferAndNotCached) {
  writePackage({{"empty.txt", ""}, {"b.txt", "b"}});
  // Starts at -1 so that the 0 checked below must have been written by the call. The non-null
  // buffer is what sets an empty stored file apart from a name that isn't found.
  long size = -1;
  unsigned char* bytes = BigFile::getInstance()->readDataFromConf("empty.txt", &size);
  EXPECT_NE(bytes, nullptr);
  EXPECT_EQ(size, 0);
  std::free(bytes);
  EXPECT_EQ(BigFile::cachedLength("empty.txt"), 0u);
}

TEST_F(ArchiveRead, NameWhoseKeyWouldPass255CharactersIsRefused) {
  // Pack name and file name together come to 256 characters, one more than the limit. The index
  // entry and its one-byte archive are otherwise valid, so the length is the reason for the
  // refusal.
  const std::string name = std::string(256 - std::strlen(kPack), 'n');
  writePackageIndex(R"({")" + name + R"(": [)" + entry("main.pak", 0, 1, name) + "]}");
  writeFile(packDir / "main.pak", bytesOf("z"));
  LogTap log;
  EXPECT_EQ(readConf(name), std::nullopt);
  EXPECT_TRUE(log.contains("ARCHIVE: key for"));
}

TEST_F(ArchiveRead, WithoutPackageIndexReadsAndCachesTheLooseFile) {
  // Written as plain bytes: with no index in place the file is returned as it stands, without
  // deciphering. Its 8 bytes are the cached length expected below.
  writeFile(packDir / "data" / "config.plist", bytesOf("<plist/>"));
  EXPECT_EQ(readConf("data/config.plist"), "<plist/>");
  EXPECT_EQ(BigFile::cachedLength("data/config.plist"), 8u);
  EXPECT_EQ(readConf("absent.png"), std::nullopt);
}

// Entries come from files anyone can edit: none may make the reader step
// outside an archive or trip over a member of the wrong type.
TEST_F(ArchiveRead, UnusableEntriesAreSkippedForTheNextOne) {
  struct Case {
    const char* label;
    std::string badEntry;
  };
  // The ranges are judged against a main.pak of 30 bytes: 10 + 21 ends at 31, one too far.
  // 2147483647 + 2 would overflow a 32-bit int, and 4294967296 cut to 32 bits would become 0 and
  // seem to fit. The last path starts with an ordinary folder, so checking just its beginning for
  // ".." would miss it.
  const Case cases[] = {
      {"range one past the end", entry("main.pak", 10, 21, "a.png")},
      {"start past the end", entry("main.pak", 31, 0, "a.png")},
      {"negative start", entry("main.pak", -4, 4, "a.png")},
      {"negative length", entry("main.pak", 0, -1, "a.png")},
      {"start near INT_MAX", entry("main.pak", 2147483647, 2, "a.png")},
      {"start beyond an int", entry("main.pak", 4294967296, 2, "a.png")},
      {"start as text", R"({"tarfile":"main.pak","start":"0","len":4,"type":"b"})"},
      {"archive name as number", R"({"tarfile":7,"start":0,"len":4,"type":"b"})"},
      {"entry not an object", R"([1,2])"},
      {"absolute archive name", entry((root / "outside.pak").string(), 0, 4, "a.png")},
      {"archive name climbing out", entry("../outside.pak", 0, 4, "a.png")},
      {"archive name climbing out later", entry("sub/../../outside.pak", 0, 4, "a.png")},
  };
  // Enciphered for a.png just like the good archive, so an entry that reached this file would give
  // a readable "evil" and not mere noise.
  writeFile(root / "outside.pak", encipher("a.png", bytesOf("evil")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case needs a fresh start, because an index or a cached "good" kept from the case before
    // would hide a failure. The pack name is set again after the reset.
    BigFile::resetForTests();
    BigFile::setPackName(kPack);
    writeFile(packDir / "main.pak", Bytes(30, 0));
    writeFile(packDir / "good.pak", encipher("a.png", bytesOf("good")));
    // The bad entry comes first, so getting "good" shows that it was passed over and that the
    // search went on to the next one.
    writePackageIndex(R"({"a.png": [)" + c.badEntry + "," + entry("good.pak", 0, 4, "a.png") + "]}");
    LogTap log;
    EXPECT_EQ(readConf("a.png"), "good");
    EXPECT_TRUE(log.contains("ARCHIVE: "));
  }
}

TEST_F(ArchiveRead, EntriesThatAreNotAListGiveNothing) {
  // The object under a.png would be a valid entry inside a list, and the archive it names exists,
  // so the missing list is what makes it unusable.
  writePackageIndex(R"({"a.png": {"tarfile":"main.pak","start":0,"len":1}, "b.png": 5, "c.png": null})");
  writeFile(packDir / "main.pak", bytesOf("z"));
  for (const char* name : {"a.png", "b.png", "c.png"}) EXPECT_EQ(readConf(name), std::nullopt) << name;
}

// Puts a patch beside a package, with both.png in each. The patch archive holds two enciphered
// entries back to back: "patched copy" at 0 to 11 and "patch only" at 12 to 21, 22 bytes in all.
// The tests below count on these offsets.
class PatchRead : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    writePackage({{"both.png", "package copy"}, {"package.png", "package only"}});
    const Bytes both = encipher("both.png", bytesOf("patched copy"));
    Bytes archive = both;
    const Bytes extra = encipher("patch.png", bytesOf("patch only"));
    archive.insert(archive.end(), extra.begin(), extra.end());
    writeFile(patchArchive(), archive);
    // The second entry names an archive that this fixture doesn't create, to show that patch
    // entries are read from the one patch archive whatever they name.
    writePatchIndex(R"({"both.png": [)" + entry("bigfilefloors.lua", 0, 12, "both.png") + R"(], "patch.png": [)" +
                    entry("elsewhere.lua", 12, 10, "patch.png") + "]}");
  }
};

TEST_F(PatchRead, PatchWinsAndPackageFillsTheRest) {
  EXPECT_EQ(readConf("both.png"), "patched copy");
  EXPECT_EQ(readConf("package.png"), "package only");
  EXPECT_EQ(readConf("patch.png"), "patch only") << "patch entries ignore their tarfile";
}

TEST_F(PatchRead, PatchArchiveIsReadOnceAtTheFirstLoad) {
  EXPECT_EQ(readConf("both.png"), "patched copy");
  // The new file is long enough for the entry at 12 to 21, so a second read from disk would return
  // wrong bytes. patch.png hasn't been asked for before, so the read cache can't be what answers
  // it.
  writeFile(patchArchive(), Bytes(64, 0));
  EXPECT_EQ(readConf("patch.png"), "patch only");
}

TEST_F(PatchRead, PatchIndexWhoseArchiveIsMissingIsIgnored) {
  // The patch index stays behind. Its names must then fall back to the package, or to nothing
  // where the package lacks them.
  std::filesystem::remove(patchArchive());
  LogTap log;
  EXPECT_EQ(readConf("both.png"), "package copy");
  EXPECT_EQ(readConf("patch.png"), std::nullopt);
  EXPECT_TRUE(log.contains("ARCHIVE: patch archive"));
}

TEST_F(PatchRead, PatchEntryOutsideThePatchArchiveGivesWayToTheNext) {
  BigFile::resetForTests();
  BigFile::setPackName(kPack);
  // Against the 22-byte patch archive, 20 + 12 ends at 32 and is skipped, while 0 + 12 fits. For
  // patch.png 12 + 11 ends at 23, one byte too far, and neither the patch nor the package offers
  // another entry.
  writePatchIndex(R"({"both.png": [)" + entry("x", 20, 12, "both.png") + "," + entry("x", 0, 12, "both.png") +
                  R"(], "patch.png": [)" + entry("x", 12, 11, "patch.png") + "]}");
  EXPECT_EQ(readConf("both.png"), "patched copy");
  EXPECT_EQ(readConf("patch.png"), std::nullopt);
}

TEST_F(PatchRead, PatchAppearingLaterIsPickedUpByTheNextUncachedRead) {
  BigFile::resetForTests();
  BigFile::setPackName(kPack);
  const auto index = readFile(patchDir() / BigFile::kPatchIndexName);
  std::filesystem::remove(patchDir() / BigFile::kPatchIndexName);
  // Reads a name other than both.png, since reading that one now would cache the package copy and
  // the later check would get it back.
  EXPECT_EQ(readConf("package.png"), "package only");
  writeFile(patchDir() / BigFile::kPatchIndexName, *index);
  EXPECT_EQ(readConf("both.png"), "patched copy");
}

// However the patch arrives after reads that found none, the next uncached
// read serves it.
TEST_F(PatchRead, PatchArrivingAnyWayIsServedByTheNextRead) {
  namespace fs = std::filesystem;
  const Bytes index = *readFile(patchDir() / BigFile::kPatchIndexName);
  const Bytes archive = *readFile(patchArchive());
  const fs::path elsewhere = root / "elsewhere";
  // Writes the archive before the index, so the index doesn't stand there without the archive it
  // needs.
  const auto putPatch = [&] {
    writeFile(patchArchive(), archive);
    writeFile(patchDir() / BigFile::kPatchIndexName, index);
  };
  const struct {
    const char* label;
    // Runs on a complete patch and takes away whatever the case wants absent; arrive then brings
    // it back in its own way.
    std::function<void()> before;  // the state the first reads find
    std::function<void()> arrive;
  } cases[] = {
      {"its folder made after", [&] { fs::remove_all(patchDir()); }, putPatch},
      {"its index moved in",
       [&] { fs::remove(patchDir() / BigFile::kPatchIndexName); },
       [&] {
         // Written elsewhere and renamed, so the index appears complete in one step instead of
         // being written in place.
         writeFile(elsewhere / "index", index);
         fs::rename(elsewhere / "index", patchDir() / BigFile::kPatchIndexName);
       }},
      {"its folder moved in",
       [&] { fs::remove_all(patchDir()); },
       [&] {
         writeFile(elsewhere / "floor" / BigFile::kPatchArchiveName, archive);
         writeFile(elsewhere / "floor" / BigFile::kPatchIndexName, index);
         // The rename works because this case's first step removed the target folder.
         fs::rename(elsewhere / "floor", patchDir());
       }},
      {"its folder replaced after the first reads",
       [&] { fs::remove(patchDir() / BigFile::kPatchIndexName); },
       [&] {
         fs::remove_all(patchDir());
         putPatch();
       }},
      {"its archive after its index", [&] { fs::remove(patchArchive()); },
       [&] { writeFile(patchArchive(), archive); }},
      {"the writable folder made after",
       [&] { fs::remove_all(writable); },
       putPatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    BigFile::resetForTests();
    fs::remove_all(elsewhere);
    // The last case deletes the writable folder, so it is made again here and the cases don't
    // depend on their order.
    fs::create_directories(writable);
    putPatch();
    c.before();
    BigFile::setPackName(kPack);
    EXPECT_EQ(readConf("package.png"), "package only");
    // Makes the second read go back to the archives after a search that found no usable patch.
    // That absence must not be remembered for good.
    BigFile::clearReadCacheForTests();
    EXPECT_EQ(readConf("package.png"), "package only");
    c.arrive();
    EXPECT_EQ(readConf("both.png"), "patched copy");
    EXPECT_EQ(readConf("patch.png"), "patch only");
  }
}

class LocationQuery : public ArchiveTest {};

TEST_F(LocationQuery, AnswersTheFirstPresentPackageEntry) {
  // Zeros will do, because these queries report where an entry lies and don't decipher it. The
  // range 512 + 300 ends at 812, inside the 1024 bytes.
  writeFile(packDir / "sub" / "big.pak", Bytes(1024, 0));
  writePackageIndex(R"({"a.mp3": [)" + entry("gone.pak", 1, 2, "a.mp3") + "," + entry("sub/big.pak", 512, 300, "a.mp3") +
                    "]}");
  char* offset = BigFile::getInstance()->getOffsetAndLen("a.mp3");
  char* tar = BigFile::getInstance()->readTarNameFromConf("a.mp3");
  // The answer is start and length as text, followed by the archive name as the index spells it,
  // not as a full path. The caller frees both strings.
  EXPECT_STREQ(offset, "512,300");
  EXPECT_STREQ(tar, "sub/big.pak");
  std::free(offset);
  std::free(tar);
}

TEST_F(LocationQuery, NullWhenNoArchiveIsPresentAndThePatchIsIgnored) {
  writePackageIndex(R"({"a.mp3": [)" + entry("gone.pak", 1, 2, "a.mp3") + "]}");
  // The patch archive exists and both patch ranges fit its 16 bytes, so the null answers come from
  // these queries leaving the patch out.
  writeFile(patchArchive(), Bytes(16, 0));
  writePatchIndex(R"({"a.mp3": [)" + entry("bigfilefloors.lua", 0, 4, "a.mp3") + R"(], "p.mp3": [)" +
                  entry("bigfilefloors.lua", 4, 4, "p.mp3") + "]}");
  for (const char* name : {"a.mp3", "p.mp3", "unknown.mp3"}) {
    EXPECT_EQ(BigFile::getInstance()->getOffsetAndLen(name), nullptr) << name;
    EXPECT_EQ(BigFile::getInstance()->readTarNameFromConf(name), nullptr) << name;
  }
}

}  // namespace
