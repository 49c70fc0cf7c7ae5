/*
 * Checks how file names become paths and how file contents are then read and written. Tests place
 * real files in temporary folders, set the search paths, and compare the results of lookups and
 * reads with what is on disk. A recording hook then stands between the reader and the disk to show
 * that it is asked first, what names it is given, and when the disk is used instead. The last
 * tests write files and read them back. The FileUtils instance is shared by the whole process, so
 * fixtures reset it before and after each test.
 */
#include "resources/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "ResourcesTestSupport.h"
#include "resources/Plist.h"

namespace ge {
namespace {

namespace fs = std::filesystem;
using restest::LogTap;
using restest::readFile;
using restest::TempDir;

// Members are built before SetUp runs and destroyed after TearDown, so the folders still exist
// while FileUtils is being reset.
class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { FileUtils::resetForTests(); }
  void TearDown() override { FileUtils::resetForTests(); }

  // Bound before SetUp calls resetForTests, so a reset has to clear the instance in place:
  // replacing the object would leave this reference dangling.
  FileUtils& files = *FileUtils::getInstance();
  // Two separate folders, so the same relative name can exist in both with different contents. The
  // tests rely on path() ending in a slash and on write() returning the full path of the new file.
  TempDir a, b;
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrder) {
  std::string inA = a.write("img/x.png", "A");
  std::string inB = b.write("img/x.png", "B");
  std::string onlyB = b.write("only_b.txt", "b");
  files.setSearchPaths({a.path(), b.path()});
  EXPECT_EQ(files.fullPathForFilename("img/x.png"), inA);
  EXPECT_EQ(files.fullPathForFilename("only_b.txt"), onlyB);

  files.addSearchPath(b.path(), true);  // already there: not added again, order kept
  EXPECT_EQ(files.getSearchPaths().size(), 2u);
  EXPECT_EQ(files.fullPathForFilename("img/x.png"), inA);

  files.setSearchPaths({b.path(), a.path()});  // the cached answer must not survive
  EXPECT_EQ(files.fullPathForFilename("img/x.png"), inB);
  EXPECT_EQ(files.getStringFromFile("img/x.png"), "B");
}

TEST_F(FileUtilsTest, AddSearchPathAtTheFrontWins) {
  a.write("x.txt", "A");
  std::string inB = b.write("x.txt", "B");
  files.setSearchPaths({a.path()});
  // Reading before the second folder is added gives the lookup a chance to remember the answer
  // from a. The add below then has to discard it, or the old path would come back.
  EXPECT_EQ(files.getStringFromFile("x.txt"), "A");
  files.addSearchPath(b.path(), true);
  EXPECT_EQ(files.fullPathForFilename("x.txt"), inB);
}

TEST_F(FileUtilsTest, SearchPathsAreMadeAbsoluteWithATrailingSlash) {
  std::string relative = fs::relative(a.path(), fs::current_path()).string();
  // Guards the test itself: if the path were already absolute, the checks below would pass without
  // anything having been converted.
  ASSERT_NE(relative.front(), '/');
  // b is given once without its slash and once with it. The two spellings match only after the
  // slash is added, so duplicates have to be dropped after normalizing, not before.
  files.setSearchPaths({relative, b.path().substr(0, b.path().size() - 1), b.path()});
  std::vector<std::string> paths = files.getSearchPaths();
  ASSERT_EQ(paths.size(), 2u);  // b given twice, kept once
  // Both sides are made canonical because the absolute form may still hold ".." steps or symbolic
  // links and so be spelled differently from a.path().
  EXPECT_EQ(fs::canonical(paths[0]), fs::canonical(a.path()));
  EXPECT_EQ(paths[0].front(), '/');
  EXPECT_EQ(paths[0].back(), '/');
  EXPECT_EQ(paths[1], b.path());
}

TEST_F(FileUtilsTest, NamesThatAreNotFoundComeBackUnchanged) {
  std::string existing = a.write("here.txt", "x");
  files.setSearchPaths({a.path()});
  // An existing absolute path also comes back unchanged, so a result equal to the name does not by
  // itself mean that the file is missing.
  const std::pair<std::string, std::string> cases[] = {
      {"missing.png", "missing.png"},
      {"data/config.plist", "data/config.plist"},
      {"/no/such/file", "/no/such/file"},
      {existing, existing},
      {"", ""},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(files.fullPathForFilename(name), expected) << name;
}

// The same answer as comparing fullPathForFilename with the name, found in
// the cache or not.
TEST_F(FileUtilsTest, IsOnSearchPathsTellsWhatFullPathForFilenameFinds) {
  const std::string existing = a.write("here.txt", "x");
  files.setSearchPaths({a.path()});
  const std::pair<std::string, bool> cases[] = {
      {"here.txt", true}, {"missing.png", false}, {existing, false}, {"", false},
  };
  // The first round asks before the name has been looked up, the second after both calls have seen
  // it, so a remembered answer must agree with a fresh one.
  for (int round = 0; round < 2; ++round) {
    for (const auto& [name, found] : cases) {
      EXPECT_EQ(files.isOnSearchPaths(name), found) << name << " round " << round;
      EXPECT_EQ(files.fullPathForFilename(name) != name, found) << name;
    }
  }
  a.write("late.txt", "x");
  EXPECT_TRUE(files.isOnSearchPaths("late.txt")) << "a miss is not remembered";
}

TEST_F(FileUtilsTest, AFileThatAppearsLaterIsFound) {
  files.setSearchPaths({a.path()});
  // This miss comes first on purpose: if it were remembered, the lookup after the file is written
  // would still return the bare name.
  EXPECT_EQ(files.fullPathForFilename("late.txt"), "late.txt");
  std::string path = a.write("late.txt", "x");
  EXPECT_EQ(files.fullPathForFilename("late.txt"), path);
}

TEST_F(FileUtilsTest, IsFileExistSeesFilesOnly) {
  std::string file = a.write("sub/f.txt", "x");
  files.setSearchPaths({a.path()});
  EXPECT_TRUE(files.isFileExist("sub/f.txt"));
  EXPECT_TRUE(files.isFileExist(file));
  EXPECT_FALSE(files.isFileExist("sub"));
  EXPECT_FALSE(files.isFileExist("sub/none.txt"));
  EXPECT_FALSE(files.isFileExist(a.file("none")));
  EXPECT_FALSE(files.isFileExist(""));
}

// The flag passed to isAbsolutePathIn selects the platform's rule, so a single build can check
// both. "assetsx/a.png" shows that the prefix must be the whole folder name "assets/", not just
// its letters.
TEST(FileUtilsPaths, AbsoluteMeansRootedOrUnderTheApkAssets) {
  struct Case {
    const char* path;
    bool desktop, android;
  };
  const Case cases[] = {
      {"/data/x.png", true, true},     {"assets/img/a.png", false, true}, {"img/a.png", false, false},
      {"assetsx/a.png", false, false}, {"", false, false},                {"./a", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detail::isAbsolutePathIn(c.path, false), c.desktop) << c.path;
    EXPECT_EQ(detail::isAbsolutePathIn(c.path, true), c.android) << c.path;
  }
  EXPECT_TRUE(FileUtils::getInstance()->isAbsolutePath("/x"));
  EXPECT_FALSE(FileUtils::getInstance()->isAbsolutePath("assets/x"));  // this is the desktop build
}

TEST_F(FileUtilsTest, WritablePathIsCreatedOnUseAndEndsInASlash) {
  std::string dir = a.path() + "deep/er";
  files.setWritablePath(dir);
  // Setting the path touches nothing on disk. The getter creates the folder, including the missing
  // parent "deep", and adds the slash.
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_EQ(files.getWritablePath(), dir + "/");
  EXPECT_TRUE(fs::is_directory(dir));

  // An empty path selects a fallback. Its location depends on the machine, so only its shape is
  // checked: absolute and ending in a slash.
  files.setWritablePath("");
  std::string fallback = files.getWritablePath();
  EXPECT_EQ(fallback.back(), '/');
  EXPECT_EQ(fallback.front(), '/');
}

TEST_F(FileUtilsTest, GetFileDataHandsOverAMallocedBuffer) {
  // The length is given because the text holds a zero byte; built from the literal alone, the
  // string would end after "ab". A size of 5 in the reads below shows that none of them stops at
  // the zero.
  a.write("bytes.bin", std::string("ab\0cd", 5));
  files.setSearchPaths({a.path()});
  ssize_t size = -1;
  unsigned char* bytes = files.getFileData("bytes.bin", "rb", &size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), std::string("ab\0cd", 5));
  // The caller owns the buffer and must release it with free, not delete[].
  std::free(bytes);
  EXPECT_EQ(files.getStringFromFile("bytes.bin"), std::string("ab\0cd", 5));
  EXPECT_EQ(files.getDataFromFile("bytes.bin").getSize(), 5u);
}

TEST_F(FileUtilsTest, MissingOrEmptyFilesReadAsNothing) {
  a.write("empty.txt", "");
  files.setSearchPaths({a.path()});
  LogTap tap;
  // Starts at -1 so that the 0 expected below proves the call wrote the size even though it
  // returned null.
  ssize_t size = -1;
  EXPECT_EQ(files.getFileData("missing.bin", "rb", &size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_TRUE(tap.contains("FILES: cannot find \"missing.bin\""));
  EXPECT_TRUE(files.getDataFromFile("missing.bin").isNull());
  EXPECT_EQ(files.getStringFromFile("missing.bin"), "");
  EXPECT_TRUE(files.getValueMapFromFile("missing.plist").empty());
  EXPECT_TRUE(files.getValueVectorFromFile("missing.plist").empty());

  // Reset so that the earlier 0 cannot pass for this call's result. An empty file gives null and 0
  // just as a missing one does.
  size = -1;
  EXPECT_EQ(files.getFileData("empty.txt", "r", &size), nullptr);
  EXPECT_EQ(size, 0);
}

// --- the hook ---

TEST_F(FileUtilsTest, RangeReadsGiveTheBytesAskedForCutAtTheEnd) {
  const std::string path = a.write("data/archive.pak", "0123456789");
  a.write("data/folder/inside.txt", "x");
  files.setSearchPaths({a.path()});
  // The file has 10 bytes, so 5 bytes from offset 8 are cut to the 2 that remain, "89". A start at
  // or past the end is still a successful read with no bytes, unlike a missing file or a folder,
  // which gives no result.
  struct Case {
    const char* what;
    const char* name;
    uint64_t offset;
    size_t length;
    std::optional<std::string> bytes;  // none: the file cannot be read
  };
  const Case cases[] = {
      {"inside", "data/archive.pak", 2, 3, "234"},
      {"the whole file", "data/archive.pak", 0, 10, "0123456789"},
      {"running past the end", "data/archive.pak", 8, 5, "89"},
      {"from the end", "data/archive.pak", 10, 4, ""},
      {"from past the end", "data/archive.pak", 20, 1, ""},
      {"nothing asked", "data/archive.pak", 3, 0, ""},
      {"by its absolute path", path.c_str(), 4, 2, "45"},
      {"a missing file", "data/missing.pak", 0, 1, std::nullopt},
      {"a folder", "data/folder", 0, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<FileRange> range = files.getFileRange(c.name, c.offset, c.length);
    ASSERT_EQ(range.has_value(), c.bytes.has_value());
    if (!range) continue;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(range->bytes.getBytes()), range->bytes.getSize()), *c.bytes);
    // The size is that of the whole file, not of the part read, and is reported even when the
    // range starts past the end.
    EXPECT_EQ(range->fileSize, 10u);
  }
}

// The size-free read answers the same bytes for every case above.
TEST_F(FileUtilsTest, RangeBytesAloneMatchTheRangeRead) {
  a.write("data/archive.pak", "0123456789");
  a.write("data/folder/inside.txt", "x");
  files.setSearchPaths({a.path()});
  struct Case {
    uint64_t offset;
    size_t length;
    const char* name;
  };
  const Case cases[] = {{2, 3, "data/archive.pak"},   {0, 10, "data/archive.pak"}, {8, 5, "data/archive.pak"},
                        {10, 4, "data/archive.pak"},  {20, 1, "data/archive.pak"}, {3, 0, "data/archive.pak"},
                        {0, 1, "data/missing.pak"},   {0, 1, "data/folder"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.offset) + "+" + std::to_string(c.length));
    const std::optional<FileRange> range = files.getFileRange(c.name, c.offset, c.length);
    const std::optional<Data> bytes = files.getFileBytes(c.name, c.offset, c.length);
    // Compared before the contents, so that a failed read cannot be mistaken for an empty one.
    ASSERT_EQ(bytes.has_value(), range.has_value());
    if (!bytes) continue;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->getBytes()), bytes->getSize()),
              std::string(reinterpret_cast<const char*>(range->bytes.getBytes()), range->bytes.getSize()));
  }
}

