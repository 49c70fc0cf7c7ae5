// The bigfile tool: argument errors, and pack / verify / list / cat / join on
// a small asset tree, read back through the engine's hooked reader.

#include <gtest/gtest.h>

#include <sstream>

#include "engine-changes/archive/ArchiveReadHook.h"
#include "platform/ArchiveFixture.h"
#include "tools/bigfile/Cli.h"

namespace {

using namespace archive_test;

// Only the eight signature bytes are genuine PNG. That is enough for the tool, which judges by how
// the contents begin, and makes damage to the first byte noticeable.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";
const std::string kPlist = R"(<?xml version="1.0"?><plist version="1.0"><dict><key>k</key><string>v</string></dict></plist>)";

class Bigfile : public ArchiveTest {
 protected:
  struct Result {
    int status;
    std::string out, err;
  };
  // Calls the tool in this process and collects its output. The local streams hide the member out,
  // which is the output folder. Both singletons are reset afterwards, so anything a test set up on
  // them before a run is gone.
  Result run(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = bigfile_cli::run(args, out, err);
    BigFile::resetForTests();  // each command is a process of its own
    ge::FileUtils::resetForTests();
    return {status, out.str(), err.str()};
  }
  void SetUp() override {
    // Has to come first, because root, which the paths below are built on, belongs to the base
    // fixture.
    ArchiveTest::SetUp();
    src = root / "src";
    out = root / "out";
    // The tree has nested folders, several kinds of file and one file at the top level. The file
    // names are distinct even without their folders, which packing relies on.
    writeFile(src / "img" / "a.png", bytesOf(kPng));
    writeFile(src / "img" / "sub" / "b.png", bytesOf(kPng + "b"));
    writeFile(src / "ccb" / "UI" / "SelectGun.ccbi", bytesOf("layout"));
    writeFile(src / "data" / "config.plist", bytesOf(kPlist));
    writeFile(src / "sounds" / "shot.mp3", bytesOf("ID3 sound"));
    writeFile(src / "top.txt", bytesOf("top level"));
  }
  Result pack() { return run({"pack", "--package", kPack, src.string(), out.string()}); }
  // The packed folder as the game sees it.
  void useOutAsAssets() {
    // Call this after the last run(), which would undo it. The pack name has to be the one given
    // to pack(), since the same name is needed to read the archives back.
    BigFile::setPackName(kPack);
    ge::FileUtils::getInstance()->setSearchPaths({out.string()});
    ge::FileUtils::getInstance()->setWritablePath(writable.string());
    ge::installArchiveReadHook();
  }
  std::filesystem::path src, out;
};

TEST_F(Bigfile, BadUsageExitsWithStatus2AndSaysWhy) {
  // The rows go from mistakes on the command line, such as a missing or surplus argument, to
  // well-formed commands whose paths do not exist. Both kinds end with the same status.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frob"},
      {"pack"},
      {"pack", "--package"},
      {"pack", "a", "b"},
      {"pack", "--package", "p", "a", "b", "c"},
      {"list", "index"},
      {"verify", "--zzz", "dir"},
      {"cat", "--package", "p", "name"},
      {"verify", "dir", "--search", "x"},
      {"pack", "--package", "p", "/nonexistent/src", "/tmp/x"},
      {"list", "--package", "p", "/nonexistent/filesconf.json"},
      {"verify", "/nonexistent"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const Result r = run(args);
    EXPECT_EQ(r.status, bigfile_cli::kBadInput);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(r.err.rfind("bigfile: ", 0), 0u) << r.err;
  }
  EXPECT_EQ(run({"--help"}).status, bigfile_cli::kOk);
}

TEST_F(Bigfile, PackedFolderServesEveryFileThroughTheHookedReader) {
  const Result packed = pack();
  ASSERT_EQ(packed.status, 0) << packed.err;
  useOutAsAssets();
  auto* files = ge::FileUtils::getInstance();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"img/a.png", kPng}, {"img/sub/b.png", kPng + "b"}, {"ccb/UI/SelectGun.ccbi", "layout"}, {"top.txt", "top level"}};
  for (const auto& [name, contents] : expected) EXPECT_EQ(files->getStringFromFile(name), contents) << name;
  EXPECT_EQ(files->getValueMapFromFile("data/config.plist").at("k").asString(), "v");
  // The index is asked for the bare file name, without the sounds folder, while the reads above go
  // by path.
  char* where = BigFile::getInstance()->getOffsetAndLen("shot.mp3");
  char* tar = BigFile::getInstance()->readTarNameFromConf("shot.mp3");
  ASSERT_NE(where, nullptr);
  const std::string archive = textOf(*readFile(out / tar));
  // The text begins with the offset, and stoul stops at the first character that is not a digit.
  // The 9 is the length of "ID3 sound", so the bytes are compared straight from the archive.
  EXPECT_EQ(archive.substr(std::stoul(where), 9), "ID3 sound") << "MP3 stored in clear";
  // Both strings were handed over to the caller and are released with free, not delete.
  std::free(where);
  std::free(tar);
}

