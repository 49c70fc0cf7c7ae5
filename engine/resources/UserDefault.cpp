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
  if (result.ok) return;
  // Only a store SQLite calls damaged is set aside, kept under another name.
  if (result.damaged && exists(_path)) {
    logAt(LogPriority::Error, "SETTINGS", "cannot open \"%s\": %s", _path.c_str(), result.error.c_str());
    moveAside();
    result = tryOpen();
    if (result.ok) return;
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
  for (const char* suffix : {"-wal", "-journal"}) {
    if (exists(_path + suffix)) std::rename((_path + suffix).c_str(), (aside + suffix).c_str());
  }
  ::unlink((_path + "-shm").c_str());
  logAt(LogPriority::Warn, "SETTINGS", "moved the unreadable store to \"%s\"; starting from the defaults",
        aside.c_str());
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
  const Value* current = find(key);
  if (current == nullptr || !(*current == value)) {
    _values.insert_or_assign(std::string(key), value);
    _unstored.insert_or_assign(std::string(key), std::move(value));
    storeUnstored(false);
  }
  if (_observer) _observer(key, *find(key));
}

// Everything waiting goes in one transaction with the newest value, so a set
// is still one committed write. Without a connection the store is opened
// again, but not on every set: a full disk stays full for a while.
void UserDefault::storeUnstored(bool force) {
  if (_unstored.empty()) return;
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
  }
  std::vector<detail::SettingsStore::Row> rows;
  rows.reserve(_unstored.size());
  for (const auto& [key, value] : _unstored) {
    const bool isBool = value.getType() == Value::Type::BOOLEAN;
    rows.push_back({key, isBool ? detail::SettingsStore::Kind::Bool : detail::SettingsStore::Kind::Integer,
                    value.asInt()});
  }
  std::string error;
  if (!_store.upsert(rows, error)) {
    reportUnstored(error);
    return;
  }
  if (_unstoredReported) {
    logAt(LogPriority::Info, "SETTINGS", "stored the %s kept in memory in \"%s\"", valuesCount(rows.size()).c_str(),
          _path.c_str());
  }
  _unstored.clear();
  _unstoredReported = false;
}

void UserDefault::reportUnstored(const std::string& why) {
  if (_unstoredReported) return;
  _unstoredReported = true;
  logAt(LogPriority::Warn, "SETTINGS",
        "cannot store values in \"%s\": %s; keeping them in memory until a write succeeds", _path.c_str(), why.c_str());
}

}  // namespace ge
