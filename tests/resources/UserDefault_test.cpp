/*
 * Checks that settings outlive the object that holds them: values are set, the store is closed or
 * its process ends, and a fresh instance must read them back from disk. The singleton is the
 * shared state: resetForTests() ends one life of the store, and the next getInstance() opens its
 * files under FileUtils' writable folder, which must be set by then. Later tests damage, replace
 * or lock those files while no instance is open, then check what the next open logs, keeps or
 * moves aside.
 */
#include "resources/UserDefault.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ResourcesTestSupport.h"
#include "resources/FileUtils.h"
#include "resources/SettingsJournal.h"

namespace ge {
namespace {

namespace fs = std::filesystem;
using restest::LogTap;
using restest::readFile;
using restest::TempDir;

class UserDefaultTest : public ::testing::Test {
 protected:
  // The folder is set before the store is reset, so the first store() call in a test opens inside
  // this test's own directory.
  void SetUp() override {
    FileUtils::resetForTests();
    FileUtils::getInstance()->setWritablePath(dir.path());
    UserDefault::resetForTests();
  }
  // The store goes first, while the folder it may still write to exists; dir is removed only when
  // the fixture is destroyed.
  void TearDown() override {
    UserDefault::resetForTests();
    FileUtils::resetForTests();
  }

  // Looks the instance up on each call, so a test can go on using store() after reopen() without
  // holding a reference to the old one.
  UserDefault& store() { return *UserDefault::getInstance(); }
  // Only ends the current instance. The files are opened again by the next store() call, which
  // leaves room to change them in between.
  void reopen() { UserDefault::resetForTests(); }
  std::string storePath() const { return dir.file("UserDefault.sqlite"); }

  TempDir dir;
};

TEST_F(UserDefaultTest, AbsentKeysReadAsTheirDefaults) {
  EXPECT_TRUE(store().getBoolForKey("isSoundOn", true));
  // The same key now reads false, so the default of true given just before was returned without
  // being stored.
  EXPECT_FALSE(store().getBoolForKey("isSoundOn"));
  EXPECT_EQ(store().getIntegerForKey("lastGameMode", 1), 1);
  EXPECT_EQ(store().getIntegerForKey("lastGameMode"), 0);
  EXPECT_EQ(store().getStorePath(), storePath());
}

TEST_F(UserDefaultTest, ValuesSurviveAReopen) {
  store().setBoolForKey("isSoundOn", false);
  store().setBoolForKey("isVibrateOn", true);
  store().setIntegerForKey("unlockScore_04", -30);
  store().setIntegerForKey("lastGameMode", 2);
  store().setIntegerForKey("lastGameMode", 3);  // the last set wins
  reopen();
  EXPECT_FALSE(store().getBoolForKey("isSoundOn", true));
  EXPECT_TRUE(store().getBoolForKey("isVibrateOn", false));
  EXPECT_EQ(store().getIntegerForKey("unlockScore_04", 0), -30);
  EXPECT_EQ(store().getIntegerForKey("lastGameMode", 1), 3);
}

TEST_F(UserDefaultTest, BoolAndIntegerReadEachOther) {
  store().setBoolForKey("b", true);
  store().setIntegerForKey("n", 5);
  store().setIntegerForKey("zero", 0);
  reopen();
  // The default of 9 tells a converted true, which reads as 1, from a key that was not found.
  EXPECT_EQ(store().getIntegerForKey("b", 9), 1);
  EXPECT_TRUE(store().getBoolForKey("n", false));
  EXPECT_FALSE(store().getBoolForKey("zero", true));
}

TEST_F(UserDefaultTest, ReopenFollowsTheWritableFolder) {
  store().setIntegerForKey("k", 1);
  TempDir other;
  FileUtils::getInstance()->setWritablePath(other.path());
  reopen();
  // The key stayed in the first folder, so the default comes back. This read is also what opens
  // the store in the new folder, and the next check relies on it.
  EXPECT_EQ(store().getIntegerForKey("k", -1), -1);
  EXPECT_TRUE(fs::exists(other.file("UserDefault.sqlite")));
}

TEST_F(UserDefaultTest, KeysAreDataNeverSql) {
  const std::vector<std::string> keys = {
      "it's", "say \"hi\"", "x'); DROP TABLE settings; --", "%s%n%d", "", "key with spaces", "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87",
  };
  store().setIntegerForKey("plain", 42);
  // Each key gets its own number, 100 for the first and 101 for the second, so two keys that ran
  // together in the store would show as a wrong value. "plain" shows that the table itself is
  // still there.
  for (size_t i = 0; i < keys.size(); ++i) store().setIntegerForKey(keys[i].c_str(), static_cast<int>(i) + 100);
  reopen();
  EXPECT_EQ(store().getIntegerForKey("plain"), 42);
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(store().getIntegerForKey(keys[i].c_str(), -1), static_cast<int>(i) + 100) << keys[i];
  }
}

TEST_F(UserDefaultTest, TheObserverSeesEverySetAfterItIsStored) {
  std::vector<std::pair<std::string, Value>> seen;
  store().setWriteObserver([&](const std::string& key, const Value& value) {
    // Reads back through the store from inside the callback: the new value must already be visible
    // by then. The default of -99 keeps a missing key from passing as false or 0.
    EXPECT_EQ(store().getIntegerForKey(key.c_str(), -99), value.asInt()) << "observer before the store";
    seen.emplace_back(key, value);
  });
  store().setBoolForKey("isSoundOn", false);
  store().setBoolForKey("isSoundOn", false);  // unchanged, still a set
  store().setIntegerForKey("unlockScore_05", 0);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(std::string("isSoundOn"), Value(false)));
  EXPECT_EQ(seen[1], std::make_pair(std::string("isSoundOn"), Value(false)));
  EXPECT_EQ(seen[2], std::make_pair(std::string("unlockScore_05"), Value(0)));
}

