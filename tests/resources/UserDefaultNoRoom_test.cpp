// The settings store on a disk that stops taking writes: a small tmpfs filled
// to the last byte (needs root for the mount), and a file-size limit of zero
// (anyone). The player's progress is read, kept, and stored once there is room.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>

#include "ResourcesTestSupport.h"
#include "resources/FileUtils.h"
#include "resources/UserDefault.h"

namespace ge {
namespace {

namespace fs = std::filesystem;
using restest::LogTap;
using restest::readFile;

// A folder whose room can be taken away and given back.
class Disk {
 public:
  virtual ~Disk() = default;
  virtual std::string folder() const = 0;
  // Why the disk cannot be used here; empty when it can.
  virtual std::string unusable() const { return {}; }
  virtual void fill() = 0;
  virtual void free() = 0;
};

// A 256 KiB tmpfs: filled, a write fails with ENOSPC as on a full phone.
class FullTmpfs : public Disk {
 public:
  FullTmpfs() {
    std::string templ = (fs::temp_directory_path() / "ge-noroom-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) return;
    _dir = templ;
    if (::geteuid() != 0) {
      _why = "mounting a tmpfs needs root";
    } else if (::mount("tmpfs", _dir.c_str(), "tmpfs", 0, "size=256k") != 0) {
      _why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    } else {
      _mounted = true;
    }
  }
  ~FullTmpfs() override {
    if (_mounted) ::umount2(_dir.c_str(), MNT_DETACH);
    if (!_dir.empty()) ::rmdir(_dir.c_str());
  }
  std::string folder() const override { return _dir + "/"; }
  std::string unusable() const override { return _why; }
  void fill() override {
    const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, "f", 1) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
  }
  void free() override { ::unlink(filler().c_str()); }

