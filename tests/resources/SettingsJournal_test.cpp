/*
 * Exercises the settings journal on a real file in a temporary folder: what can be appended, what
 * survives closing and reopening, and where reading stops when bytes are damaged. The fixture
 * supplies the path and an error string, and recordsOf() turns a journal into a list that can be
 * compared whole. A journal is closed, by scope or by close(), before its file is patched or
 * opened again, so the later open works from the file and not from what the earlier object still
 * held.
 */
#include "resources/SettingsJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ResourcesTestSupport.h"

namespace ge::detail {
namespace {

using restest::TempDir;
using Kind = SettingsStore::Kind;

// Defaulted equality compares key, kind and value together, so one vector comparison checks a
// whole journal, order included.
struct Seen {
  std::string key;
  Kind kind;
  int64_t value;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> recordsOf(const SettingsJournal& journal) {
  std::vector<Seen> out;
  journal.visit([&](const std::string& key, Kind kind, int64_t value) { out.push_back({key, kind, value}); });
  return out;
}

class SettingsJournalTest : public ::testing::Test {
 protected:
  std::string path() const { return dir.file("UserDefault.sqlite-sets"); }
  // folded is the newest generation the store file has already taken. Clearing error first keeps
  // the message of an earlier open out of this one's checks.
  SettingsJournal::OpenStatus open(SettingsJournal& journal, uint64_t folded = 0) {
    error.clear();
    return journal.open(path(), folded, error);
  }
  void patchFile(size_t at, const std::string& bytes) {
    // Opening for reading as well as writing keeps the existing bytes. With std::ios::out alone
    // the file would be truncated, and the test would meet an empty journal instead of a damaged
    // one.
    std::fstream f(path(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    f << bytes;
  }

  TempDir dir;
  std::string error;
};

TEST_F(SettingsJournalTest, RecordsAreReadBackInOrderAfterTheMappingIsGone) {
  {
    SettingsJournal journal;
    ASSERT_EQ(open(journal), SettingsJournal::OpenStatus::Open) << error;
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_TRUE(journal.append("isSoundOn", Kind::Bool, 0));
    EXPECT_TRUE(journal.append("unlockScore_04", Kind::Integer, -30));
    // 2^40 does not fit in 32 bits, so a value narrowed on the way to the file or back would show
    // here.
    EXPECT_TRUE(journal.append("unlockScore_04", Kind::Integer, 1LL << 40));
  }
  // Three records already give the full size, so the file's length says nothing about how many
  // records it holds.
  EXPECT_EQ(std::filesystem::file_size(path()), SettingsJournal::kFileSize);
  SettingsJournal again;
  ASSERT_EQ(open(again), SettingsJournal::OpenStatus::Open);
  EXPECT_EQ(recordsOf(again), (std::vector<Seen>{{"isSoundOn", Kind::Bool, 0},
                                                  {"unlockScore_04", Kind::Integer, -30},
                                                  {"unlockScore_04", Kind::Integer, 1LL << 40}}));
  EXPECT_TRUE(again.append("next", Kind::Integer, 1)) << "appends go on after the last record";
  EXPECT_EQ(again.size(), 4u);
}

// A record a kill cut short fails its check: the journal ends before it, and
// nothing after it counts either.
TEST_F(SettingsJournalTest, ARecordThatFailsItsCheckEndsTheJournal) {
  const struct {
    const char* label;
    size_t offsetInSlot;  // a byte of the second record
  } cases[] = {{"its key", 20}, {"its value", 50}, {"its check", 60}, {"its index", 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Without this, a case would append to the damaged journal the case before it left behind.
    std::filesystem::remove(path());
    {
      SettingsJournal journal;
      ASSERT_EQ(open(journal), SettingsJournal::OpenStatus::Open);
      for (int i = 0; i < 3; ++i) journal.append("key_" + std::to_string(i), Kind::Integer, i);
    }
    // The second record starts at twice the slot size, so key_0 has slot 1 and slot 0 holds no
    // record. Only key_1 is damaged, yet key_2 must disappear with it.
    patchFile(SettingsJournal::kSlotSize * 2 + c.offsetInSlot, "\x5a");
    SettingsJournal journal;
    ASSERT_EQ(open(journal), SettingsJournal::OpenStatus::Open);
    EXPECT_EQ(recordsOf(journal), (std::vector<Seen>{{"key_0", Kind::Integer, 0}}));
  }
}

TEST_F(SettingsJournalTest, AGenerationTheStoreHasTakenReadsAsEmpty) {
  uint64_t generation = 0;
  {
    SettingsJournal journal;
    ASSERT_EQ(open(journal, 6), SettingsJournal::OpenStatus::Open);
    EXPECT_EQ(journal.generation(), 7u) << "a new journal starts after what the store took";
    journal.append("a", Kind::Integer, 1);
    generation = journal.generation();
  }
  SettingsJournal journal;
  // generation is 7 here. Passing 7 as already taken hides the record "a" and moves the journal on
  // to 8.
  ASSERT_EQ(open(journal, generation), SettingsJournal::OpenStatus::Open);
  EXPECT_TRUE(recordsOf(journal).empty());
  EXPECT_EQ(journal.generation(), generation + 1);
  journal.append("b", Kind::Integer, 2);
  journal.clear();
  EXPECT_TRUE(recordsOf(journal).empty());
  journal.close();
  // Records of generation 8 would still count when 7 is passed, so the emptiness has to come from
  // clear().
  ASSERT_EQ(open(journal, generation), SettingsJournal::OpenStatus::Open);
  EXPECT_TRUE(recordsOf(journal).empty()) << "a cleared journal stays empty";
}

TEST_F(SettingsJournalTest, TakesRecordsUpToItsCapacityAndKeysThatFit) {
  SettingsJournal journal;
  ASSERT_EQ(open(journal), SettingsJournal::OpenStatus::Open);
  const std::string longest(SettingsJournal::kMaxKeyLength, 'k');
  EXPECT_FALSE(journal.append(longest + "k", Kind::Integer, 1));
  EXPECT_TRUE(journal.append(longest, Kind::Integer, 1));
  // Ends only when append() refuses. The longest key took one place, which leaves kCapacity - 1
  // for these.
  while (journal.append("fill", Kind::Bool, 1)) {
  }
  EXPECT_TRUE(journal.full());
  EXPECT_EQ(journal.size(), SettingsJournal::kCapacity);
  journal.close();
  ASSERT_EQ(open(journal), SettingsJournal::OpenStatus::Open);
  EXPECT_EQ(journal.size(), SettingsJournal::kCapacity);
  EXPECT_EQ(recordsOf(journal).front().key, longest);
}

TEST_F(SettingsJournalTest, AFileThatIsNotAWholeJournalIsMadeAgainAndSaysSo) {
  const struct {
    const char* label;
    std::string contents;
  } cases[] = {{"too short", "GESETS1"},
               {"wrong header", std::string(SettingsJournal::kFileSize, '\x01')},
               {"empty", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    dir.write("UserDefault.sqlite-sets", c.contents);
    SettingsJournal journal;
    ASSERT_EQ(open(journal), SettingsJournal::OpenStatus::Open);
    // The open succeeds and still fills error: the text here is a notice, so callers must judge
    // failure by the returned status.
    EXPECT_NE(error.find("was not a whole journal of sets"), std::string::npos) << error;
    EXPECT_TRUE(recordsOf(journal).empty());
    EXPECT_TRUE(journal.append("a", Kind::Integer, 1));
    EXPECT_EQ(std::filesystem::file_size(path()), SettingsJournal::kFileSize);
  }
}

TEST_F(SettingsJournalTest, AFolderItCannotWriteInLeavesItClosed) {
  SettingsJournal journal;
  EXPECT_EQ(journal.open(dir.file("no-such-folder/UserDefault.sqlite-sets"), 0, error),
            SettingsJournal::OpenStatus::Failed);
  EXPECT_FALSE(journal.isOpen());
  EXPECT_FALSE(journal.append("a", Kind::Integer, 1));
  EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

}  // namespace
}  // namespace ge::detail
