#pragma once
// The SQLite side of the settings store: one table of (key, kind, value)
// rows, WAL journal, every write its own committed transaction.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ge::detail {

class SettingsStore {
 public:
  enum class Kind : int { Bool = 0, Integer = 1 };

  struct OpenResult {
    bool ok = false;
    bool busy = false;     // another connection holds the file: leave it alone
    bool damaged = false;  // SQLite says the file itself is bad: only then may it be set aside
    std::string error;
  };

  struct Row {
    std::string key;
    Kind kind = Kind::Integer;
    int64_t value = 0;
  };

  using RowVisitor = std::function<void(const std::string& key, Kind kind, int64_t value)>;

  // Opens or creates the store at `path`, checks it and hands every stored
  // row to `visit`; on failure nothing stays open and the file is untouched.
  OpenResult open(const std::string& path, const RowVisitor& visit);
  bool isOpen() const { return _db != nullptr; }
  // Committed together when it returns true; keys are bound, never spliced.
  bool upsert(const std::vector<Row>& rows, std::string& error);
  // Folds the journal into the main file when nobody reads it.
  void checkpoint();
  void close();

  // The rows of the main file at `path`, read without writing anything (not
  // even the journal's index): what a store that cannot be opened for
  // writing still holds. Rows only in the journal are not seen.
  static bool readMainFile(const std::string& path, const RowVisitor& visit, std::string& error);

  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const;
  };

 private:
  OpenResult openOnce(const std::string& path, bool exclusive, const RowVisitor& visit);
  bool exec(const char* sql, std::string& error);
  bool quickCheck(std::string& error, bool& damaged);
  bool readRows(const RowVisitor& visit, std::string& error);
  bool upsertOne(const Row& row, std::string& error);
  std::string lastError() const;

  // Declared before the statement so it is closed after it.
  std::unique_ptr<sqlite3, DbCloser> _db;
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> _upsert;
};

}  // namespace ge::detail
