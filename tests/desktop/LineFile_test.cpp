// Output files written in whole lines: a disk that fills mid-write leaves the
// file at its last whole write, a failure is kept and named, and two paths
// to one file are told apart from two files.

#include "LineFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <fstream>
#include <sstream>

#include "SmallDisk.h"
#include "UsageError.h"

namespace gunsim {
namespace {

using gunsimtest::SmallDisk;

class TempDir {
 public:
  explicit TempDir(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
    _path = pattern;
  }
  ~TempDir() {
    // With an error code, a failed removal is dropped instead of thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  const std::filesystem::path& path() const { return _path; }
  std::filesystem::path operator/(const std::string& child) const { return _path / child; }
  std::string write(const std::string& name, const std::string& text) const {
    // The unnamed stream is flushed and closed when the statement ends, so a LineFile opened next
    // sees the whole text.
    std::ofstream(_path / name) << text;
    return (_path / name).string();
  }

 private:
  std::filesystem::path _path;
};

std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string numberedLine(int n) { return "line " + std::to_string(n) + " " + std::string(90, 'x') + "\n"; }

// Lines until the file refuses one; returns what was taken.
std::string writeUntilRefused(LineFile& file) {
  std::string taken;
  // The bound ends the loop if no write is ever refused; the caller's check of failed() then
  // reports it.
  for (int n = 0; n < 100000; ++n) {
    const std::string line = numberedLine(n);
    if (!file.write(line)) break;
    taken += line;
  }
  return taken;
}

// A file-size limit: a write past it is cut short (EFBIG) as a full disk
// cuts it, and needs no root. Its signal is ignored meanwhile.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &_previous);
    // SIGXFSZ kills the process by default, so it is ignored before the limit is lowered; the
    // write then returns an error.
    _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = _previous;
    // Only the soft limit is lowered. The hard one stays, which lets the destructor raise the soft
    // limit again without privileges.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back first, so the signal is still ignored for as long as the low limit
    // holds.
    setrlimit(RLIMIT_FSIZE, &_previous);
    std::signal(SIGXFSZ, _oldHandler);
  }

