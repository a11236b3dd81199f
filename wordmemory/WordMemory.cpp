/*
 * Keeps a child's answers in SQLite and, beside them, one folded progress row per word, so that a
 * word's standing is read from a single row and not recounted from its history. Opening first
 * finds out whose file it is, then checks it for damage and brings its layout up to date; a
 * damaged file is renamed and a new one begun. Record adds an answer and updates the word's row in
 * one transaction, with WordStateRule deciding the new values. Database work on an open memory
 * runs inside Guard, which catches SQLite failures and keeps the latest outcome in lastFailure_.
 */
#include "wordmemory/WordMemory.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <new>
#include <system_error>

#include "wordmemory/SqliteDatabase.h"
#include "wordmemory/SqliteError.h"
#include "wordmemory/WordMemorySchema.h"
#include "wordmemory/WordStateRule.h"

namespace {

namespace fs = std::filesystem;

using ProgressByWord = std::map<std::string, WordProgress>;

// A word_progress row's columns after its key, in WordProgress's order.
constexpr const char* kProgressColumns =
    "box, rights, misses, last_day, day_start_box, unsettled_miss_session, first_answered_at, "
    "last_answered_at";

// Reads by position, so the order here must match kProgressColumns. `first` is the index of box: 1
// in LoadProgress, where the word comes before it, and 0 in Record.
WordProgress ReadProgress(const SqliteStatement& row, int first) {
  WordProgress p;
  p.box = static_cast<int>(row.Int(first));
  p.rights = static_cast<int>(row.Int(first + 1));
  p.misses = static_cast<int>(row.Int(first + 2));
  p.lastDay = row.Text(first + 3);
  p.dayStartBox = static_cast<int>(row.Int(first + 4));
  p.unsettledMissSession = row.Int(first + 5);
  p.firstAnsweredAt = row.Int(first + 6);
  p.lastAnsweredAt = row.Int(first + 7);
  return p;
}

// One query fetches the whole book, and callers then look words up in the map. Errors are thrown
// on, so call it inside a Guard body.
ProgressByWord LoadProgress(SqliteDatabase& db, const std::string& profile,
                            const std::string& book) {
  ProgressByWord words;
  auto rows = db.Prepare(std::string("SELECT word, ") + kProgressColumns +
                         " FROM word_progress WHERE profile = ?1 AND book = ?2");
  rows->Bind(profile, book);
  while (rows->Step()) words[rows->Text(0)] = ReadProgress(*rows, 1);
  return words;
}

// Takes a copy because it sorts. An even count gives the mean of the two middle values: 2, 4, 5, 9
// gives 4.5. The check for an empty list also keeps middle - 1 from wrapping around.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// "20270101-200649": when a damaged file was found, for its new name.
std::string Stamp(const Moment& now) {
  std::string stamp = now.day;
  std::erase(stamp, '-');
  const auto time = static_cast<std::time_t>(now.unixSeconds);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &time);
#else
  localtime_r(&time, &local);
#endif
  // Room for three ints of any width: a dash, 3 x 11 characters and the end mark make 35.
  char clock[48];
  std::snprintf(clock, sizeof clock, "-%02d%02d%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return stamp + clock;
}

}  // namespace

// ------------------------------------------------------------ failures

