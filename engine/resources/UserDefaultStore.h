#pragma once
// The SQLite side of the settings store: one table of (key, kind, value)
// rows, WAL journal, every write its own committed transaction.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace ge::detail {

class SettingsStore {
 public:
  enum class Kind : int { Bool = 0, Integer = 1 };

  struct OpenResult {
    bool ok = false;
    bool busy = false;  // another connection holds the file: leave it alone
    std::string error;
  };

  using RowVisitor = std::function<void(const std::string& key, Kind kind, int64_t value)>;

  // Opens or creates the store at `path` and checks it; on failure nothing
  // stays open and the file is untouched.
  OpenResult open(const std::string& path);
  bool isOpen() const { return _db != nullptr; }
  // Every stored row, once, at open.
  bool forEachRow(const RowVisitor& visit, std::string& error);
  // Committed when it returns true (autocommit); keys are bound, never spliced.
  bool upsert(const char* key, Kind kind, int64_t value, std::string& error);
  // Folds the journal into the main file when nobody reads it.
  void checkpoint();
  void close();

 private:
  bool exec(const char* sql, std::string& error);
  bool quickCheck(std::string& error);
  std::string lastError() const;

  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const;
  };
  // Declared before the statement so it is closed after it.
  std::unique_ptr<sqlite3, DbCloser> _db;
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> _upsert;
};

}  // namespace ge::detail
