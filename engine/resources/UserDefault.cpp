#include "resources/UserDefault.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "resources/FileUtils.h"

namespace ge {

namespace {

constexpr const char* kStoreName = "UserDefault.sqlite";

std::unique_ptr<UserDefault>& instanceSlot() {
  static std::unique_ptr<UserDefault> instance;
  return instance;
}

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

UserDefault::~UserDefault() { _store.close(); }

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

void UserDefault::flush() { _store.checkpoint(); }

void UserDefault::setWriteObserver(WriteObserver observer) { _observer = std::move(observer); }

void UserDefault::open() {
  _path = FileUtils::getInstance()->getWritablePath() + kStoreName;
  bool busy = false;
  if (tryOpen(busy)) return;
  // A store someone else holds is not ours to move; one we cannot read is
  // kept under another name so nothing is lost, and we start afresh.
  if (busy || !exists(_path)) {
    log("SETTINGS: going on without a store file; settings last until the process ends");
    return;
  }
  moveAside();
  if (!tryOpen(busy)) log("SETTINGS: going on without a store file; settings last until the process ends");
}

bool UserDefault::tryOpen(bool& busy) {
  _values.clear();
  detail::SettingsStore::OpenResult result = _store.open(_path);
  busy = result.busy;
  std::string error;
  bool ok = result.ok && _store.forEachRow(
                             [this](const std::string& key, detail::SettingsStore::Kind kind, int64_t value) {
                               _values[key] = kind == detail::SettingsStore::Kind::Bool
                                                  ? Value(value != 0)
                                                  : Value(static_cast<int>(value));
                             },
                             error);
  if (ok) return true;
  log("SETTINGS: cannot open \"%s\": %s", _path.c_str(), result.ok ? error.c_str() : result.error.c_str());
  _store.close();
  _values.clear();
  return false;
}

void UserDefault::moveAside() {
  std::string aside;
  for (int n = 1;; ++n) {
    aside = _path + ".corrupt-" + std::to_string(n);
    if (!exists(aside) && !exists(aside + "-wal")) break;
  }
  if (std::rename(_path.c_str(), aside.c_str()) != 0) {
    log("SETTINGS: cannot move \"%s\" aside: %s", _path.c_str(), std::strerror(errno));
    return;
  }
  // The journal belongs to the old file; left here it would be replayed into the new one.
  for (const char* suffix : {"-wal", "-journal"}) {
    if (exists(_path + suffix)) std::rename((_path + suffix).c_str(), (aside + suffix).c_str());
  }
  ::unlink((_path + "-shm").c_str());
  log("SETTINGS: moved the unreadable store to \"%s\"; starting from the defaults", aside.c_str());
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
    std::string error;
    auto kind = value.getType() == Value::Type::BOOLEAN ? detail::SettingsStore::Kind::Bool
                                                        : detail::SettingsStore::Kind::Integer;
    if (_store.isOpen() && !_store.upsert(key, kind, value.asInt(), error)) {
      log("SETTINGS: cannot store \"%s\": %s", key, error.c_str());
    }
    _values.insert_or_assign(std::string(key), value);
  }
  if (_observer) _observer(key, value);
}

}  // namespace ge