struct HookCall {
  std::string kind, requested, resolved;
};

// Notes each call and then either answers with fixed bytes or declines, as `answers` says.
// Declined calls are recorded too, so a test can tell "asked and declined" from "not asked".
class RecordingHook : public FileReadHook {
 public:
  bool answers = true;
  std::string answer;
  std::vector<HookCall> calls;

  bool readBytes(const std::string& requested, const std::string& resolved, Data& out) override {
    return record("bytes", requested, resolved, out);
  }
  bool readPlist(const std::string& requested, const std::string& resolved, Data& out) override {
    return record("plist", requested, resolved, out);
  }
  bool readRange(const std::string& requested, const std::string& resolved, uint64_t offset, size_t length,
                 std::optional<FileRange>& out) override {
    Data bytes;
    const bool answered = record("range", requested, resolved, bytes);
    ranges.emplace_back(offset, length);
    // 99 matches no file in these tests, so seeing it as the size proves that the result came from
    // the hook and not from the disk.
    if (answered) out = FileRange{std::move(bytes), 99};
    return answered;
  }
  // Offset and length of each range call, in call order and kept whether or not the hook answered.
  std::vector<std::pair<uint64_t, size_t>> ranges;

 private:
  bool record(const char* kind, const std::string& requested, const std::string& resolved, Data& out) {
    calls.push_back({kind, requested, resolved});
    if (answers) out.copy(reinterpret_cast<const uint8_t*>(answer.data()), answer.size());
    return answers;
  }
};

