// Joining files into an archive and its patch index, and joins that fail.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "platform/ArchiveFixture.h"

namespace {

using namespace archive_test;

// Adds three small source files and an output folder to the scratch tree. Their lengths, 14 bytes
// for a.png, 6 for b.ccbi and 12 for music.mp3, are the numbers that the tests expect as offsets
// and sizes.
class Join : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    src = root / "src";
    out = root / "out";
    std::filesystem::create_directories(out);
    writeFile(src / "a.png", bytesOf("png bytes here"));
    writeFile(src / "b.ccbi", bytesOf("layout"));
    writeFile(src / "music.mp3", bytesOf("ID3 mp3 data"));
  }
  // Joins with type "b" and a temporary name made of "tmp-" and the file name. An empty
  // indexFolder stands for `out`, where index() looks.
  bool join(const std::filesystem::path& source, const std::filesystem::path& archive, std::string* error = nullptr,
            const std::string& indexFolder = "") {
    return BigFile::getInstance()->doJoinFile(source.string(), archive.string(), "b", "tmp-" + source.filename().string(),
                                              indexFolder.empty() ? out.string() : indexFolder, error);
  }
  // Reads the patch index straight from disk instead of through the archive reader, so the tests
  // see what the join really wrote. Gives a null value when there is no index.
  Json::Value index() {
    auto bytes = readFile(out / BigFile::kPatchIndexName);
    if (!bytes) return Json::Value();
    // Enciphering a second time with the same key deciphers.
    const Bytes plain = encipher(BigFile::kPatchIndexName, *bytes);
    Json::Value doc;
    std::string errors;
    std::unique_ptr<Json::CharReader>(Json::CharReaderBuilder().newCharReader())
        ->parse(reinterpret_cast<const char*>(plain.data()), reinterpret_cast<const char*>(plain.data() + plain.size()),
                &doc, &errors);
    return doc;
  }
  std::filesystem::path src, out;
};

TEST_F(Join, TwoFilesIntoANewArchiveAreListedBackToBackAndEnciphered) {
  const auto archive = out / "bigfile.pak";
  ASSERT_TRUE(join(src / "a.png", archive));
  ASSERT_TRUE(join(src / "b.ccbi", archive));
  const Json::Value doc = index();
  // JsonCpp returns member names sorted, so this comparison does not show the order of the joins.
  ASSERT_EQ(doc.getMemberNames(), (std::vector<std::string>{"a.png", "b.ccbi"}));
  const Json::Value& a = doc["a.png"][0];
  const Json::Value& b = doc["b.ccbi"][0];
  EXPECT_EQ(a["start"].asUInt(), 0u);
  EXPECT_EQ(a["len"].asUInt(), 14u);
  // The second file starts where the first one ends: 0 + 14 = 14.
  EXPECT_EQ(b["start"].asUInt(), 14u);
  EXPECT_EQ(b["len"].asUInt(), 6u);
  EXPECT_EQ(b["tarfile"].asString(), "bigfile.pak");
  EXPECT_EQ(b["name"].asString(), "b.ccbi");
  EXPECT_EQ(b["type"].asString(), "b");
  EXPECT_EQ(b["tmpname"].asString(), "tmp-b.ccbi");
  // Each file is enciphered with the key of its own name and from the start of the stream, so it
  // can be read without deciphering its neighbours.
  Bytes expected = encipher("a.png", bytesOf("png bytes here"));
  const Bytes second = encipher("b.ccbi", bytesOf("layout"));
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(readFile(archive), expected);
}

TEST_F(Join, Mp3IsStoredInClear) {
  ASSERT_TRUE(join(src / "music.mp3", out / "sounds.pak"));
  // The archive must equal the source byte for byte, with no cipher applied.
  EXPECT_EQ(readFile(out / "sounds.pak"), bytesOf("ID3 mp3 data"));
  EXPECT_EQ(index()["music.mp3"][0]["len"].asUInt(), 12u);
}

TEST_F(Join, FileJoinedTwiceIsListedTwiceOlderFirst) {
  ASSERT_TRUE(join(src / "a.png", out / "x.pak"));
  ASSERT_TRUE(join(src / "a.png", out / "x.pak"));
  // The second join neither replaces nor reuses the first copy: it appends another 14 bytes and
  // adds an entry after the older one.
  const Json::Value list = index()["a.png"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["start"].asUInt(), 0u);
  EXPECT_EQ(list[1]["start"].asUInt(), 14u);
}

TEST_F(Join, PatchJoinedIntoTheWritableFolderIsReadBackThroughTheReader) {
  writePackageIndex("{}");
  const auto folder = patchDir();
  std::filesystem::create_directories(folder);
  for (const char* name : {"a.png", "b.ccbi", "music.mp3"}) {
    ASSERT_TRUE(BigFile::getInstance()->doJoinFile((src / name).string(), patchArchive().string(), "b", name,
                                                   folder.string()));
  }
  // Drops whatever the joining instance holds in memory, so the reads below depend on the files on
  // disk. The package name goes with it and has to be set again for the keys to match.
  BigFile::resetForTests();
  BigFile::setPackName(kPack);
  ge::FileUtils::getInstance()->setWritablePath(writable.string());
  EXPECT_EQ(readConf("a.png"), "png bytes here");
  EXPECT_EQ(readConf("b.ccbi"), "layout");
}

