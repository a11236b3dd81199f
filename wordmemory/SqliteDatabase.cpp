#include "wordmemory/SqliteDatabase.h"

#include <sqlite3.h>

#include "wordmemory/SqliteError.h"

namespace {

// The main thread waits this long for a report reading the file at the same
// moment; never long enough to look like a hang.
constexpr int kBusyTimeoutMs = 250;

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path, Mode mode, const std::string& vfs) {
  const int flags =
      mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const int result =
      sqlite3_open_v2(path.c_str(), &db_, flags, vfs.empty() ? nullptr : vfs.c_str());
  if (result != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(result);
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError(result, message);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close(db_); }

void SqliteDatabase::Exec(std::string_view sql) {
  const std::string text(sql);
  char* error = nullptr;
  const int result = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
  if (result != SQLITE_OK) {
    const std::string message = error ? error : sqlite3_errstr(result);
    sqlite3_free(error);
    throw SqliteError(result, message);
  }
}

std::unique_ptr<SqliteStatement> SqliteDatabase::Prepare(std::string_view sql) {
  return std::make_unique<SqliteStatement>(db_, sql);
}

std::int64_t SqliteDatabase::QueryInt(std::string_view sql) {
  SqliteStatement statement(db_, sql);
  return statement.Step() ? statement.Int(0) : 0;
}

std::string SqliteDatabase::QueryText(std::string_view sql) {
  SqliteStatement statement(db_, sql);
  return statement.Step() ? statement.Text(0) : std::string();
}

std::int64_t SqliteDatabase::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

SqliteDatabase::Transaction::Transaction(SqliteDatabase& db) : db_(db) {
  db_.Exec("BEGIN IMMEDIATE");
}

SqliteDatabase::Transaction::~Transaction() {
  if (done_) return;
  // A failed commit or a throw on the way: nothing of it stays. A rollback
  // that fails too (the disk went away) leaves SQLite to undo it on next open.
  sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteDatabase::Transaction::Commit() {
  db_.Exec("COMMIT");
  done_ = true;
}
