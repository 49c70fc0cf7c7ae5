#include "resources/SettingsStore.h"

#include <sqlite3.h>

namespace ge::detail {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value INTEGER NOT NULL"
    ") WITHOUT ROWID";

constexpr const char* kUpsert =
    "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

constexpr const char* kSelectAll = "SELECT key, kind, value FROM settings";

bool isBusy(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Only these say the file itself is bad. A full disk, an I/O error, a lock or
// a read-only file leave a good store that must be kept as it is.
bool isDamage(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool visitRows(sqlite3* db, const SettingsStore::RowVisitor& visit, std::string& error) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, kSelectAll, -1, &raw, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    return false;
  }
  std::unique_ptr<sqlite3_stmt, SettingsStore::StatementFinalizer> select(raw);
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    int kind = sqlite3_column_int(select.get(), 1);
    visit(key ? key : "", kind == 0 ? SettingsStore::Kind::Bool : SettingsStore::Kind::Integer,
          sqlite3_column_int64(select.get(), 2));
  }
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    return false;
  }
  return true;
}

// A URI path: "%", "?" and "#" would otherwise be read as URI syntax.
std::string fileUri(const std::string& path) {
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%') {
      uri += "%25";
    } else if (c == '?') {
      uri += "%3f";
    } else if (c == '#') {
      uri += "%23";
    } else {
      uri += c;
    }
  }
  return uri;
}

}  // namespace

void SettingsStore::DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void SettingsStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

SettingsStore::OpenResult SettingsStore::open(const std::string& path, const RowVisitor& visit) {
  // Held exclusively: this process is the store's only user (one game holds
  // its data folder), so nothing is shut out, and a commit skips taking and
  // dropping the file's locks, about half its cost. SQLite then keeps the
  // journal's index on the heap, so a full disk, where the shared-memory index
  // cannot be made, still reads the store whole.
  OpenResult exclusive = openOnce(path, true, visit);
  if (exclusive.ok || exclusive.damaged) return exclusive;
  // Another connection holds the file: shared, the store can still be read.
  OpenResult shared = openOnce(path, false, visit);
  if (shared.ok || shared.damaged) return shared;
  shared.busy = shared.busy || exclusive.busy;
  return shared;
}

SettingsStore::OpenResult SettingsStore::openOnce(const std::string& path, bool exclusive, const RowVisitor& visit) {
  close();
  OpenResult result;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  _db.reset(raw);
  if (rc != SQLITE_OK) {
    result.error = raw ? lastError() : sqlite3_errstr(rc);
    result.damaged = isDamage(rc);
    close();
    return result;
  }
  sqlite3_extended_result_codes(_db.get(), 1);
  sqlite3_busy_timeout(_db.get(), 250);
  // WAL + NORMAL: a commit is one append to the journal, in the page cache
  // before it returns, so a killed process loses no completed set.
  bool damagedPages = false;
  bool ok = (!exclusive || exec("PRAGMA locking_mode=EXCLUSIVE", result.error)) &&
            exec("PRAGMA journal_mode=WAL", result.error) && exec("PRAGMA synchronous=NORMAL", result.error) &&
            quickCheck(result.error, damagedPages) && exec(kSchema, result.error);
  sqlite3_stmt* statement = nullptr;
  if (ok && sqlite3_prepare_v3(_db.get(), kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    result.error = lastError();
    ok = false;
  }
  _upsert.reset(statement);
  if (ok && (!readRows(visit, result.error) || !readJournalFolded(result.error))) ok = false;
  if (!ok) {
    const int code = sqlite3_extended_errcode(_db.get());
    result.busy = isBusy(code);
    result.damaged = damagedPages || isDamage(code);
    close();
    return result;
  }
  result.ok = true;
  result.exclusive = _exclusive = exclusive;
  return result;
}

bool SettingsStore::readJournalFolded(std::string& error) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(_db.get(), "PRAGMA user_version", -1, &raw, nullptr) != SQLITE_OK) {
    error = "PRAGMA user_version: " + lastError();
    return false;
  }
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> read(raw);
  if (sqlite3_step(read.get()) != SQLITE_ROW) {
    error = "PRAGMA user_version: " + lastError();
    return false;
  }
  _journalFolded = static_cast<uint64_t>(static_cast<uint32_t>(sqlite3_column_int(read.get(), 0)));
  return true;
}