 private:
  rlimit _previous{};
  void (*_oldHandler)(int) = SIG_DFL;
};

TEST(LineFile, AWriteCutShortIsTakenBackAndNothingMoreIsWritten) {
  TempDir dir("linefile");
  const std::filesystem::path path = dir / "out.jsonl";
  SmallDisk disk;
  struct Case {
    std::string name;
    std::filesystem::path path;
    std::function<void()> limit;  // takes the room away
  };
  // Declared outside the lambda because the limit must outlast the call that sets it and stay in
  // force during the writes.
  std::unique_ptr<FileSizeLimit> sizeLimit;
  // Ten lines of 98 bytes make 980, so 20 bytes of the eleventh fit under 1000 and the cut falls
  // inside a line.
  std::vector<Case> cases = {{"a file-size limit mid-line", path, [&] {
                                sizeLimit = std::make_unique<FileSizeLimit>(1000);
                              }}};
  // A tmpfs may not be available to the test; that case is then left out with a note and the size
  // limit is still tested.
  if (disk.unusable().empty()) {
    cases.push_back({"a tmpfs with one page of room", disk / "out.jsonl", [&] { disk.fillLeaving(1); }});
  } else {
    std::cerr << "not on a full tmpfs: " << disk.unusable() << "\n";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<LineFile> file = LineFile::open(c.path.string(), "the event log");
    // Runs while there is still room, so that the refusal comes from one of the line writes.
    file->startEmpty();
    c.limit();
    const std::string taken = writeUntilRefused(*file);
    // The limit covers the whole process, so it is lifted before the checks. It also shows that a
    // failed file stays failed once there is room again. For the tmpfs case this does nothing.
    sizeLimit.reset();
    EXPECT_TRUE(file->failed());
    // Without this, a file that refused its very first line would pass the comparison below as
    // empty against empty.
    EXPECT_FALSE(taken.empty());
    EXPECT_EQ(contents(c.path), taken) << "the file ends at its last whole line";
    // rfind with position 0 tests for a prefix; the reason after it differs between the two cases.
    EXPECT_EQ(file->failure().rfind("cannot write the event log " + c.path.string() + ": ", 0), 0u)
        << file->failure();
    EXPECT_FALSE(file->write("after\n")) << "nothing is written after a failure";
    EXPECT_EQ(contents(c.path), taken);
  }
}

TEST(LineFile, OnDevFullTheFirstWriteFailsWithTheReason) {
  // This device opens normally and fails each write with ENOSPC, so the error can only show at the
  // first write.
  std::unique_ptr<LineFile> file = LineFile::open("/dev/full", "the recording");
  file->startEmpty();
  EXPECT_FALSE(file->failed());
  EXPECT_EQ(file->failure(), "");
  EXPECT_FALSE(file->write("size 1280x720\n"));
  EXPECT_EQ(file->failure(), "cannot write the recording /dev/full: " + std::string(std::strerror(ENOSPC)));
}

TEST(LineFile, AnUnwritablePathIsAUsageError) {
  // The parent folder does not exist, so the failure must come from open() itself, before there is
  // an object to ask.
  EXPECT_THROW(LineFile::open("/nonexistent/folder/events.jsonl", "the event log"), UsageError);
}

// The lines between two flushes go out as one write: a chunk that does not
// fit leaves none of its lines.
TEST(LineFile, TheStreamWritesWhatWasFlushedTogetherOrNothingOfIt) {
  TempDir dir("linefile");
  const std::filesystem::path path = dir / "out.script";
  std::unique_ptr<LineFile> file = LineFile::open(path.string(), "the recording");
  LineFileStream out(*file);
  out << "size 1280x720\n" << "seed 1\n";
  out.flush();
  EXPECT_TRUE(out.good());
  {
    // The file already holds 21 bytes, which leaves 19. The 7 bytes of "wait 1" would fit alone,
    // but the chunk is 43 bytes, so even that line must be absent afterwards.
    FileSizeLimit limit(40);
    out << "wait 1\n" << "touch-down 10 20 0\n" << "touch-up 10 20 0\n";
    out.flush();
  }
  EXPECT_FALSE(out.good());
  EXPECT_TRUE(file->failed());
  EXPECT_EQ(contents(path), "size 1280x720\nseed 1\n");
}

TEST(LineFile, TellsOneFileThroughTwoPathsFromTwoFiles) {
  TempDir dir("linefile");
  const std::string file = dir.write("a", "");
  dir.write("b", "");
  // A hard link is a second name for the same file and a symlink is followed on opening, so
  // comparing path strings would miss both.
  std::filesystem::create_hard_link(file, dir / "hard");
  std::filesystem::create_symlink(file, dir / "soft");
  const struct {
    std::string other;
    bool same;
  } cases[] = {
      {file, true},
      {(dir.path() / "." / "a").string(), true},
      {(dir / "hard").string(), true},
      {(dir / "soft").string(), true},
      {(dir / "b").string(), false},
  };
  const std::unique_ptr<LineFile> first = LineFile::open(file, "the recording");
  for (const auto& c : cases) {
    // Both files are open at once here, and neither is emptied or written to.
    const std::unique_ptr<LineFile> second = LineFile::open(c.other, "the event log");
    EXPECT_EQ(first->isSameFileAs(*second), c.same) << c.other;
  }
  // Writes to a device go nowhere to be mixed.
  EXPECT_FALSE(LineFile::open("/dev/null", "a")->isSameFileAs(*LineFile::open("/dev/null", "b")));
}

TEST(LineFile, EmptiedOnlyWhenToldAndDiscardRemovesOnlyWhatItMade) {
  TempDir dir("linefile");
  const std::string old = dir.write("old", "an earlier run\n");
  std::unique_ptr<LineFile> kept = LineFile::open(old, "the event log");
  EXPECT_EQ(contents(old), "an earlier run\n") << "opening does not empty it";
  // The file was there before open(), so discard() must leave it and its text alone.
  kept->discard();
  EXPECT_EQ(contents(old), "an earlier run\n");

  const std::filesystem::path fresh = dir / "fresh";
  // Here open() created the file, so discard() takes it away again.
  LineFile::open(fresh.string(), "the event log")->discard();
  EXPECT_FALSE(std::filesystem::exists(fresh));

  std::unique_ptr<LineFile> used = LineFile::open(old, "the event log");
  // The old text goes at this call, so what is written next stands alone instead of following "an
  // earlier run".
  used->startEmpty();
  EXPECT_TRUE(used->write("new\n"));
  EXPECT_EQ(contents(old), "new\n");
}

}  // namespace
}  // namespace gunsim
