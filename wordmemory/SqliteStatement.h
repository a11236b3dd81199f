// SqliteStatement: one prepared statement of a SqliteDatabase. Values are
// only ever bound to its parameters (?1, ?2, ...), never pasted into the SQL
// text. Step returns true while there is a row; failures throw SqliteError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Binds the values to ?1, ?2, ... in order; returns *this to step on.
  template <class... Values>
  SqliteStatement& Bind(const Values&... values) {
    int index = 1;
    (BindOne(index++, values), ...);
    return *this;
  }
  // True when a row is ready to read; false when the statement is done.
  bool Step();
  // Runs a statement that returns no rows to its end.
  void Run();
  // Ready to run again with new values.
  void Reset();

  std::int64_t Int(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;
  bool IsNull(int column) const;

 private:
  void BindOne(int index, std::int64_t value);
  void BindOne(int index, int value) { BindOne(index, static_cast<std::int64_t>(value)); }
  void BindOne(int index, bool value) { BindOne(index, static_cast<std::int64_t>(value)); }
  void BindOne(int index, double value);
  void BindOne(int index, std::string_view value);
  void BindOne(int index, const std::string& value) { BindOne(index, std::string_view(value)); }
  void BindOne(int index, const char* value) { BindOne(index, std::string_view(value)); }
  void Check(int result) const;

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};
