// SqliteError: what a failed SQLite call threw inside the word memory — the
// result code (SQLITE_FULL, SQLITE_CORRUPT, ...) and SQLite's own message.
// Never leaves the wordmemory module: WordMemory turns it into its status.
#pragma once

#include <stdexcept>
#include <string>

class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  // The primary result code (extended codes reduced to it).
  int Code() const { return code_ & 0xff; }
  int ExtendedCode() const { return code_; }

 private:
  int code_;
};
