#pragma once
// The persistent settings store: bool and integer values by key.
//
// Backed by SQLite in getWritablePath() + "UserDefault.sqlite". A set is in
// the file system before it returns, so a process killed at any moment loses
// no completed set: where the platform maps files into memory, as a record
// in the journal of sets beside the store ("UserDefault.sqlite-sets", see
// SettingsJournal.h), which is folded into the store file in one transaction
// when it is full and when the store is flushed or closed; elsewhere, and for
// the first set after an open or a failed write, as its own committed
// transaction. This process is the store's only writer, so values are
// mirrored in memory from the open on and a get never touches the database.
//
// Only a store that SQLite finds damaged is moved aside (kept, logged) for a
// fresh one. One that cannot be written for any other reason - a full disk,
// an I/O error, a lock, a read-only file - keeps its data: what it holds is
// read, new values wait in memory (logged once), and they are stored by the
// first later write that succeeds, at the latest when the store is flushed or
// closed. Main thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "resources/SettingsJournal.h"
#include "resources/SettingsStore.h"
#include "resources/Value.h"

namespace ge {

class UserDefault {
  struct Token {};

 public:
  using WriteObserver = std::function<void(const std::string& key, const Value& value)>;

  static UserDefault* getInstance();
  // Closes the store; the next getInstance() reopens it from the writable
  // folder as it is then.
  static void resetForTests();

  explicit UserDefault(Token);
  ~UserDefault();
  UserDefault(const UserDefault&) = delete;
  UserDefault& operator=(const UserDefault&) = delete;

  bool getBoolForKey(const char* key, bool def = false);
  int getIntegerForKey(const char* key, int def = 0);
  void setBoolForKey(const char* key, bool v);
  void setIntegerForKey(const char* key, int v);
  // Stores the values that are waiting for room, if they can be stored now,
  // and folds the journals into the store file. Sets that could be written
  // are already durable.
  void flush();
  // How many set values wait in memory for a write that succeeds.
  size_t unstoredCount() const { return _unstored.size(); }
  // Without a usable connection, sets try to open the store again at most
  // this often; flush and close always try.
  void setReopenInterval(std::chrono::milliseconds interval) { _reopenInterval = interval; }

  // Called after each set, with the value as set.
  void setWriteObserver(WriteObserver observer);

  // Where the store lives.
  const std::string& getStorePath() const { return _path; }

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  using Mirror = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

  void open();
  detail::SettingsStore::OpenResult tryOpen();
  std::string readWhatItHolds();
  // Copies stored rows into the mirror; without `replace`, a key the mirror
  // already holds keeps its value (set in this run, so newer than the file).
  detail::SettingsStore::RowVisitor mirrorRows(bool replace);
  void moveAside();
  void openJournal(bool replace);
  const Value* find(const char* key) const;
  void set(const char* key, Value value);
  bool journalSet(std::string_view key, const Value& value);
  std::vector<detail::SettingsStore::Row> rowsToStore() const;
  void storeUnstored(bool force);
  void reportUnstored(const std::string& why);

  std::string _path;
  detail::SettingsStore _store;
  detail::SettingsJournal _journal;
  // Sets go to the journal only after the store has taken a write, so a
  // store that cannot be written is found out by the next set.
  bool _journalTakesSets = false;
  Mirror _values;
  // Set values not yet in the store, by key: the latest of each.
  Mirror _unstored;
  bool _unstoredReported = false;
  std::chrono::milliseconds _reopenInterval{1000};
  std::chrono::steady_clock::time_point _nextReopen{};
  WriteObserver _observer;
};

}  // namespace ge
