#include "resources/UserDefault.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Log.h"
#include "resources/FileUtils.h"

namespace ge {

namespace {

constexpr const char* kStoreName = "UserDefault.sqlite";
constexpr const char* kJournalSuffix = "-sets";

std::unique_ptr<UserDefault>& instanceSlot() {
  static std::unique_ptr<UserDefault> instance;
  return instance;
}

// "1 value", "3 values": the store's lines are read by people.
std::string valuesCount(size_t count) { return std::to_string(count) + (count == 1 ? " value" : " values"); }

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
  auto& slot = instanceSlot();
  if (!slot) slot = std::make_unique<UserDefault>(Token{});
  return slot.get();
}

void UserDefault::resetForTests() { instanceSlot().reset(); }

UserDefault::UserDefault(Token) { open(); }

UserDefault::~UserDefault() {
  storeUnstored(true);
  _journal.close();
  _store.close();
}

bool UserDefault::getBoolForKey(const char* key, bool def) {
  const Value* v = find(key);
  return v ? v->asBool() : def;
}

int UserDefault::getIntegerForKey(const char* key, int def) {
  const Value* v = find(key);
  return v ? v->asInt() : def;
}

void UserDefault::setBoolForKey(const char* key, bool v) { set(key, Value(v)); }

void UserDefault::setIntegerForKey(const char* key, int v) { set(key, Value(v)); }

void UserDefault::flush() {
  storeUnstored(true);
  _store.checkpoint();
}

void UserDefault::setWriteObserver(WriteObserver observer) { _observer = std::move(observer); }

void UserDefault::open() {
  _path = FileUtils::getInstance()->getWritablePath() + kStoreName;
  detail::SettingsStore::OpenResult result = tryOpen();
  if (result.ok) return openJournal(true);
  // Only a store SQLite calls damaged is set aside, kept under another name.
  if (result.damaged && exists(_path)) {
    logAt(LogPriority::Error, "SETTINGS", "cannot open \"%s\": %s", _path.c_str(), result.error.c_str());
    moveAside();
    result = tryOpen();
    if (result.ok) return openJournal(true);
  }
  const std::string unread = result.damaged ? std::string() : readWhatItHolds();
  const std::string held = unread.empty() ? valuesCount(_values.size()) + " it holds"
                                          : "nothing from it (" + unread + ")";
  logAt(LogPriority::Warn, "SETTINGS",
        "cannot open \"%s\" for writing: %s; going on with the %s, keeping new values in memory until a "
        "write succeeds",
        _path.c_str(), result.error.c_str(), held.c_str());
  _unstoredReported = true;
}

detail::SettingsStore::OpenResult UserDefault::tryOpen() {
  _values.clear();
  detail::SettingsStore::OpenResult result = _store.open(_path, mirrorRows(true));
  if (!result.ok) _values.clear();
  return result;
}

// A store that is good but cannot be written still holds the player's
// progress. Returns why it could not be read, empty when it was.
std::string UserDefault::readWhatItHolds() {
  struct stat st {};
  if (::stat(_path.c_str(), &st) != 0 || st.st_size == 0) return {};  // a new store holds nothing yet
  std::string error;
  const bool read = detail::SettingsStore::readMainFile(_path, mirrorRows(true), error);
  return read ? std::string() : error;
}

detail::SettingsStore::RowVisitor UserDefault::mirrorRows(bool replace) {
  return [this, replace](const std::string& key, detail::SettingsStore::Kind kind, int64_t value) {
    if (!replace && _values.count(key) != 0) return;
    _values[key] = kind == detail::SettingsStore::Kind::Bool ? Value(value != 0) : Value(static_cast<int>(value));
  };
}

void UserDefault::moveAside() {
  std::string aside;
  for (int n = 1;; ++n) {
    aside = _path + ".corrupt-" + std::to_string(n);
    if (!exists(aside) && !exists(aside + "-wal")) break;
  }
  if (std::rename(_path.c_str(), aside.c_str()) != 0) {
    logAt(LogPriority::Error, "SETTINGS", "cannot move \"%s\" aside: %s", _path.c_str(), std::strerror(errno));
    return;
  }
  // The journal belongs to the old file; left here it would be replayed into the new one.
  for (const char* suffix : {"-wal", "-journal", kJournalSuffix}) {
    if (exists(_path + suffix)) std::rename((_path + suffix).c_str(), (aside + suffix).c_str());
  }
  ::unlink((_path + "-shm").c_str());
  logAt(LogPriority::Warn, "SETTINGS", "moved the unreadable store to \"%s\"; starting from the defaults",
        aside.c_str());
}

// Only a store held by this process alone has a journal of sets: nobody else
// may fold it. Its records are newer than the store file; with `replace`
// false, values set in this run are newer still.
void UserDefault::openJournal(bool replace) {
  _journal.close();
  _journalTakesSets = false;
  if (!_store.isExclusive()) return;
  std::string error;
  const auto status = _journal.open(_path + kJournalSuffix, _store.journalFolded(), error);
  if (!error.empty()) {
    logAt(LogPriority::Warn, "SETTINGS", "%s%s", error.c_str(),
          status == detail::SettingsJournal::OpenStatus::Open ? "" : "; every set is its own transaction");
  }
  _journal.visit(mirrorRows(replace));
}

const Value* UserDefault::find(const char* key) const {
  GE_EXPECT(key != nullptr, "settings key is null");
  if (key == nullptr) return nullptr;
  auto it = _values.find(std::string_view(key));
  return it == _values.end() ? nullptr : &it->second;
}

void UserDefault::set(const char* key, Value value) {
  GE_EXPECT(key != nullptr, "settings key is null");
  if (key == nullptr) return;
  const std::string_view name(key);
  auto it = _values.find(name);
  if (it == _values.end()) {
    it = _values.emplace(std::string(name), value).first;
  } else if (it->second == value) {
    if (_observer) _observer(key, it->second);
    return;
  } else {
    it->second = value;
  }
  if (!journalSet(name, value)) {
    _unstored.insert_or_assign(std::string(name), std::move(value));
    storeUnstored(false);
  }
  if (_observer) _observer(key, *find(key));
}

// A full journal is folded first; a key too long for it goes the other way.
bool UserDefault::journalSet(std::string_view key, const Value& value) {
  if (!_journalTakesSets || !detail::SettingsJournal::fits(key)) return false;
  const auto kind =
      value.getType() == Value::Type::BOOLEAN ? detail::SettingsStore::Kind::Bool : detail::SettingsStore::Kind::Integer;
  if (_journal.append(key, kind, value.asInt())) return true;
  if (!_journal.full()) return false;
  storeUnstored(true);
  return _journalTakesSets && _journal.append(key, kind, value.asInt());
}

// The values waiting in memory and those in the journal, each once, as the
// mirror holds them now.
std::vector<detail::SettingsStore::Row> UserDefault::rowsToStore() const {
  std::vector<detail::SettingsStore::Row> rows;
  rows.reserve(_unstored.size() + _journal.size());
  Mirror seen;
  const auto add = [&](const std::string& key) {
    const Value* value = find(key.c_str());
    if (value == nullptr || !seen.emplace(key, *value).second) return;
    const bool isBool = value->getType() == Value::Type::BOOLEAN;
    rows.push_back({key, isBool ? detail::SettingsStore::Kind::Bool : detail::SettingsStore::Kind::Integer,
                    value->asInt()});
  };
  for (const auto& entry : _unstored) add(entry.first);
  _journal.visit([&](const std::string& key, detail::SettingsStore::Kind, int64_t) { add(key); });
  return rows;
}

// Everything waiting and everything in the journal goes in one transaction,
// each key with its newest value, the journal's generation with them; only
// then is the journal emptied. Without a connection the store is opened
// again, but not on every set: a full disk stays full for a while.
void UserDefault::storeUnstored(bool force) {
  if (_unstored.empty() && _journal.size() == 0) return;
  if (!_store.isOpen()) {
    const auto now = std::chrono::steady_clock::now();
    if (!force && now < _nextReopen) return;
    _nextReopen = now + _reopenInterval;
    // Values set in this run are newer than the stored ones; only keys never
    // seen are taken from the file.
    detail::SettingsStore::OpenResult result = _store.open(_path, mirrorRows(false));
    if (!result.ok) {
      reportUnstored(result.error);
      return;
    }
    openJournal(false);
  }
  const std::vector<detail::SettingsStore::Row> rows = rowsToStore();
  const uint64_t folding = _journal.size() != 0 ? _journal.generation() : 0;
  std::string error;
  if (!_store.upsert(rows, error, folding)) {
    _journalTakesSets = false;
    reportUnstored(error);
    return;
  }
  if (_unstoredReported && !_unstored.empty()) {
    logAt(LogPriority::Info, "SETTINGS", "stored the %s kept in memory in \"%s\"",
          valuesCount(_unstored.size()).c_str(), _path.c_str());
  }
  _unstored.clear();
  _unstoredReported = false;
  if (folding != 0) _journal.clear();
  _journalTakesSets = _journal.isOpen();
}

void UserDefault::reportUnstored(const std::string& why) {
  if (_unstoredReported) return;
  _unstoredReported = true;
  logAt(LogPriority::Warn, "SETTINGS",
        "cannot store values in \"%s\": %s; keeping them in memory until a write succeeds", _path.c_str(), why.c_str());
}

}  // namespace ge