TEST_F(Bigfile, VerifyPassesAPackAndFindsDamage) {
  ASSERT_EQ(pack().status, 0);
  Result r = run({"verify", "--package", kPack, out.string()});
  EXPECT_EQ(r.status, 0) << r.out;
  // The space before the 0 matters: without it "10 problems" would match as well.
  EXPECT_NE(r.out.find(" 0 problems"), std::string::npos) << r.out;
  // An intact pack fails to verify under another package name, and as bad input, not as damage
  // found.
  EXPECT_EQ(run({"verify", "--package", "com.wrong.app", out.string()}).status, bigfile_cli::kBadInput);

  Bytes img = *readFile(out / "img_0.pak");
  // The first byte of the archive belongs to a.png, so flipping it spoils that file's signature
  // while the index stays correct.
  img[0] ^= 0xff;
  writeFile(out / "img_0.pak", img);
  r = run({"verify", "--package", kPack, out.string()});
  EXPECT_EQ(r.status, bigfile_cli::kFound);
  EXPECT_NE(r.out.find("bad: a.png in img_0.pak: contents do not look like a png file"), std::string::npos) << r.out;
  // Four bytes are fewer than a.png alone needs (8 of signature and 7 of text), so its indexed
  // range now runs past the end.
  img.resize(4);
  writeFile(out / "img_0.pak", img);
  r = run({"verify", "--package", kPack, out.string()});
  EXPECT_NE(r.out.find("lies outside the archive"), std::string::npos) << r.out;
}

TEST_F(Bigfile, PackSplitsLargeFoldersIntoArchivesOfAboutOneMebibyte) {
  // Two of these make 1200 KiB, more than a mebibyte, so no two should share an archive.
  for (int k = 0; k < 3; ++k) writeFile(src / "img" / ("big" + std::to_string(k) + ".bin"), Bytes(600 * 1024, 'x'));
  ASSERT_EQ(pack().status, 0);
  size_t archives = 0;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    if (entry.path().extension() != ".pak") continue;
    ++archives;
    // Looser than a mebibyte, because the limit is approximate. It would even let two big files
    // through at 1200 KiB; the count below is what catches that, as sharing would give 2 + 4
    // archives and not 7.
    EXPECT_LE(entry.file_size(), 1300u * 1024) << entry.path();
  }
  EXPECT_GE(archives, 3u + 4u) << "three big files apart, plus ccb, data, root and sounds";
}

// Files are found by their bare names, so two different a.png files in separate folders cannot
// both be served.
TEST_F(Bigfile, PackRefusesNamesThatWouldCollideAndForeignOutputFolders) {
  writeFile(src / "img" / "other" / "a.png", bytesOf("a different a.png"));
  Result r = pack();
  EXPECT_EQ(r.status, bigfile_cli::kBadInput);
  EXPECT_NE(r.err.find("share the name a.png"), std::string::npos) << r.err;

  writeFile(src / "img" / "other" / "a.png", bytesOf(kPng));  // same bytes: served by the first copy
  ASSERT_EQ(pack().status, 0);

  // A file that pack did not write makes it refuse the folder, and the file has to survive the
  // refusal.
  writeFile(out / "notes.txt", bytesOf("mine"));
  EXPECT_EQ(pack().status, bigfile_cli::kBadInput);
  EXPECT_TRUE(std::filesystem::exists(out / "notes.txt"));
  // An output folder inside the source is refused too, since its archives would become part of the
  // tree being packed.
  EXPECT_EQ(run({"pack", "--package", kPack, src.string(), (src / "packed").string()}).status,
            bigfile_cli::kBadInput);
}

TEST_F(Bigfile, CatReadsOneFileLikeTheEngine) {
  ASSERT_EQ(pack().status, 0);
  Result r = run({"cat", "ccb/UI/SelectGun.ccbi", "--package", kPack, "--search", out.string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "layout");
  writeFile(root / "loose" / "ccb" / "UI" / "SelectGun.ccbi", bytesOf("loose layout"));
  // --search takes several folders and the first match wins, so the loose file hides the packed
  // one.
  r = run({"cat", "ccb/UI/SelectGun.ccbi", "--package", kPack, "--search", (root / "loose").string(), out.string()});
  EXPECT_EQ(r.out, "loose layout");
  // A file that is not there gives kFound, the status verify uses for damage, and not the one for
  // bad usage.
  EXPECT_EQ(run({"cat", "img/none.png", "--package", kPack, "--search", out.string()}).status, bigfile_cli::kFound);
}

TEST_F(Bigfile, JoinThenListShowsTheNewEntry) {
  // Nothing has been packed in this test, so the folder has to be made by hand before join writes
  // into it.
  std::filesystem::create_directories(out);
  Result r = run({"join", "--package", kPack, (src / "top.txt").string(), (out / "patch.lua").string(), "b", "t",
                  out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  r = run({"list", "--package", kPack, (out / "floorsconf.json").string()});
  // The columns are name, archive, start, length and the b given to join. The archive is new, so
  // the entry starts at 0, and "top level" is 9 bytes long.
  EXPECT_EQ(r.out, "top.txt\tpatch.lua\t0\t9\tb\n");
  // A source that does not exist is bad input, even though the archive and its index are in place
  // by now.
  r = run({"join", "--package", kPack, (src / "none").string(), (out / "patch.lua").string(), "b", "t", out.string()});
  EXPECT_EQ(r.status, bigfile_cli::kBadInput);
  EXPECT_NE(r.err.find("cannot be read"), std::string::npos);
}

}  // namespace