TEST_F(UserDefaultTest, TheStoreIsAWalDatabase) {
  store().setIntegerForKey("k", 1);
  store().flush();
  reopen();  // an open store holds its file exclusively
  // The journal mode is recorded in the database file, so a separate read-only connection can ask
  // for it after the store has closed.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(storePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
  sqlite3_finalize(s);
  sqlite3_close(db);
}

// A child sets keys one after another, reporting each completed set; the
// parent kills it mid-stream. Every reported set must be in the store.
TEST_F(UserDefaultTest, AKilledWriterLosesNoCompletedSet) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    // The store is first opened in the child. A SQLite connection must not be carried across
    // fork(), so this test leaves store() alone until then.
    UserDefault* s = UserDefault::getInstance();
    for (int i = 0; i < 10'000'000; ++i) {
      std::string key = "key_" + std::to_string(i);
      if (i % 2) {
        s->setBoolForKey(key.c_str(), true);
      } else {
        s->setIntegerForKey(key.c_str(), i);
      }
      // Reports i only after its set has returned, so a number in the pipe stands for a completed
      // set. A full pipe blocks the child, which keeps it from running far ahead of the parent.
      if (::write(fds[1], &i, sizeof i) != sizeof i) break;
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  // -1 means nothing reported yet. The parent has closed its own write end, so once the child is
  // dead and the pipe is drained, read() returns 0 and the second loop ends.
  int last = -1, report = 0;
  while (last < 300 && ::read(fds[0], &report, sizeof report) == sizeof report) last = report;
  ::kill(pid, SIGKILL);
  while (::read(fds[0], &report, sizeof report) == sizeof report) last = report;  // sent before it died
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child that ran out of keys or failed to write would have exited normally, and the test would
  // then prove nothing about a kill.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed mid-stream";
  ASSERT_GE(last, 300);

  LogTap tap;
  UserDefault* s = UserDefault::getInstance();
  // Nothing may be logged on this open: what a killed writer leaves behind is an ordinary state,
  // not damage.
  EXPECT_FALSE(tap.contains("SETTINGS:")) << tap.lines()[0];
  // Stops at the last reported key. The set after it may or may not have been finished when the
  // kill came, so it is not judged.
  for (int i = 0; i <= last; ++i) {
    std::string key = "key_" + std::to_string(i);
    if (i % 2) {
      ASSERT_TRUE(s->getBoolForKey(key.c_str(), false)) << key << " of " << last;
    } else {
      ASSERT_EQ(s->getIntegerForKey(key.c_str(), -1), i) << key << " of " << last;
    }
  }
}

