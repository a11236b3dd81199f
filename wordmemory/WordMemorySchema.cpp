/*
 * Decides from three header and catalogue values whether a database may be used, then raises it
 * one version at a time. Inspect only reads, so it can be called before anything is changed;
 * Upgrade does the writing and makes no check of whose file it is, so it relies on Inspect having
 * been asked first. A new file and an old one take the same path and differ only in the step they
 * start from.
 */
#include "wordmemory/WordMemorySchema.h"

#include <map>
#include <string>
#include <tuple>

#include "wordmemory/SqliteDatabase.h"
#include "wordmemory/WordStateRule.h"

namespace {

using Step = void (*)(SqliteDatabase&);

}  // namespace

int WordMemorySchema::VersionOf(SqliteDatabase& db) {
  return static_cast<int>(db.QueryInt("PRAGMA user_version"));
}

WordMemorySchema::Fit WordMemorySchema::Inspect(SqliteDatabase& db) {
  const std::int64_t applicationId = db.QueryInt("PRAGMA application_id");
  const int version = VersionOf(db);
  const std::int64_t tables = db.QueryInt("SELECT count(*) FROM sqlite_schema");
  // All three must be zero: a database with tables but no marks was made by something else and
  // falls through to Foreign.
  if (applicationId == 0 && version == 0 && tables == 0) return Fit::Empty;
  // Tested before the version, because another program's user_version says nothing about our
  // layouts.
  if (applicationId != kApplicationId) return Fit::Foreign;
  if (version > kVersion) return Fit::TooNew;
  return Fit::Ours;
}

void WordMemorySchema::Upgrade(SqliteDatabase& db) {
  // steps[v] brings a file from version v to v + 1.
  static constexpr Step steps[] = {&CreateSessionsAndAnswers, &AddWordProgress};
  static_assert(std::size(steps) == kVersion);
  // A file at version 1 runs only steps[1] and is then marked 2; a new file runs both steps. At
  // kVersion or above the loop does nothing.
  for (int version = VersionOf(db); version < kVersion; ++version) {
    SqliteDatabase::Transaction transaction(db);
    // The step and both marks share the transaction, so a step that throws never reaches the
    // commit that would mark it done.
    steps[version](db);
    // A pragma takes no bound value; the number is ours, never outside input.
    db.Exec("PRAGMA user_version = " + std::to_string(version + 1));
    db.Exec("PRAGMA application_id = " + std::to_string(kApplicationId));
    transaction.Commit();
  }
}

void WordMemorySchema::CreateSessionsAndAnswers(SqliteDatabase& db) {
  db.Exec(R"sql(
    CREATE TABLE sessions(
      id INTEGER PRIMARY KEY,
      profile TEXT NOT NULL,
      book TEXT NOT NULL,
      day TEXT NOT NULL,
      started_at INTEGER NOT NULL,
      ended_at INTEGER NOT NULL,
      seconds REAL NOT NULL DEFAULT 0);
    CREATE INDEX sessions_by_child ON sessions(profile, book, day);
    CREATE TABLE answers(
      id INTEGER PRIMARY KEY,
      session INTEGER NOT NULL REFERENCES sessions(id),
      profile TEXT NOT NULL,
      book TEXT NOT NULL,
      unit INTEGER NOT NULL,
      unit_type INTEGER NOT NULL,
      stage INTEGER NOT NULL,
      word TEXT NOT NULL,
      correct INTEGER NOT NULL,
      seconds REAL NOT NULL,
      answered_at INTEGER NOT NULL,
      day TEXT NOT NULL);
    CREATE INDEX answers_by_child ON answers(profile, book, id);
  )sql");
}

void WordMemorySchema::AddWordProgress(SqliteDatabase& db) {
  db.Exec(R"sql(
    CREATE TABLE word_progress(
      profile TEXT NOT NULL,
      book TEXT NOT NULL,
      word TEXT NOT NULL,
      box INTEGER NOT NULL,
      rights INTEGER NOT NULL,
      misses INTEGER NOT NULL,
      last_day TEXT NOT NULL,
      day_start_box INTEGER NOT NULL,
      unsettled_miss_session INTEGER NOT NULL,
      first_answered_at INTEGER NOT NULL,
      last_answered_at INTEGER NOT NULL,
      PRIMARY KEY(profile, book, word)) WITHOUT ROWID;
  )sql");
  // The answers kept so far, replayed through the rule in the order given.
  std::map<std::tuple<std::string, std::string, std::string>, WordProgress> words;
  // The order matters to the rule: from box 0, a miss and then a right answer on one day end in
  // box 1, the reverse in box 0. In a new file there are no answers and nothing is inserted.
  auto answers = db.Prepare(
      "SELECT profile, book, word, correct, day, session, answered_at FROM answers ORDER BY id");
  while (answers->Step()) {
    WordProgress& progress = words[{answers->Text(0), answers->Text(1), answers->Text(2)}];
    WordStateRule::Apply(progress, answers->Int(3) != 0, answers->Text(4), answers->Int(5),
                         answers->Int(6));
  }
  // No columns are named, so the bound values must keep the order of the CREATE TABLE above.
  auto insert =
      db.Prepare("INSERT INTO word_progress VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
  for (const auto& [key, p] : words) {
    insert->Bind(std::get<0>(key), std::get<1>(key), std::get<2>(key), p.box, p.rights, p.misses,
                 p.lastDay, p.dayStartBox, p.unsettledMissSession, p.firstAnsweredAt,
                 p.lastAnsweredAt);
    insert->Run();
    insert->Reset();
  }
}
