#pragma once
// The persistent settings store: bool and integer values by key.
//
// Backed by SQLite in getWritablePath() + "UserDefault.sqlite"; every set is
// its own committed transaction, so a process killed at any moment loses no
// completed set. This process is the store's only writer, so values are
// mirrored in memory from the open on and a get never touches the database.
// A store that cannot be opened or is damaged is moved aside (kept, logged)
// and the game goes on from the defaults. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "resources/UserDefaultStore.h"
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
  // Sets are already durable; this only folds the journal into the store file.
  void flush();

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
  bool tryOpen(bool& busy);
  void moveAside();
  const Value* find(const char* key) const;
  void set(const char* key, Value value);

  std::string _path;
  detail::SettingsStore _store;
  Mirror _values;
  WriteObserver _observer;
};

}  // namespace ge