// A child that never closes the store, as a killed process, sets more
// values than the journal of sets holds: the full journal is folded into the
// store file and starts again, and nothing set is lost on the way.
TEST_F(UserDefaultTest, SetsPastAFullJournalSurviveAnExitWithoutClosing) {
  // Enough to fill the journal twice with ten sets left over, so it has to be emptied more than
  // once.
  const int sets = static_cast<int>(detail::SettingsJournal::kCapacity) * 2 + 10;
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    UserDefault* s = UserDefault::getInstance();
    for (int i = 0; i < sets; ++i) s->setIntegerForKey(("unlockScore_" + std::to_string(i % 700)).c_str(), i);
    // One character longer than the journal accepts, so this value needs a route that does not
    // pass through it.
    s->setBoolForKey(std::string(detail::SettingsJournal::kMaxKeyLength + 1, 'k').c_str(), true);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_TRUE(fs::exists(storePath() + "-sets"));
  for (int key = 0; key < 700; ++key) {
    // Finds the largest i below sets with i % 700 == key, the last value that key was given. Were
    // sets 2000, key 5 would step through 705 to 1405, as 2105 is too large. This needs sets to be
    // at least 700, or some keys would never have been set.
    int last = key;
    while (last + 700 < sets) last += 700;
    ASSERT_EQ(store().getIntegerForKey(("unlockScore_" + std::to_string(key)).c_str(), -1), last) << key;
  }
  EXPECT_TRUE(store().getBoolForKey(std::string(detail::SettingsJournal::kMaxKeyLength + 1, 'k').c_str()))
      << "a key too long for the journal is stored the other way";
}

// Killed after the store file took a journal's records but before the journal
// was emptied: the store file knows that generation, so its records are not
// laid again over what was set after them.
TEST_F(UserDefaultTest, AJournalTheStoreFileHasTakenIsNotReadAgain) {
  store().setIntegerForKey("lastGameMode", 1);
  store().setIntegerForKey("lastGameMode", 2);
  // Taken while the store is open, so it holds the values 1 and 2 but not yet 3.
  const std::string journalWithTwo = readFile(storePath() + "-sets");
  store().setIntegerForKey("lastGameMode", 3);
  reopen();  // folds 3 with the journal's generation
  // Puts the older journal back while the store is closed. Its generation is one the store file
  // has recorded; if it were read again, lastGameMode would fall back to 2.
  std::ofstream(storePath() + "-sets", std::ios::binary | std::ios::trunc) << journalWithTwo;
  reopen();
  EXPECT_EQ(store().getIntegerForKey("lastGameMode"), 3);
}

// --- damaged stores ---

void fillStore(int keys) {
  for (int i = 0; i < keys; ++i) {
    UserDefault::getInstance()->setIntegerForKey(("isGunUnlcoked_0" + std::to_string(i)).c_str(), i);
  }
  // Closes the store so that the keys are in the store file itself before a caller damages its
  // bytes.
  UserDefault::resetForTests();
}

std::string garbage(size_t n) {
  std::string s;
  // Cycles through printable characters from '!' to 'z', starting "!(/", so the result is the same
  // on each run and does not begin with SQLite's file header.
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('!' + (i * 7) % 90);
  return s;
}

// apply must leave a damaged file at path and no open store, as the test reads the file straight
// afterwards.
struct Damage {
  const char* label;
  std::function<void(const std::string& path)> apply;
};

class UserDefaultDamage : public UserDefaultTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(UserDefaultDamage, IsMovedAsideAndTheGameStartsFromDefaults) {
  GetParam().apply(storePath());
  // Read before the store is opened, to compare with the copy that is moved aside.
  std::string damaged = readFile(storePath());

