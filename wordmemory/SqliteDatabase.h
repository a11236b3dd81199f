// SqliteDatabase: one open SQLite connection, closed with the object. Exec
// runs fixed SQL of our own (schema, pragmas); anything with a value in it
// goes through Prepare and SqliteStatement::Bind. Failures throw SqliteError.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "wordmemory/SqliteStatement.h"

struct sqlite3;

class SqliteDatabase {
 public:
  enum class Mode { ReadWriteCreate, ReadOnly };

  // `vfs` empty: the system's; tests name a fault-injecting one.
  SqliteDatabase(const std::string& path, Mode mode, const std::string& vfs = {});
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  void Exec(std::string_view sql);
  std::unique_ptr<SqliteStatement> Prepare(std::string_view sql);
  // The first column of the first row of a fixed query (a pragma); 0 for none.
  std::int64_t QueryInt(std::string_view sql);
  std::string QueryText(std::string_view sql);
  std::int64_t LastInsertId() const;

  // BEGIN IMMEDIATE on construction; rolled back unless Commit was called.
  class Transaction {
   public:
    explicit Transaction(SqliteDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

   private:
    SqliteDatabase& db_;
    bool done_ = false;
  };

 private:
  sqlite3* db_ = nullptr;
};