// The word is stored under "who", the key the getValueMapFromFile entry below looks up; the two
// must change together.
std::string plistWith(const std::string& word) {
  return plist::writeValueMap({{"who", Value(word)}});
}
std::string vectorPlistWith(const std::string& word) {
  return plist::writeValueVector({Value(word)});
}

// One way of reading a file, reduced to a string so that the same tests can run over reads with
// different return types. `kind` must equal the word RecordingHook notes for the hook method this
// read goes through, and `vectorFile` tells whether the file's top level must be a list.
struct HookedRead {
  // Becomes part of the test's name, so it must be unique and made of characters GoogleTest
  // accepts there.
  const char* label;
  const char* kind;
  bool vectorFile;
  // Runs the read and renders what it gave.
  std::function<std::string(FileUtils&, const std::string&)> read;
};

const HookedRead kHookedReads[] = {
    {"getFileData", "bytes", false,
     [](FileUtils& f, const std::string& name) {
       ssize_t size = 0;
       unsigned char* p = f.getFileData(name, "rb", &size);
       std::string s(reinterpret_cast<char*>(p), static_cast<size_t>(size));
       std::free(p);
       return s;
     }},
    {"getDataFromFile", "bytes", false,
     [](FileUtils& f, const std::string& name) {
       Data d = f.getDataFromFile(name);
       return std::string(reinterpret_cast<const char*>(d.getBytes()), d.getSize());
     }},
    {"getStringFromFile", "bytes", false, [](FileUtils& f, const std::string& name) { return f.getStringFromFile(name); }},
    {"getValueMapFromFile", "plist", false,
     [](FileUtils& f, const std::string& name) {
       ValueMap m = f.getValueMapFromFile(name);
       // An empty map is rendered as an empty string, so the empty-answer test can expect the same
       // result from plist reads as from byte reads.
       return m.empty() ? std::string() : m["who"].asString();
     }},
    {"getValueVectorFromFile", "plist", true,
     [](FileUtils& f, const std::string& name) {
       ValueVector v = f.getValueVectorFromFile(name);
       return v.empty() ? std::string() : v[0].asString();
     }},
};

