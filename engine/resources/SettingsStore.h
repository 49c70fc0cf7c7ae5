#pragma once
// The SQLite side of the settings store: one table of (key, kind, value)
// rows, WAL journal, every write its own committed transaction. The file's
// user version is the last generation of the journal of sets folded into it.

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
    bool exclusive = false;  // held by this connection alone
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
  bool isExclusive() const { return _db != nullptr && _exclusive; }
  // Committed together when it returns true; keys are bound, never spliced.
  // A non-zero `journalGeneration` is stored with them: the journal of sets
  // whose records they are.
  bool upsert(const std::vector<Row>& rows, std::string& error, uint64_t journalGeneration = 0);
  // The last journal generation stored, as read at the open.
  uint64_t journalFolded() const { return _journalFolded; }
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
  bool readJournalFolded(std::string& error);
  bool upsertOne(const Row& row, std::string& error);
  std::string lastError() const;

  // Declared before the statement so it is closed after it.
  std::unique_ptr<sqlite3, DbCloser> _db;
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> _upsert;
  uint64_t _journalFolded = 0;
  bool _exclusive = false;
};

}  // namespace ge::detail
