/*
 * Wraps SQLite's statement calls so that failures become SqliteError and columns come out as C++
 * values. A statement is compiled on construction, bound, stepped, read while a row is current and
 * finalized with the object. The connection has to stay open for all that time, since error
 * messages are read from it too.
 */
#include "wordmemory/SqliteStatement.h"

#include <sqlite3.h>

#include "wordmemory/SqliteError.h"

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
  const int result =
      sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
  if (result != SQLITE_OK) {
    // A constructor that throws gets no destructor call, so the cleanup is done here.
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    throw SqliteError(result, sqlite3_errmsg(db));
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

bool SqliteStatement::Step() {
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  // The statement's own code: sqlite3_errcode may have moved on by now.
  const std::string message = sqlite3_errmsg(db_);
  // The message is copied before this reset, which may replace the connection's error text.
  sqlite3_reset(statement_);
  throw SqliteError(result, message);
}

void SqliteStatement::Run() {
  while (Step()) {
  }
}

void SqliteStatement::Reset() {
  sqlite3_reset(statement_);
  // A reset alone keeps the old values; cleared parameters read as NULL until bound again.
  sqlite3_clear_bindings(statement_);
}

std::int64_t SqliteStatement::Int(int column) const {
  return sqlite3_column_int64(statement_, column);
}

double SqliteStatement::Real(int column) const { return sqlite3_column_double(statement_, column); }

std::string SqliteStatement::Text(int column) const {
  // Text before bytes: the first call may convert the value, and the count must be that of the
  // converted text. NULL gives an empty string.
  const auto* text = sqlite3_column_text(statement_, column);
  const int bytes = sqlite3_column_bytes(statement_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes))
              : std::string();
}

bool SqliteStatement::IsNull(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

void SqliteStatement::BindOne(int index, std::int64_t value) {
  Check(sqlite3_bind_int64(statement_, index, value));
}

void SqliteStatement::BindOne(int index, double value) {
  Check(sqlite3_bind_double(statement_, index, value));
}

void SqliteStatement::BindOne(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may be gone by the time of
  // Step.
  Check(sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT));
}

void SqliteStatement::Check(int result) const {
  if (result != SQLITE_OK) throw SqliteError(result, sqlite3_errmsg(db_));
}