class FileUtilsHook : public FileUtilsTest, public ::testing::WithParamInterface<HookedRead> {
 protected:
  void SetUp() override {
    // The reset in the base SetUp has to come before the search paths and hook are set, or it
    // could undo them.
    FileUtilsTest::SetUp();
    const HookedRead& r = GetParam();
    // Disk and hook hold valid files of the same form that differ in one word, so the result alone
    // tells which source was used.
    diskText = r.vectorFile ? vectorPlistWith("disk") : plistWith("disk");
    hook.answer = r.vectorFile ? vectorPlistWith("hook") : plistWith("hook");
    diskPath = a.write("data/config.plist", diskText);
    files.setSearchPaths({a.path()});
    files.setReadHook(&hook);
  }
  // What the read gives for a file holding `text`.
  std::string expected(const std::string& text, const std::string& word) const {
    // Byte reads return the file's whole text, while plist reads return only the word stored in
    // it: for the disk file, getStringFromFile gives diskText but getValueMapFromFile gives
    // "disk".
    return std::string(GetParam().kind) == "bytes" ? text : word;
  }

  RecordingHook hook;
  std::string diskText, diskPath;
};

TEST_P(FileUtilsHook, SeesTheRequestedAndResolvedNamesFirstAndItsAnswerIsFinal) {
  EXPECT_EQ(GetParam().read(files, "data/config.plist"), expected(hook.answer, "hook"));
  ASSERT_EQ(hook.calls.size(), 1u);
  EXPECT_EQ(hook.calls[0].kind, GetParam().kind);
  EXPECT_EQ(hook.calls[0].requested, "data/config.plist");
  EXPECT_EQ(hook.calls[0].resolved, diskPath);
}