// A failed join must leave archive and index byte for byte as they were.
TEST_F(Join, ThatFailsLeavesArchiveAndIndexUnchanged) {
  struct Case {
    const char* label;
    // Runs after the preparatory join, so it can overwrite the index which that join wrote. A null
    // function means nothing to arrange.
    std::function<void()> arrange;
    std::filesystem::path source;
    std::string indexFolder;  // relative to root; empty: out
    bool archiveExists;
  };
  // The cases stop the join at different points: at the source, at the index folder and at the
  // contents of an existing index. Where the archive exists it holds the 14 bytes of a.png, and a
  // failed join of b.ccbi must not leave it at 20.
  const Case cases[] = {
      {"source missing", nullptr, "src/none.png", "", true},
      {"source is a folder", nullptr, "src", "", true},
      {"index folder missing, archive new", nullptr, "src/b.ccbi", "nowhere", false},
      {"index folder missing, archive grown back", nullptr, "src/b.ccbi", "nowhere", true},
      {"index folder is a file", [this] { writeFile(root / "plain", bytesOf("f")); }, "src/b.ccbi", "plain",
       true},
      {"damaged index", [this] { writeFile(out / BigFile::kPatchIndexName, bytesOf("\x01\x02garbage")); },
       "src/b.ccbi", "", true},
      {"index lists the name wrongly",
       [this] { writeFile(out / BigFile::kPatchIndexName, encipher(BigFile::kPatchIndexName, bytesOf(R"({"b.ccbi": 3})"))); },
       "src/b.ccbi", "", true},
      {"index of another package",
       [this] { writeFile(out / BigFile::kPatchIndexName, encipher(BigFile::kPatchIndexName, bytesOf("{}"), "com.other")); },
       "src/b.ccbi", "", true},
      {"index path over 199 characters", nullptr, "src/b.ccbi", std::string(200, 'd'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    const auto archive = out / "arch.pak";
    if (c.archiveExists) {
      ASSERT_TRUE(join(src / "a.png", archive));
    }
    if (c.arrange) c.arrange();
    // Taken after arrange, so a deliberately damaged index counts as the state to preserve.
    const auto archiveBefore = readFile(archive);
    const auto indexBefore = readFile(out / BigFile::kPatchIndexName);
    LogTap log;
    std::string error;
    EXPECT_FALSE(join(root / c.source, archive, &error, c.indexFolder.empty() ? "" : (root / c.indexFolder).string()));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(log.contains("ARCHIVE: join failed: " + error));
    // Both sides are optional, and an absent file compares equal only to an absent file. An
    // archive that did not exist before must therefore not exist now.
    EXPECT_EQ(readFile(archive), archiveBefore);
    EXPECT_EQ(readFile(out / BigFile::kPatchIndexName), indexBefore);
    // Counts what is in the output folder: two entries after an earlier join, none when the
    // archive was new.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}),
              (archiveBefore ? 1 : 0) + (indexBefore ? 1 : 0))
        << "no temporary file left behind";
  }
}

// Lowers this process's file-size limit (no privilege needed) for one scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &_previous);
    rlimit lowered = _previous;
    // Only the soft limit is lowered. The hard limit stays as it was, which is what lets the
    // destructor raise the soft one again without privilege.
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &_previous); }

 private:
  rlimit _previous{};
};

// Tells whether a SIGXFSZ is waiting while blocked. Such a signal would be delivered, and by
// default end the process, once it is unblocked.
bool xfszPending() {
  sigset_t pending;
  sigpending(&pending);
  return sigismember(&pending, SIGXFSZ) == 1;
}

