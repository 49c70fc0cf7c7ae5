// The settings store on the paths the game hits on every shot and sound, and
// the catalogue parse at start-up.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "resources/FileUtils.h"
#include "resources/Plist.h"
#include "resources/UserDefault.h"

namespace {

// A scratch writable folder for the store, removed at the end of the benchmark.
class ScratchStore {
 public:
  ScratchStore() {
    std::string templ = (std::filesystem::temp_directory_path() / "ge-bench-XXXXXX").string();
    // mkdtemp replaces the X's in templ itself, so templ holds the real folder name on success. On
    // failure the shared /tmp is used, which the destructor recognises by name and leaves alone.
    _dir = ::mkdtemp(templ.data()) ? templ : std::string("/tmp");
    // The path is set before the store is reset, so that a store obtained afterwards starts from
    // the scratch folder.
    ge::FileUtils::getInstance()->setWritablePath(_dir);
    ge::UserDefault::resetForTests();
  }
  ~ScratchStore() {
    // The store and the file utilities are reset before the folder under them is deleted.
    ge::UserDefault::resetForTests();
    ge::FileUtils::resetForTests();
    // With an error code, a failed removal is ignored; the overload without one could throw out of
    // the destructor and end the program.
    std::error_code ec;
    if (_dir != "/tmp") std::filesystem::remove_all(_dir, ec);
  }

 const std::string& dir() const { return _dir; }

 private:
  std::string _dir;
};

// Each iteration is a set that a kill could not lose (the value changes, so
// none is skipped): a record in the journal of sets, and one in 1,023 also
// folds the full journal into SQLite.
void BM_SettingsSet(benchmark::State& state) {
  ScratchStore scratch;
  ge::UserDefault* store = ge::UserDefault::getInstance();
  int i = 0;
  // The pre-increment writes 1, 2, 3 and so on, so each call stores a value different from the one
  // before.
  for (auto _ : state) store->setIntegerForKey("unlockScore_04", ++i);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingsSet);

// The anchor beside the set: the same committed upsert straight through SQLite
// (the same table, a prepared statement, WAL, synchronous NORMAL), shared
// locking (`Arg(0)`) and exclusive locking (`Arg(1)`).
void BM_PlainSqliteUpsert(benchmark::State& state) {
  ScratchStore scratch;
  sqlite3* db = nullptr;
  if (sqlite3_open((scratch.dir() + "/plain.sqlite").c_str(), &db) != SQLITE_OK) std::abort();
  const char* setUp = state.range(0) ? "PRAGMA locking_mode=EXCLUSIVE" : "SELECT 1";
  if (sqlite3_exec(db, setUp, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db,
                   "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                   "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
                   " value INTEGER NOT NULL) WITHOUT ROWID",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::abort();
  }
  sqlite3_stmt* upsert = nullptr;
  if (sqlite3_prepare_v2(db,
                         "INSERT INTO settings (key, kind, value) VALUES (?1, 1, ?2)"
                         " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                         -1, &upsert, nullptr) != SQLITE_OK) {
    std::abort();
  }
  int i = 0;
  for (auto _ : state) {
    sqlite3_bind_text(upsert, 1, "unlockScore_04", -1, SQLITE_STATIC);
    sqlite3_bind_int(upsert, 2, ++i);
    if (sqlite3_step(upsert) != SQLITE_DONE) std::abort();
    sqlite3_reset(upsert);
  }
  sqlite3_finalize(upsert);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainSqliteUpsert)->Arg(0)->Arg(1);

void BM_SettingsGet(benchmark::State& state) {
  ScratchStore scratch;
  // Stores true while the reads below pass false as the default, so the stored value and the
  // fallback differ.
  ge::UserDefault::getInstance()->setBoolForKey("isGunUnlcoked_05_03", true);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ge::UserDefault::getInstance()->getBoolForKey("isGunUnlcoked_05_03", false));
  }
}
BENCHMARK(BM_SettingsGet);

void BM_SettingsGetAbsent(benchmark::State& state) {
  ScratchStore scratch;
  // Nothing here sets this key in the fresh folder, so the lookup ends in the default passed in.
  for (auto _ : state) benchmark::DoNotOptimize(ge::UserDefault::getInstance()->getBoolForKey("isSoundOn", true));
}
BENCHMARK(BM_SettingsGetAbsent);

// Eight categories of twelve guns, the shape of the game's catalogue.
std::string catalogueText() {
  // The result holds 8 x 12 = 96 gun entries, written by the engine's own plist writer.
  ge::ValueVector categories;
  for (int t = 1; t <= 8; ++t) {
    ge::ValueVector guns;
    for (int g = 1; g <= 12; ++g) {
      char index[8];
      // Two digits with a leading zero, kept as a string: g = 3 gives "03", where an integer would
      // lose the zero.
      std::snprintf(index, sizeof index, "%02d", g);
      // The entries mix strings, integers and a real, so the parse meets several value types. Gun
      // 3, for example, gets shootMode 1 and unlockBulletNum 600.
      guns.emplace_back(ge::ValueMap{{"index", ge::Value(index)},
                                     {"name", ge::Value("Gun number " + std::to_string(g))},
                                     {"shootMode", ge::Value(g % 2)},
                                     {"shootSpeed", ge::Value(8)},
                                     {"bulletNum", ge::Value(30)},
                                     {"unlockBulletNum", ge::Value(200 * g)},
                                     {"throwSpeed", ge::Value(1.25)}});
    }
    char type[8];
    std::snprintf(type, sizeof type, "%02d", t);
    categories.emplace_back(ge::ValueMap{
        {"type", ge::Value(type)}, {"name", ge::Value("Category")}, {"guns", ge::Value(std::move(guns))}});
  }
  return ge::plist::writeValueVector(categories);
}

void BM_PlistParseCatalogue(benchmark::State& state) {
  // Built once outside the loop, so only parsing is timed, together with destroying each parsed
  // vector.
  std::string text = catalogueText();
  for (auto _ : state) {
    ge::ValueVector v = ge::plist::parseValueVector(text.data(), text.size());
    benchmark::DoNotOptimize(v.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["file_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_PlistParseCatalogue);

}  // namespace

BENCHMARK_MAIN();