TEST_P(FileUtilsHook, AnEmptyAnswerIsFinalToo) {
  // The file exists on disk with other contents, so falling back to it on an empty answer would
  // show up as a non-empty result.
  hook.answer.clear();
  EXPECT_EQ(GetParam().read(files, "data/config.plist"), "");
}

TEST_P(FileUtilsHook, ANotFoundNameReachesTheHookUnresolved) {
  EXPECT_EQ(GetParam().read(files, "img/packed.png"), expected(hook.answer, "hook"));
  ASSERT_EQ(hook.calls.size(), 1u);
  EXPECT_EQ(hook.calls[0].resolved, "img/packed.png");
}

TEST_P(FileUtilsHook, DecliningLetsTheEngineReadTheFile) {
  hook.answers = false;
  EXPECT_EQ(GetParam().read(files, "data/config.plist"), expected(diskText, "disk"));
  // Exactly one call: a hook that declines is not asked again before the disk is read.
  EXPECT_EQ(hook.calls.size(), 1u);
}

TEST_P(FileUtilsHook, RemovedHookIsNotCalled) {
  files.setReadHook(nullptr);
  EXPECT_EQ(GetParam().read(files, "data/config.plist"), expected(diskText, "disk"));
  EXPECT_TRUE(hook.calls.empty());
}