// Past the limit the kernel sends SIGXFSZ, which would end this very test
// process unless the join holds it: reaching the checks is half the proof.
TEST_F(Join, PastTheFileSizeLimitFailsAndLeavesArchiveAndIndexAsTheyWere) {
  writeFile(src / "big.png", Bytes(20000, 'x'));
  struct Case {
    const char* label;
    int earlierJoins;         // of a.png, before the limit: they grow archive and index
    const char* source;
    rlim_t limit;             // bytes
    const char* reasonPart;
  };
  // Three joins make an archive of 42 bytes, which the 20000 of big.png would push past 4096.
  // After forty joins the archive is still small, at 560 bytes and 574 with the next one, so there
  // it is the index with its 41 entries that hits the limit.
  const Case cases[] = {
      {"new archive passes the limit", 0, "big.png", 4096, "archive"},
      {"grown archive passes the limit", 3, "big.png", 4096, "archive"},
      {"the new index passes the limit", 40, "a.png", 4096, "index"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    const auto archive = out / "arch.pak";
    for (int i = 0; i < c.earlierJoins; ++i) ASSERT_TRUE(join(src / "a.png", archive));
    const auto archiveBefore = readFile(archive);
    const auto indexBefore = readFile(out / BigFile::kPatchIndexName);
    sigset_t maskBefore, maskAfter;
    // With a null new mask this call only reads the current one.
    pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore);
    std::string error;
    bool joined = true;
    {
      LogTap quiet;
      // The limit covers the whole process, so it is held just for the join and is gone before the
      // checks below run and report.
      FileSizeLimit limit(c.limit);
      joined = join(src / c.source, archive, &error);
    }
    EXPECT_FALSE(joined);
    // The message has to name the file that hit the limit, which shows that the case failed at the
    // intended step.
    EXPECT_NE(error.find(c.reasonPart), std::string::npos) << error;
    // EFBIG is the error a write past the limit gives when the signal does not end the process.
    EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    EXPECT_EQ(readFile(archive), archiveBefore);
    EXPECT_EQ(readFile(out / BigFile::kPatchIndexName), indexBefore);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}),
              (archiveBefore ? 1 : 0) + (indexBefore ? 1 : 0))
        << "no temporary index left behind";
    EXPECT_FALSE(xfszPending()) << "the signal the join raised is not left for later";
    pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter);
    // The caller's signal mask must come back as it was, whether or not SIGXFSZ was blocked
    // before.
    EXPECT_EQ(sigismember(&maskAfter, SIGXFSZ), sigismember(&maskBefore, SIGXFSZ));
  }
  // Within the limit the same join works: the limit was the only reason.
  FileSizeLimit roomy(1 << 20);
  EXPECT_TRUE(join(src / "big.png", out / "arch.pak"));
}

// Index offsets are 32-bit ints: an archive that would reach past 2 GiB takes
// nothing more, and one already past it (sizes a 32-bit long cannot hold)
// must not be taken for an empty or a short one. The archives are sparse.
TEST_F(Join, AnArchiveThatWouldPass2GiBTakesNothingAndKeepsItsLength) {
  // With the 14 bytes of a.png the first size would reach 2^31 + 10. The second is negative when
  // cut to a signed 32-bit number, and the third becomes 5, which looks like a short archive.
  const std::uintmax_t sizes[] = {(1ull << 31) - 4, (1ull << 31) + 10, (1ull << 32) + 5};
  // A join into another archive creates an index, so that there is something to compare after each
  // refusal.
  ASSERT_TRUE(join(src / "b.ccbi", out / "small.pak"));
  const auto indexBefore = readFile(out / BigFile::kPatchIndexName);
  for (std::uintmax_t size : sizes) {
    SCOPED_TRACE(size);
    const auto archive = out / "huge.pak";
    { std::ofstream create(archive); }
    std::filesystem::resize_file(archive, size);
    std::string error;
    EXPECT_FALSE(join(src / "a.png", archive, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(std::filesystem::file_size(archive), size);
    EXPECT_EQ(readFile(out / BigFile::kPatchIndexName), indexBefore);
    // The next size has to start from a new file.
    std::filesystem::remove(archive);
  }
}

TEST_F(Join, ArchiveThatCannotBeOpenedFailsBeforeAnythingChanges) {
  ASSERT_TRUE(join(src / "a.png", out / "arch.pak"));
  const auto indexBefore = readFile(out / BigFile::kPatchIndexName);
  // A folder in the archive's place makes opening fail even for a user whom file permissions would
  // not stop.
  std::filesystem::create_directories(out / "folder.pak");
  std::string error;
  EXPECT_FALSE(join(src / "b.ccbi", out / "folder.pak", &error));
  EXPECT_NE(error.find("cannot be opened"), std::string::npos);
  EXPECT_EQ(readFile(out / BigFile::kPatchIndexName), indexBefore);
}

TEST(GetFileData, ReadsWholeFilesAndRefusesMissingArguments) {
  // This test does not use the fixture, so it makes its own folder, named by process id, and
  // removes it at the end.
  const auto dir = std::filesystem::temp_directory_path() / ("getfiledata-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string created = (dir / "created").string();
  unsigned long size = 99;
  unsigned char* bytes = BigFile::getFileData(created.c_str(), "ab+", &size);
  // An empty file gives a non-null buffer with size 0, which sets it apart from a failure, where
  // the pointer is null. The caller releases the buffer with free in both successful reads.
  EXPECT_NE(bytes, nullptr) << "an append mode creates the file";
  EXPECT_EQ(size, 0u);
  std::free(bytes);
  EXPECT_TRUE(std::filesystem::exists(created));
  writeFile(created, bytesOf("12345"));
  bytes = BigFile::getFileData(created.c_str(), "rb", &size);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "12345");
  std::free(bytes);
  EXPECT_EQ(BigFile::getFileData(nullptr, "rb", &size), nullptr);
  EXPECT_EQ(BigFile::getFileData(created.c_str(), nullptr, &size), nullptr);
  EXPECT_EQ(BigFile::getFileData(created.c_str(), "rb", nullptr), nullptr);
  EXPECT_EQ(BigFile::getFileData((dir / "none").string().c_str(), "rb", &size), nullptr);
  // The successful read left 5 here, so the 0 shows that failure clears the size as well.
  EXPECT_EQ(size, 0u);
  std::filesystem::remove_all(dir);
}

}  // namespace
