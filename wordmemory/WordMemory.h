// WordMemory: the memory of every word — one SQLite database for the
// installation (WordMemory::kFileName in the data folder) with every answer
// each child gave, the time each child played, and each word's progress
// (WordStateRule). Written in transactions, in WAL mode; the layout is
// WordMemorySchema's. Every value goes in as a bound parameter.
//
// Failing never throws: a write answers false, a query an empty result, and
// LastFailure says why. A damaged file is set aside (renamed, never deleted)
// by Open, which then starts a new one. Main thread only; one per file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/AnswerFeed.h"
#include "wordmemory/Moment.h"
#include "wordmemory/WordMemoryFacts.h"

class SqliteDatabase;

class WordMemory {
 public:
  static constexpr const char* kFileName = "wordmemory.db";
  // A damaged file is kept as name + this + the local date and time it was found.
  static constexpr const char* kDamagedSuffix = ".damaged-";

  struct Failure {
    int code = 0;  // SQLite's primary result code; 0 for none
    std::string message;
    bool Damaged() const;   // the file is not a sound database (any more)
    bool DiskFull() const;  // there was no room to write
    // Why, for the grown-up: "the device is full", "the data folder cannot be written", ...
    std::string PlainWords() const;
    explicit operator bool() const { return code != 0; }
  };

  struct Opened {
    std::unique_ptr<WordMemory> memory;  // none when the file could not be used
    Failure failure;                     // why not; or, with a memory, what was set aside
    std::string setAside;                // where a damaged file went; empty when none was
    bool tooNew = false;                 // written by a later game and left as it is
  };
  // Opens or creates the file and brings it to the current layout. A damaged
  // file (or another program's database) is set aside and a new one made.
  // `vfs` empty: the system's file layer (tests name a failing one).
  static Opened Open(const std::string& path, const std::string& vfs = {});
  // Opens for queries only (a report beside a running game); never writes,
  // never sets anything aside.
  static Opened OpenForReading(const std::string& path);
  // Renames a damaged file (and its write-ahead log) aside; the new name, or
  // empty when it could not be renamed.
  static std::string SetAside(const std::string& path);

  ~WordMemory();
  WordMemory(const WordMemory&) = delete;
  WordMemory& operator=(const WordMemory&) = delete;

  const std::string& Path() const { return path_; }
  const Failure& LastFailure() const { return lastFailure_; }

  // ---- writing
  // A new session of `profile` playing `book`; its id, or 0 when it could not be kept.
  std::int64_t StartSession(const std::string& profile, const std::string& book, const Moment& at);
  // The session was played `seconds` in all until `at`.
  bool ExtendSession(std::int64_t session, const Moment& at, double seconds);
  // One answer of `profile` in `session`, and the word's progress with it.
  bool Record(const AnsweredWord& answer, const std::string& profile, std::int64_t session,
              const Moment& at);
  // Everything kept of a child, for one book or (`book` empty) all of them.
  bool Forget(const std::string& profile, const std::string& book = {});

  // ---- queries (per child and book)
  // The state of each of `words`, in their order; `words` empty: of every word answered.
  std::vector<WordStatus> WordStates(const std::string& profile, const std::string& book,
                                     const std::vector<std::string>& words = {});
  // The words missed most often, most first; words never missed are not listed.
  std::vector<MissedWord> MostMissed(const std::string& profile, const std::string& book,
                                     int limit = 10);
  // Minutes played on each of the `days` days up to and including `lastDay`,
  // oldest first, days without play as 0. `book` empty: every book.
  std::vector<DayMinutes> MinutesPerDay(const std::string& profile, const std::string& book,
                                        const std::string& lastDay, int days = 14);
  // The last `limit` answers, newest first; `unitType` 0: of every game;
  // `book` empty: of every book.
  std::vector<RecentAnswer> RecentAnswers(const std::string& profile, const std::string& book,
                                          int limit, int unitType = 0);
  AnswerPace RecentPace(const std::string& profile, const std::string& book, int limit,
                        int unitType = 0);
  // What the deck of a game in `currentSession` makes of each of `words`.
  std::vector<DeckHint> DeckHints(const std::string& profile, const std::string& book,
                                  const std::vector<std::string>& words,
                                  std::int64_t currentSession);
  // The children with anything kept for `book` (`book` empty: for any book).
  std::vector<std::string> Profiles(const std::string& book = {});

 private:
  WordMemory(std::unique_ptr<SqliteDatabase> db, std::string path);
  static Opened TryOpen(const std::string& path, const std::string& vfs);
  template <class Body>
  bool Guard(Body&& body);

  std::unique_ptr<SqliteDatabase> db_;
  std::string path_;
  Failure lastFailure_;
};
