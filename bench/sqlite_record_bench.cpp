// SQLite on the workload of record_workload.h, the peer of record_file_bench: the same records in
// the same order, a table with an index on each of the two keys, synchronous off, one transaction
// per step. The record count is the first argument (100,000 by default).
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/record_workload.h"

namespace {

// The one connection that every helper below uses; Fail reports its latest error message beside
// the name of what failed, then ends the program.
sqlite3* g_db = nullptr;

void Fail(const char* what) {
  std::fprintf(stderr, "sqlite_record_bench: %s failed: %s\n", what, sqlite3_errmsg(g_db));
  std::exit(1);
}

void Exec(const char* sql) {
  if (sqlite3_exec(g_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
}

sqlite3_stmt* Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  // A length of -1 makes SQLite read the SQL up to its terminating NUL. Each statement is prepared
  // once and then reused, with new bindings, for every operation of its step.
  if (sqlite3_prepare_v2(g_db, sql, -1, &statement, nullptr) != SQLITE_OK) Fail(sql);
  return statement;
}

void BindText(sqlite3_stmt* statement, int n, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite take its own copy of the text. The callers need this because
  // they pass strings built in the call, which are gone before the statement is stepped.
  if (sqlite3_bind_text(statement, n, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    Fail("bind");
  }
}

// Runs a statement to its end; the number of rows it gave.
int Run(sqlite3_stmt* statement) {
  int rows = 0;
  int result = 0;
  // Steps until SQLite stops giving rows; for INSERT, UPDATE and DELETE the count stays 0.
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    // Read the row as the record files read theirs.
    for (int c = 0; c < 3; ++c) (void)sqlite3_column_text(statement, c);
    ++rows;
  }
  if (result != SQLITE_DONE) Fail("step");
  // Reset rewinds the statement so the next operation can bind new values and step it again; the
  // bindings left from this run stay until they are replaced.
  sqlite3_reset(statement);
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  bench::Workload work(bench::RecordCount(argc, argv));
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("sqlite_record_bench_" + std::to_string(::getpid()));
  // The database file sits in the temporary directory, named by the process id, and is removed
  // after a successful close.
  if (sqlite3_open(path.c_str(), &g_db) != SQLITE_OK) Fail("open");
  Exec("PRAGMA synchronous=OFF");
  Exec("CREATE TABLE bench(code TEXT, name TEXT, fill TEXT)");
  Exec("CREATE INDEX bench_code ON bench(code)");
  Exec("CREATE INDEX bench_name ON bench(name)");
  sqlite3_stmt* insert = Prepare("INSERT INTO bench(code, name, fill) VALUES (?, ?, ?)");
  sqlite3_stmt* find = Prepare("SELECT code, name, fill FROM bench WHERE code = ?");
  sqlite3_stmt* walk = Prepare("SELECT code, name, fill FROM bench ORDER BY code");
  sqlite3_stmt* update = Prepare("UPDATE bench SET name = ? WHERE code = ?");
  sqlite3_stmt* remove = Prepare("DELETE FROM bench WHERE code = ?");
  const std::string filler = bench::Filler();

  std::printf("# sqlite %s: %d records of %u bytes, two indexes\n", sqlite3_libversion(),
              work.count(), bench::kLength);
  bench::Stopwatch watch;
  // BEGIN and COMMIT around each step make the whole step one transaction, so the timed cost
  // includes a single commit rather than one per row.
  Exec("BEGIN");
  for (int code : work.Shuffled()) {
    BindText(insert, 1, bench::Code(code));
    BindText(insert, 2, bench::Name(work.NextName()));
    BindText(insert, 3, filler);
    Run(insert);
  }
  Exec("COMMIT");
  watch.Step("insert", work.count());

  Exec("BEGIN");
  for (int code : work.Shuffled()) {
    BindText(find, 1, bench::Code(code));
    // Each code was inserted exactly once, so a find that gives any row count other than one means
    // the data is wrong.
    if (Run(find) != 1) Fail("find");
  }
  Exec("COMMIT");
  watch.Step("find", work.count());

  Exec("BEGIN");
  const int walked = Run(walk);
  Exec("COMMIT");
  if (walked != work.count()) Fail("walk");
  watch.Step("walk", walked);

  // A fresh shuffle; its first tenth are the codes updated, and all of them are still present
  // because nothing has been deleted yet.
  const std::vector<int>& updated = work.Shuffled();
  Exec("BEGIN");
  for (int i = 0; i < work.tenth(); ++i) {
    BindText(update, 1, bench::Name(work.NextName()));
    BindText(update, 2, bench::Code(updated[i]));
    Run(update);
  }
  Exec("COMMIT");
  watch.Step("update", work.tenth());

  // Another shuffle, drawn separately, so the deleted tenth may include codes that were just
  // updated; the rows each delete removes are not checked.
  const std::vector<int>& deleted = work.Shuffled();
  Exec("BEGIN");
  for (int i = 0; i < work.tenth(); ++i) {
    BindText(remove, 1, bench::Code(deleted[i]));
    Run(remove);
  }
  Exec("COMMIT");
  watch.Step("delete", work.tenth());

  // Every statement is finalized first, since sqlite3_close refuses to close a connection that
  // still has statements open.
  for (sqlite3_stmt* statement : {insert, find, walk, update, remove}) sqlite3_finalize(statement);
  if (sqlite3_close(g_db) != SQLITE_OK) Fail("close");
  watch.Step("close", 1);
  std::filesystem::remove(path);
  return 0;
}