  LogTap tap;
  // fillStore() gave this key the value 1, so -1 shows that nothing was taken from the damaged
  // file.
  EXPECT_EQ(store().getIntegerForKey("isGunUnlcoked_01", -1), -1);
  EXPECT_TRUE(tap.contains("SETTINGS: cannot open")) << (tap.lines().empty() ? "" : tap.lines()[0]);
  EXPECT_TRUE(tap.contains("SETTINGS: moved the unreadable store"));
  ASSERT_TRUE(fs::exists(storePath() + ".corrupt-1"));
  EXPECT_EQ(readFile(storePath() + ".corrupt-1"), damaged);  // kept whole

  store().setIntegerForKey("after", 7);
  reopen();
  EXPECT_EQ(store().getIntegerForKey("after", 0), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UserDefaultDamage,
    ::testing::Values(Damage{"Garbage", [](const std::string& p) { std::ofstream(p) << garbage(8192); }},
                      Damage{"DamagedPage",
                             [](const std::string& p) {
                               fillStore(400);
                               std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
                               // Overwrites bytes 4096 to 8191 and leaves the header at the start
                               // intact, so the file still looks like a database until its
                               // contents are examined.
                               f.seekp(4096);
                               f << std::string(4096, '\xFF');
                             }},
                      Damage{"Truncated",
                             [](const std::string& p) {
                               fillStore(400);
                               // The extra 100 bytes make the file end inside a page: 40960 bytes
                               // would be cut to 20580.
                               fs::resize_file(p, fs::file_size(p) / 2 + 100);
                             }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UserDefaultTest, EachDamagedStoreGetsItsOwnName) {
  for (int round = 1; round <= 2; ++round) {
    reopen();
    // The sizes differ, 1001 and then 1002 bytes, so the size check below also shows that each
    // name holds its own round's file.
    std::ofstream(storePath()) << garbage(1000 + round);
    store().getBoolForKey("x");
    EXPECT_EQ(fs::file_size(storePath() + ".corrupt-" + std::to_string(round)), 1000u + round);
  }
}

TEST_F(UserDefaultTest, AnEmptyFileIsANewStoreNotADamagedOne) {
  // Creates a file of zero bytes, which SQLite takes as a new database.
  std::ofstream(storePath()).flush();
  LogTap tap;
  store().setIntegerForKey("k", 3);
  EXPECT_FALSE(tap.contains("SETTINGS:"));
  EXPECT_FALSE(fs::exists(storePath() + ".corrupt-1"));
  reopen();
  EXPECT_EQ(store().getIntegerForKey("k"), 3);
}

TEST_F(UserDefaultTest, AStoreHeldByAnotherConnectionIsLeftAlone) {
  store().setIntegerForKey("kept", 5);
  // The store must let go of its file first, or the second connection could not lock it.
  reopen();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(storePath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
            SQLITE_OK);

  LogTap tap;
  store().setIntegerForKey("memory", 1);
  EXPECT_TRUE(tap.contains("SETTINGS: cannot open"));
  EXPECT_FALSE(fs::exists(storePath() + ".corrupt-1"));
  EXPECT_EQ(store().getIntegerForKey("memory"), 1);  // the game goes on in memory
  EXPECT_EQ(store().getIntegerForKey("kept"), 5) << "what the held store holds is still read";

  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  // In exclusive locking mode the lock outlasts the COMMIT, so only closing the connection gives
  // the file back.
  sqlite3_close(other);
  reopen();  // closing stores what waited
  EXPECT_EQ(store().getIntegerForKey("kept"), 5);
  EXPECT_EQ(store().getIntegerForKey("memory"), 1);
}

TEST_F(UserDefaultTest, WithoutAUsableFolderSettingsLastInMemory) {
  std::string notADir = dir.write("file-not-folder", "x");
  // The path names a regular file, so no store can be created beneath it. Sets must still reach
  // memory and the observer, and the file must keep its contents.
  FileUtils::getInstance()->setWritablePath(notADir);
  LogTap tap;
  int calls = 0;
  store().setWriteObserver([&](const std::string&, const Value&) { ++calls; });
  store().setIntegerForKey("k", 4);
  EXPECT_EQ(store().getIntegerForKey("k"), 4);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(tap.contains("SETTINGS:"));
  EXPECT_EQ(readFile(notADir), "x");
}

}  // namespace
}  // namespace ge