 private:
  std::string filler() const { return _dir + "/filler"; }
  std::string _dir;
  std::string _why;
  bool _mounted = false;
};

// RLIMIT_FSIZE of zero: every write to a file fails with EFBIG. SIGXFSZ is
// ignored meanwhile, as it would end this test.
class NoFileSizeLeft : public Disk {
 public:
  NoFileSizeLeft() {
    std::string templ = (fs::temp_directory_path() / "ge-noroom-XXXXXX").string();
    if (::mkdtemp(templ.data()) != nullptr) _dir = templ;
    getrlimit(RLIMIT_FSIZE, &_previous);
    _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~NoFileSizeLeft() override {
    free();
    std::signal(SIGXFSZ, _oldHandler);
    std::error_code ec;
    fs::remove_all(_dir, ec);
  }
  std::string folder() const override { return _dir + "/"; }
  void fill() override {
    rlimit none = _previous;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  void free() override { setrlimit(RLIMIT_FSIZE, &_previous); }

 private:
  std::string _dir;
  rlimit _previous{};
  void (*_oldHandler)(int) = SIG_DFL;
};

enum class DiskKind { FullTmpfs, NoFileSizeLeft };

class UserDefaultNoRoom : public ::testing::TestWithParam<DiskKind> {
 protected:
  void SetUp() override {
    if (GetParam() == DiskKind::FullTmpfs) {
      disk = std::make_unique<FullTmpfs>();
    } else {
      disk = std::make_unique<NoFileSizeLeft>();
    }
    if (!disk->unusable().empty()) GTEST_SKIP() << disk->unusable();
    FileUtils::resetForTests();
    FileUtils::getInstance()->setWritablePath(disk->folder());
    UserDefault::resetForTests();
  }
  void TearDown() override {
    if (disk) disk->free();
    UserDefault::resetForTests();
    FileUtils::resetForTests();
    disk.reset();
  }

  UserDefault& store() { return *UserDefault::getInstance(); }
  void reopen() { UserDefault::resetForTests(); }
  std::string storePath() const { return disk->folder() + "UserDefault.sqlite"; }
  std::vector<std::string> settingsLines(const LogTap& tap) const {
    std::vector<std::string> out;
    for (const auto& line : tap.lines()) {
      if (line.rfind("SETTINGS:", 0) == 0) out.push_back(line);
    }
    return out;
  }
  bool anythingMovedAside() const {
    for (const auto& entry : fs::directory_iterator(disk->folder())) {
      if (entry.path().filename().string().find("corrupt") != std::string::npos) return true;
    }
    return false;
  }

  // The progress an earlier run left, closed as the game closes, or killed
  // with its journal not yet folded into the store file.
  void earlierRun(bool killed) {
    if (!killed) {
      store().setIntegerForKey("unlockScore_01", 40);
      store().setBoolForKey("isGunUnlcoked_01_02", true);
      reopen();
      return;
    }
    reopen();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      store().setIntegerForKey("unlockScore_01", 40);
      store().setBoolForKey("isGunUnlcoked_01_02", true);
      ::_exit(0);  // no destructor: the journal stays as a kill leaves it
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_TRUE(fs::exists(storePath() + "-wal"));
  }

  std::unique_ptr<Disk> disk;
};

TEST_P(UserDefaultNoRoom, AStoreThatCannotBeWrittenAtStartKeepsItsProgressAndStoresNewValuesOnceThereIsRoom) {
  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "the earlier run was killed" : "the earlier run closed the store");
    for (const auto& entry : fs::directory_iterator(disk->folder())) fs::remove(entry.path());
    earlierRun(killed);
    disk->fill();
    const std::string fileBefore = readFile(storePath());

    LogTap tap;
    EXPECT_EQ(store().getIntegerForKey("unlockScore_01", -1), 40) << "the stored progress is read";
    EXPECT_TRUE(store().getBoolForKey("isGunUnlcoked_01_02", false));
    for (int score = 41; score <= 45; ++score) store().setIntegerForKey("unlockScore_01", score);
    store().setBoolForKey("isSoundOn", false);
    EXPECT_EQ(store().getIntegerForKey("unlockScore_01"), 45) << "new values live in memory";
    EXPECT_FALSE(store().getBoolForKey("isSoundOn", true));
    EXPECT_EQ(store().unstoredCount(), 2u);
    const auto lines = settingsLines(tap);
    // Said once, not on every set: at the open, or at the first set when the
    // store opened but its first write failed.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("in memory until a write succeeds"), std::string::npos) << lines[0];
    EXPECT_FALSE(anythingMovedAside());
    EXPECT_EQ(readFile(storePath()), fileBefore) << "the good store is left as it was";

    disk->free();
    tap.clear();
    store().setIntegerForKey("lastGameMode", 2);  // the first set with room stores everything
    EXPECT_EQ(store().unstoredCount(), 0u);
    EXPECT_EQ(settingsLines(tap), std::vector<std::string>{"SETTINGS: stored the 3 values kept in memory in \"" +
                                                            storePath() + "\""});

    reopen();
    EXPECT_EQ(store().getIntegerForKey("unlockScore_01"), 45);
    EXPECT_TRUE(store().getBoolForKey("isGunUnlcoked_01_02", false));
    EXPECT_FALSE(store().getBoolForKey("isSoundOn", true));
    EXPECT_EQ(store().getIntegerForKey("lastGameMode"), 2);
    reopen();
  }
}

// Mid-run, sets go to the journal of sets, whose room was taken when it was
// made; the full disk shows when the journal is folded into the store file.
TEST_P(UserDefaultNoRoom, WritesThatFailMidRunAreKeptAndStoredByTheNextWriteThatWorks) {
  store().setIntegerForKey("unlockScore_03", 10);
  disk->fill();
  LogTap tap;
  store().setIntegerForKey("unlockScore_03", 11);
  store().setIntegerForKey("unlockScore_03", 12);
  store().setBoolForKey("newPlayerGuide_reload", true);
  store().flush();
  EXPECT_EQ(store().getIntegerForKey("unlockScore_03"), 12);
  const auto full = settingsLines(tap);
  ASSERT_EQ(full.size(), 1u);
  EXPECT_NE(full[0].find("SETTINGS: cannot store values in"), std::string::npos) << full[0];

  disk->free();
  store().setIntegerForKey("lastGameMode", 1);
  EXPECT_EQ(store().unstoredCount(), 0u);
  // A second time the disk fills, it is said again.
  disk->fill();
  tap.clear();
  store().setIntegerForKey("unlockScore_03", 13);
  store().flush();
  EXPECT_EQ(settingsLines(tap).size(), 1u);
  disk->free();

  reopen();  // closing stores what waits, too
  EXPECT_EQ(store().getIntegerForKey("unlockScore_03"), 13);
  EXPECT_TRUE(store().getBoolForKey("newPlayerGuide_reload"));
  EXPECT_EQ(store().getIntegerForKey("lastGameMode"), 1);
}

// No file yet and no room to make one: there is no connection to retry on.
TEST_P(UserDefaultNoRoom, ANewStoreOnAFullDiskIsMadeWhenThereIsRoom) {
  disk->fill();
  LogTap tap;
  store().setReopenInterval(std::chrono::milliseconds(0));
  store().setIntegerForKey("unlockScore_05", 3);
  store().setIntegerForKey("unlockScore_05", 4);
  EXPECT_EQ(store().getIntegerForKey("unlockScore_05"), 4);
  EXPECT_EQ(settingsLines(tap).size(), 1u);
  disk->free();
  store().setBoolForKey("isVibrationOn", false);
  EXPECT_EQ(store().unstoredCount(), 0u);
  reopen();
  EXPECT_EQ(store().getIntegerForKey("unlockScore_05"), 4);
  EXPECT_FALSE(store().getBoolForKey("isVibrationOn", true));
}

TEST_P(UserDefaultNoRoom, SetsRetryOpeningCheaplyAndCloseStoresWhatWaits) {
  disk->fill();
  store().setIntegerForKey("unlockScore_06", 1);
  disk->free();
  // Within the reopen interval a set does not try again...
  store().setIntegerForKey("unlockScore_06", 2);
  EXPECT_EQ(store().unstoredCount(), 1u);
  // ...but flush does, and so does closing.
  store().flush();
  EXPECT_EQ(store().unstoredCount(), 0u);
  store().setIntegerForKey("unlockScore_06", 3);
  reopen();
  EXPECT_EQ(store().getIntegerForKey("unlockScore_06"), 3);
}

TEST_P(UserDefaultNoRoom, TheStoredLineCountsTheValuesInWords) {
  const struct {
    std::vector<std::string> keys;
    std::string count;
  } cases[] = {
      {{"unlockScore_07"}, "1 value"},
      {{"unlockScore_07", "unlockScore_08"}, "2 values"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // A store opened on a full disk: what is set waits in memory.
    reopen();
    for (const auto& entry : fs::directory_iterator(disk->folder())) fs::remove(entry.path());
    disk->fill();
    for (const std::string& key : c.keys) store().setIntegerForKey(key.c_str(), static_cast<int>(c.keys.size()));
    disk->free();
    LogTap tap;
    store().flush();
    EXPECT_EQ(settingsLines(tap),
              std::vector<std::string>{"SETTINGS: stored the " + c.count + " kept in memory in \"" + storePath() + "\""});
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, UserDefaultNoRoom, ::testing::Values(DiskKind::FullTmpfs, DiskKind::NoFileSizeLeft),
                         [](const auto& info) {
                           return info.param == DiskKind::FullTmpfs ? "FullTmpfs" : "NoFileSizeLeft";
                         });

}  // namespace
}  // namespace ge
