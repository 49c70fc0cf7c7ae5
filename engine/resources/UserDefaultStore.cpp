/*
 * Keeps bool and integer settings in one SQLite table, through a connection and a prepared upsert
 * that open() sets up together and close() releases. A failed open() closes everything again and
 * hands back the reason in its result. Once open, rows are read in bulk through a visitor and
 * written one at a time, each write committing by itself since no transaction is begun here.
 */
#include "resources/UserDefaultStore.h"

#include <sqlite3.h>

namespace ge::detail {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value INTEGER NOT NULL"
    ") WITHOUT ROWID";

// Overwrites kind as well as value, so a key can change from bool to integer without leaving a
// second row.
constexpr const char* kUpsert =
    "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

// Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xff is 5, SQLITE_BUSY.
bool isBusy(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace

void SettingsStore::DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void SettingsStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

SettingsStore::OpenResult SettingsStore::open(const std::string& path) {
  close();
  OpenResult result;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  // Owned before rc is checked, because SQLite usually returns a handle even on failure; it
  // carries the message and must still be closed.
  _db.reset(raw);
  if (rc != SQLITE_OK) {
    result.error = raw ? lastError() : sqlite3_errstr(rc);
    close();
    return result;
  }
  sqlite3_extended_result_codes(_db.get(), 1);
  sqlite3_busy_timeout(_db.get(), 250);
  // WAL + NORMAL: a commit is one append to the journal, in the page cache
  // before it returns, so a killed process loses no completed set.
  bool ok = exec("PRAGMA journal_mode=WAL", result.error) && exec("PRAGMA synchronous=NORMAL", result.error) &&
            quickCheck(result.error) && exec(kSchema, result.error);
  sqlite3_stmt* statement = nullptr;
  // Prepared after the schema has run, since preparing fails while the table does not exist.
  if (ok && sqlite3_prepare_v3(_db.get(), kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    result.error = lastError();
    ok = false;
  }
  _upsert.reset(statement);
  if (!ok) {
    // Must be read before close(), which drops the connection holding the code.
    result.busy = isBusy(sqlite3_extended_errcode(_db.get()));
    close();
    return result;
  }
  result.ok = true;
  return result;
}

bool SettingsStore::forEachRow(const RowVisitor& visit, std::string& error) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(_db.get(), "SELECT key, kind, value FROM settings", -1, &raw, nullptr) != SQLITE_OK) {
    error = lastError();
    return false;
  }
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> select(raw);
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    int kind = sqlite3_column_int(select.get(), 1);
    visit(key ? key : "", kind == 0 ? Kind::Bool : Kind::Integer, sqlite3_column_int64(select.get(), 2));
  }
  // The loop also ends on an error; rows visited by then are not taken back.
  if (rc != SQLITE_DONE) {
    error = lastError();
    return false;
  }
  return true;
}

bool SettingsStore::upsert(const char* key, Kind kind, int64_t value, std::string& error) {
  if (!_upsert) {
    error = "store not open";
    return false;
  }
  sqlite3_stmt* s = _upsert.get();
  // SQLITE_STATIC makes no copy, so key must stay valid until the bindings are cleared below.
  sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
  sqlite3_bind_int(s, 2, static_cast<int>(kind));
  sqlite3_bind_int64(s, 3, value);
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
  // PASSIVE copies what it can into the main file without waiting for readers or writers.
  if (_db) sqlite3_wal_checkpoint_v2(_db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void SettingsStore::close() {
  // The statement goes before the connection it was prepared on.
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
bool SettingsStore::quickCheck(std::string& error) {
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
  // A sound database yields the single row "ok"; otherwise the first problem found becomes the
  // error.
  const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  if (verdict && std::string(verdict) == "ok") return true;
  error = std::string("damaged: ") + (verdict ? verdict : "?");
  return false;
}

std::string SettingsStore::lastError() const {
  return _db ? sqlite3_errmsg(_db.get()) : "no database";
}

}  // namespace ge::detail