bool WordMemory::Failure::Damaged() const {
  // TryOpen also reports another program's database as SQLITE_NOTADB, which is how Open comes to
  // set such a file aside as well.
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

bool WordMemory::Failure::DiskFull() const { return code == SQLITE_FULL; }

// Compares primary codes, which is what SqliteError::Code delivers: a failed read with extended
// code 266 arrives as 10 and gets the default text. Code 0 would get that text too, so ask only
// when there is a failure.
std::string WordMemory::Failure::PlainWords() const {
  switch (code) {
    case SQLITE_FULL: return "the device is full";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return "its file is damaged";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return "the data folder cannot be written";
    case SQLITE_CANTOPEN: return "its file cannot be opened";
    case SQLITE_NOMEM: return "the device is out of memory";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "another program is using its file";
    default: return "its file cannot be read or written";
  }
}

// Turns a body that may throw into a bool and lastFailure_. Success clears the failure of an
// earlier call. A Transaction inside the body is rolled back while the exception unwinds, before
// the catch runs. Exceptions of other kinds pass through.
template <class Body>
bool WordMemory::Guard(Body&& body) {
  try {
    body();
    lastFailure_ = {};
    return true;
  } catch (const SqliteError& e) {
    lastFailure_ = {e.Code(), e.what()};
  } catch (const std::bad_alloc&) {
    lastFailure_ = {SQLITE_NOMEM, "out of memory"};
  }
  return false;
}

// ------------------------------------------------------------ opening

WordMemory::WordMemory(std::unique_ptr<SqliteDatabase> db, std::string path)
    : db_(std::move(db)), path_(std::move(path)) {}

// Defined here because the header only declares SqliteDatabase, and unique_ptr needs the full type
// to delete it.
WordMemory::~WordMemory() = default;

// Tries a second time only after damage; a full disk, a locked file or a newer layout is returned
// at once with the file left in place. TryOpen has closed its connection when it returns without a
// memory, so the rename does not meet a file this call still holds open. When the second try
// succeeds, the first failure is handed on as the reason for the new file; otherwise the second
// try's own failure stays.
WordMemory::Opened WordMemory::Open(const std::string& path, const std::string& vfs) {
  Opened first = TryOpen(path, vfs);
  if (first.memory || !first.failure.Damaged()) return first;
  const std::string aside = SetAside(path);
  if (aside.empty()) {
    first.failure.message += "; the damaged file could not be moved aside";
    return first;
  }
  Opened again = TryOpen(path, vfs);
  again.setAside = aside;
  if (again.memory) again.failure = first.failure;
  return again;
}

WordMemory::Opened WordMemory::TryOpen(const std::string& path, const std::string& vfs) {
  Opened opened;
  try {
    auto db = std::make_unique<SqliteDatabase>(path, SqliteDatabase::Mode::ReadWriteCreate, vfs);
    switch (WordMemorySchema::Inspect(*db)) {
      case WordMemorySchema::Fit::Foreign:
        opened.failure = {SQLITE_NOTADB, "the file is another program's database"};
        return opened;
      case WordMemorySchema::Fit::TooNew:
        opened.tooNew = true;
        // SQLITE_CANTOPEN does not count as damaged, so Open leaves the newer file where it is.
        opened.failure = {SQLITE_CANTOPEN, "the file was written by a later version of the game"};
        return opened;
      case WordMemorySchema::Fit::Empty:
      case WordMemorySchema::Fit::Ours: break;
    }
    // WAL: an answer is one small append, and a report can read meanwhile.
    // NORMAL is safe with WAL: a power cut loses at most the last answers.
    db->QueryText("PRAGMA journal_mode = WAL");
    db->Exec("PRAGMA synchronous = NORMAL");
    // SQLite keeps this setting per connection, not in the file, so each open has to make it
    // again.
    db->Exec("PRAGMA foreign_keys = ON");
    // A sound file answers with the single row "ok"; otherwise QueryText returns the first problem
    // found, which goes into the message. The check comes before Upgrade so that a damaged file is
    // not rewritten.
    const std::string check = db->QueryText("PRAGMA quick_check");
    if (check != "ok") {
      opened.failure = {SQLITE_CORRUPT, "the file is damaged (" + check + ")"};
      return opened;
    }
    WordMemorySchema::Upgrade(*db);
    // The constructor is private and out of reach for make_unique, hence the plain new.
    opened.memory.reset(new WordMemory(std::move(db), path));
  } catch (const SqliteError& e) {
    opened.failure = {e.Code(), e.what()};
  } catch (const std::bad_alloc&) {
    opened.failure = {SQLITE_NOMEM, "out of memory"};
  }
  return opened;
}

WordMemory::Opened WordMemory::OpenForReading(const std::string& path) {
  Opened opened;
  try {
    auto db = std::make_unique<SqliteDatabase>(path, SqliteDatabase::Mode::ReadOnly);
    const WordMemorySchema::Fit fit = WordMemorySchema::Inspect(*db);
    // The version must match exactly, because a read-only connection cannot upgrade an older
    // layout. VersionOf is asked only once the file is known to be ours. An empty file is refused
    // here too, while TryOpen would fill it.
    if (fit != WordMemorySchema::Fit::Ours ||
        WordMemorySchema::VersionOf(*db) != WordMemorySchema::kVersion) {
      opened.tooNew = fit == WordMemorySchema::Fit::TooNew;
      opened.failure = {
          SQLITE_CANTOPEN,
          fit == WordMemorySchema::Fit::Ours
              ? "the file has an older layout: start the game once to bring it up to date"
              : "the file is not a word memory this game can read"};
      return opened;
    }
    opened.memory.reset(new WordMemory(std::move(db), path));
  } catch (const SqliteError& e) {
    opened.failure = {e.Code(), e.what()};
  }
  return opened;
}

std::string WordMemory::SetAside(const std::string& path) {
  std::error_code error;
  const std::string base = path + kDamagedSuffix + Stamp(Moment::Now());
  std::string aside = base;
  // A second file damaged within the same second gets "-2", the next "-3". The log's name is
  // tested too, so that neither rename lands on an earlier file.
  for (int n = 2; fs::exists(aside, error) || fs::exists(aside + "-wal", error); ++n)
    aside = base + "-" + std::to_string(n);
  fs::rename(path, aside, error);
  // The database is moved first: if that fails, its log is still beside it under the matching
  // name.
  if (error) return {};
  // The log may hold the last answers; it goes with the file. The shared-memory
  // index is rebuilt from the two and would only mislead a new file.
  if (fs::exists(path + "-wal", error)) fs::rename(path + "-wal", aside + "-wal", error);
  fs::remove(path + "-shm", error);
  return aside;
}

// ------------------------------------------------------------ writing

std::int64_t WordMemory::StartSession(const std::string& profile, const std::string& book,
                                      const Moment& at) {
  // Stays 0 when the insert throws, which is how the caller sees that no session was kept.
  std::int64_t id = 0;
  Guard([&] {
    // ?4 is used twice: a session starts with its end equal to its start and 0 seconds, and stays
    // so until ExtendSession is called.
    auto insert = db_->Prepare(
        "INSERT INTO sessions(profile, book, day, started_at, ended_at, seconds) "
        "VALUES(?1, ?2, ?3, ?4, ?4, 0)");
    insert->Bind(profile, book, at.day, at.unixSeconds).Run();
    id = db_->LastInsertId();
  });
  return id;
}

// `seconds` replaces the stored total and is not added to it: calls with 60 and then 90 leave 90.
// An id without a row changes nothing and still answers true.
bool WordMemory::ExtendSession(std::int64_t session, const Moment& at, double seconds) {
  return Guard([&] {
    auto update = db_->Prepare("UPDATE sessions SET ended_at = ?2, seconds = ?3 WHERE id = ?1");
    update->Bind(session, at.unixSeconds, seconds).Run();
  });
}

bool WordMemory::Record(const AnsweredWord& answer, const std::string& profile,
                        std::int64_t session, const Moment& at) {
  return Guard([&] {
    // Declared first so that it is destroyed last: on a throw the statements below are finalized
    // before the rollback.
    SqliteDatabase::Transaction transaction(*db_);
    auto insert = db_->Prepare(
        "INSERT INTO answers(session, profile, book, unit, unit_type, stage, word, correct, "
        "seconds, answered_at, day) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    insert
        ->Bind(session, profile, answer.book, answer.unit, answer.unitType, answer.stage,
               answer.wordKey, answer.right, answer.seconds, at.unixSeconds, at.day)
        .Run();
    // The starting point for a word never answered before; it stays like this when the read finds
    // no row.
    WordProgress progress;
    auto read = db_->Prepare(std::string("SELECT ") + kProgressColumns +
                             " FROM word_progress WHERE profile = ?1 AND book = ?2 AND word = ?3");
    if (read->Bind(profile, answer.book, answer.wordKey).Step()) progress = ReadProgress(*read, 0);
    WordStateRule::Apply(progress, answer.right, at.day, session, at.unixSeconds);
    // There is no column list, so the values must follow the table's own order: the three key
    // columns, then those of kProgressColumns.
    auto write = db_->Prepare(
        "INSERT OR REPLACE INTO word_progress VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
        "?11)");
    write
        ->Bind(profile, answer.book, answer.wordKey, progress.box, progress.rights, progress.misses,
               progress.lastDay, progress.dayStartBox, progress.unsettledMissSession,
               progress.firstAnsweredAt, progress.lastAnsweredAt)
        .Run();
    // Until here neither row is kept; a throw above undoes the answer and the progress together,
    // so the two cannot drift apart.
    transaction.Commit();
  });
}

bool WordMemory::Forget(const std::string& profile, const std::string& book) {
  return Guard([&] {
    SqliteDatabase::Transaction transaction(*db_);
    // Answers carry a session id, so they go before the sessions; that order suits a foreign key
    // from one to the other. One transaction covers all three tables, so a child is never half
    // forgotten.
    for (const char* table : {"answers", "word_progress", "sessions"}) {
      // The table name is one of ours; the child and the book are bound.
      auto remove = db_->Prepare(std::string("DELETE FROM ") + table +
                                 " WHERE profile = ?1 AND (?2 = '' OR book = ?2)");
      remove->Bind(profile, book).Run();
    }
    transaction.Commit();
  });
}

// ------------------------------------------------------------ queries

std::vector<WordStatus> WordMemory::WordStates(const std::string& profile, const std::string& book,
                                               const std::vector<std::string>& words) {
  std::vector<WordStatus> states;
  Guard([&] {
    const ProgressByWord progress = LoadProgress(*db_, profile, book);
    auto status = [](const std::string& word, const WordProgress* p) {
      WordStatus s;
      s.word = word;
      // No row for the word: the defaults stand, which means NotYetSeen with zero counts.
      if (!p) return s;
      s.state = WordStateRule::StateOf(*p);
      s.box = p->box;
      s.rights = p->rights;
      s.misses = p->misses;
      s.lastAnsweredAt = p->lastAnsweredAt;
      return s;
    };
    // Without a word list the result follows the map, sorted by the bytes of the word.
    if (words.empty()) {
      for (const auto& [word, p] : progress) states.push_back(status(word, &p));
      return;
    }
    // One status per entry, so result i belongs to words[i], and a word given twice is answered
    // twice.
    for (const std::string& word : words) {
      const auto it = progress.find(word);
      states.push_back(status(word, it == progress.end() ? nullptr : &it->second));
    }
  });
  return states;
}

std::vector<MissedWord> WordMemory::MostMissed(const std::string& profile, const std::string& book,
                                               int limit) {
  std::vector<MissedWord> missed;
  Guard([&] {
    // Among equal misses the word with fewer rights comes first: 3 misses and 1 right before 3
    // misses and 5 rights. The word itself settles the rest, so the order is the same on each
    // call.
    auto rows = db_->Prepare(
        "SELECT word, misses, rights FROM word_progress WHERE profile = ?1 AND book = ?2 "
        "AND misses > 0 ORDER BY misses DESC, rights ASC, word ASC LIMIT ?3");
    rows->Bind(profile, book, limit);
    while (rows->Step())
      missed.push_back(
          {rows->Text(0), static_cast<int>(rows->Int(1)), static_cast<int>(rows->Int(2))});
  });
  return missed;
}

std::vector<DayMinutes> WordMemory::MinutesPerDay(const std::string& profile,
                                                  const std::string& book,
                                                  const std::string& lastDay, int days) {
  std::vector<DayMinutes> perDay;
  // lastDay counts as one of the days, hence the minus one: 14 days up to 2027-01-14 shift by -13
  // and start on 2027-01-01.
  const std::string firstDay = Moment::ShiftDay(lastDay, -(days - 1));
  // Returns before Guard, so LastFailure still speaks of the call before.
  if (days < 1 || firstDay.empty()) return perDay;
  // Each day is listed with 0 up front, because the query gives no row for a day without a
  // session.
  for (int i = 0; i < days; ++i) perDay.push_back({Moment::ShiftDay(firstDay, i), 0});
  Guard([&] {
    // Days written "YYYY-MM-DD" sort as text in date order, which BETWEEN relies on. A session
    // counts in full for the day it started, even when it runs past midnight, since ExtendSession
    // leaves the day alone.
    auto rows = db_->Prepare(
        "SELECT day, sum(seconds) FROM sessions WHERE profile = ?1 AND (?2 = '' OR book = ?2) "
        "AND day BETWEEN ?3 AND ?4 GROUP BY day");
    rows->Bind(profile, book, firstDay, lastDay);
    while (rows->Step()) {
      // Grouping gives at most one row per day, so the minutes can be set and need no adding up:
      // 90 seconds become 1.5.
      const std::string day = rows->Text(0);
      for (DayMinutes& d : perDay)
        if (d.day == day) d.minutes = rows->Real(1) / 60;
    }
  });
  return perDay;
}

std::vector<RecentAnswer> WordMemory::RecentAnswers(const std::string& profile,
                                                    const std::string& book, int limit,
                                                    int unitType) {
  std::vector<RecentAnswer> recent;
  Guard([&] {
    // Sorted by id, the order of recording, so a changed device clock does not reshuffle the
    // answers. An empty book or a unit type of 0 switches its filter off.
    auto rows = db_->Prepare(
        "SELECT word, unit, unit_type, stage, correct, seconds, answered_at FROM answers "
        "WHERE profile = ?1 AND (?2 = '' OR book = ?2) AND (?3 = 0 OR unit_type = ?3) "
        "ORDER BY id DESC LIMIT ?4");
    rows->Bind(profile, book, unitType, limit);
    while (rows->Step()) {
      RecentAnswer a;
      a.word = rows->Text(0);
      a.unit = static_cast<int>(rows->Int(1));
      a.unitType = static_cast<int>(rows->Int(2));
      a.stage = static_cast<int>(rows->Int(3));
      a.right = rows->Int(4) != 0;
      a.seconds = rows->Real(5);
      a.answeredAt = rows->Int(6);
      recent.push_back(std::move(a));
    }
  });
  return recent;
}

// Works on the same rows RecentAnswers returns, so `limit` counts right and wrong answers
// together, and the median of the right ones may rest on far fewer.
AnswerPace WordMemory::RecentPace(const std::string& profile, const std::string& book, int limit,
                                  int unitType) {
  AnswerPace pace;
  std::vector<double> all;
  std::vector<double> right;
  for (const RecentAnswer& a : RecentAnswers(profile, book, limit, unitType)) {
    all.push_back(a.seconds);
    if (a.right)
      right.push_back(a.seconds);
    else
      ++pace.misses;
  }
  pace.answers = static_cast<int>(all.size());
  // 3 misses in 10 answers give 0.3; without the cast the integer division would give 0. The
  // counts are taken before `all` is moved from below.
  pace.missRate = all.empty() ? 0 : static_cast<double>(pace.misses) / pace.answers;
  pace.medianSeconds = Median(std::move(all));
  pace.medianRightSeconds = Median(std::move(right));
  return pace;
}

std::vector<DeckHint> WordMemory::DeckHints(const std::string& profile, const std::string& book,
                                            const std::vector<std::string>& words,
                                            std::int64_t currentSession) {
  // Filled in advance so that there is one hint per word at the same index, even when the progress
  // cannot be loaded or a word has no row.
  std::vector<DeckHint> hints(words.size(), DeckHint::AsTheBook);
  Guard([&] {
    const ProgressByWord progress = LoadProgress(*db_, profile, book);
    for (std::size_t i = 0; i < words.size(); ++i)
      if (const auto it = progress.find(words[i]); it != progress.end())
        hints[i] = WordStateRule::HintFor(it->second, currentSession);
  });
  return hints;
}

std::vector<std::string> WordMemory::Profiles(const std::string& book) {
  std::vector<std::string> profiles;
  Guard([&] {
    // UNION drops duplicates, so a child with both sessions and answers is listed once.
    auto rows = db_->Prepare(
        "SELECT profile FROM sessions WHERE ?1 = '' OR book = ?1 UNION "
        "SELECT profile FROM answers WHERE ?1 = '' OR book = ?1");
    rows->Bind(book);
    while (rows->Step()) profiles.push_back(rows->Text(0));
  });
  // Profile ids are numbers: "2" before "10".
  std::sort(profiles.begin(), profiles.end(), [](const std::string& a, const std::string& b) {
    // Without leading zeros a shorter number is the smaller one, and equal lengths compare digit
    // by digit. Comparing text also avoids a conversion that could fail.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return profiles;
}
