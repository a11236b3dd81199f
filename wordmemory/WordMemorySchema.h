// WordMemorySchema: the layout of the word memory's database and the steps
// that bring an older file up to it. The file says which layout it has in its
// user_version and that it is ours in its application_id. Each step runs in
// one transaction, so a file is always at one whole version.
//   1: sessions (time played) and answers (every answer given);
//   2: word_progress, each word's box and counts, folded from the answers.
#pragma once

#include <cstdint>

class SqliteDatabase;

class WordMemorySchema {
 public:
  static constexpr int kVersion = 2;
  static constexpr std::int32_t kApplicationId = 0x57574d31;  // "WWM1"

  enum class Fit {
    Empty,    // a new file: every step runs
    Ours,     // our file at kVersion or older
    TooNew,   // written by a later game: left as it is
    Foreign,  // some other program's database under our name
  };
  // Reads the file's header; throws SqliteError for a file that is not a database.
  static Fit Inspect(SqliteDatabase& db);
  // Runs the steps from the file's version up to kVersion.
  static void Upgrade(SqliteDatabase& db);
  static int VersionOf(SqliteDatabase& db);

 private:
  static void CreateSessionsAndAnswers(SqliteDatabase& db);
  static void AddWordProgress(SqliteDatabase& db);
};