// Runs each test above once per table entry and names it by its label, for example
// FiveReads/FileUtilsHook.RemovedHookIsNotCalled/getFileData.
INSTANTIATE_TEST_SUITE_P(FiveReads, FileUtilsHook, ::testing::ValuesIn(kHookedReads),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(FileUtilsTest, RangeReadsMeetTheHookFirst) {
  const std::string path = a.write("archive.pak", "0123456789");
  files.setSearchPaths({a.path()});
  RecordingHook hook;
  hook.answer = "hooked";
  files.setReadHook(&hook);
  std::optional<FileRange> range = files.getFileRange("archive.pak", 3, 2);
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(range->fileSize, 99u) << "the hook's answer is final";
  ASSERT_EQ(hook.calls.size(), 1u);
  EXPECT_EQ(hook.calls[0].kind, "range");
  EXPECT_EQ(hook.calls[0].resolved, path);
  // The hook receives the offset and length just as the caller gave them.
  EXPECT_EQ(hook.ranges, (std::vector<std::pair<uint64_t, size_t>>{{3, 2}}));

  hook.answers = false;
  range = files.getFileRange("archive.pak", 3, 2);
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(range->bytes.getBytes()), range->bytes.getSize()), "34");
  // The hook is a local and is destroyed before TearDown runs, so FileUtils must let go of the
  // pointer here.
  files.setReadHook(nullptr);
}

// An absolute path reaches the hook and the reader as it is.
TEST_F(FileUtilsTest, RangeReadsOfAnAbsolutePathTakeItAsItIs) {
  const std::string path = a.write("archive.pak", "0123456789");
  RecordingHook hook;
  hook.answers = false;
  files.setReadHook(&hook);
  std::optional<FileRange> range = files.getFileRange(path, 3, 2);
  // Removed straight after the read, before the first assertion that could leave the test early
  // while the local hook is still set.
  files.setReadHook(nullptr);
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(range->bytes.getBytes()), range->bytes.getSize()), "34");
  ASSERT_EQ(hook.calls.size(), 1u);
  EXPECT_EQ(hook.calls[0].resolved, path);
  EXPECT_EQ(range->fileSize, 10u);
}

// --- writing ---

TEST_F(FileUtilsTest, WritesReplaceTheFileWholeAndLeaveNoTemporaries) {
  std::string path = a.file("out.txt");
  // The first text is longer than the second, so overwriting without replacing the whole file
  // would leave its tail behind "second".
  ASSERT_TRUE(files.writeStringToFile("first version, longer", path));
  ASSERT_TRUE(files.writeStringToFile("second", path));
  EXPECT_EQ(readFile(path), "second");
  Data d;
  d.copy(reinterpret_cast<const uint8_t*>("\x00\x01\x02"), 3);
  ASSERT_TRUE(files.writeDataToFile(d, a.file("out.bin")));
  EXPECT_EQ(readFile(a.file("out.bin")), std::string("\x00\x01\x02", 3));

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(a.path())) names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before comparing. The exact
  // list also catches a leftover temporary file under whatever name it has.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"out.bin", "out.txt"}));
}

TEST_F(FileUtilsTest, WritingIntoAMissingFolderFailsAndLogs) {
  LogTap tap;
  // Missing parent folders are not created by a write, unlike the writable path, which is made on
  // use.
  EXPECT_FALSE(files.writeStringToFile("x", a.file("no/such/dir/f.txt")));
  EXPECT_TRUE(tap.contains("FILES: cannot write"));
}

TEST_F(FileUtilsTest, PlistsWrittenBackReadTheSame) {
  // "02" would lose its leading zero if it were turned into a number on the way, and the nested
  // list and map check that structure survives as well.
  ValueMap map{{"type", Value("02")}, {"guns", Value(ValueVector{Value(ValueMap{{"bulletNum", Value(6)}})})}};
  ASSERT_TRUE(files.writeValueMapToFile(map, a.file("m.plist")));
  EXPECT_EQ(files.getValueMapFromFile(a.file("m.plist")), map);

  ValueVector vector{Value(map), Value(1.5)};
  ASSERT_TRUE(files.writeValueVectorToFile(vector, a.file("v.plist")));
  EXPECT_EQ(files.getValueVectorFromFile(a.file("v.plist")), vector);

  // Parsing the same text from memory must give the same map as reading it from the file.
  std::string text = files.getStringFromFile(a.file("m.plist"));
  EXPECT_EQ(files.getValueMapFromData(text.data(), text.size()), map);
}

}  // namespace
}  // namespace ge