bool SettingsStore::readRows(const RowVisitor& visit, std::string& error) {
  if (visitRows(_db.get(), visit, error)) return true;
  error = std::string(kSelectAll) + ": " + error;
  return false;
}

bool SettingsStore::readMainFile(const std::string& path, const RowVisitor& visit, std::string& error) {
  sqlite3* raw = nullptr;
  // immutable: no lock, no journal, no index file; nothing on disk changes.
  const std::string uri = fileUri(path) + "?mode=ro&immutable=1";
  int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<sqlite3, DbCloser> db(raw);
  if (rc != SQLITE_OK) {
    error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return false;
  }
  return visitRows(db.get(), visit, error);
}

bool SettingsStore::upsert(const std::vector<Row>& rows, std::string& error, uint64_t journalGeneration) {
  if (!_upsert) {
    error = "store not open";
    return false;
  }
  if (rows.size() == 1 && journalGeneration == 0) return upsertOne(rows.front(), error);
  // Several values waiting, or a journal's: one transaction, so they land
  // together with the journal's generation or not at all.
  if (!exec("BEGIN IMMEDIATE", error)) return false;
  bool ok = true;
  for (const Row& row : rows) {
    if (!(ok = upsertOne(row, error))) break;
  }
  if (ok && journalGeneration != 0) {
    // A number of ours, not outside text: the pragma takes no bound value.
    const std::string version = "PRAGMA user_version=" + std::to_string(static_cast<int32_t>(journalGeneration));
    ok = exec(version.c_str(), error);
  }
  if (ok && exec("COMMIT", error)) {
    if (journalGeneration != 0) _journalFolded = journalGeneration;
    return true;
  }
  std::string ignored;
  exec("ROLLBACK", ignored);
  return false;
}

bool SettingsStore::upsertOne(const Row& row, std::string& error) {
  sqlite3_stmt* s = _upsert.get();
  sqlite3_bind_text(s, 1, row.key.c_str(), static_cast<int>(row.key.size()), SQLITE_STATIC);
  sqlite3_bind_int(s, 2, static_cast<int>(row.kind));
  sqlite3_bind_int64(s, 3, row.value);
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (rc != SQLITE_DONE) {
    error = lastError();
    return false;
  }
  return true;
}

void SettingsStore::checkpoint() {
  if (_db) sqlite3_wal_checkpoint_v2(_db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void SettingsStore::close() {
  _journalFolded = 0;
  _upsert.reset();
  _db.reset();
}

bool SettingsStore::exec(const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(_db.get(), sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = std::string(sql) + ": " + (message ? message : lastError());
  sqlite3_free(message);
  return false;
}

// Catches damaged pages at open, while the store can still be set aside whole.
bool SettingsStore::quickCheck(std::string& error, bool& damaged) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(_db.get(), "PRAGMA quick_check", -1, &raw, nullptr) != SQLITE_OK) {
    error = "PRAGMA quick_check: " + lastError();
    return false;
  }
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> check(raw);
  int rc = sqlite3_step(check.get());
  if (rc != SQLITE_ROW) {
    error = "PRAGMA quick_check: " + lastError();
    return false;
  }
  const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  if (verdict && std::string(verdict) == "ok") return true;
  error = std::string("damaged: ") + (verdict ? verdict : "?");
  damaged = true;
  return false;
}

std::string SettingsStore::lastError() const {
  return _db ? sqlite3_errmsg(_db.get()) : "no database";
}

}  // namespace ge::detail
