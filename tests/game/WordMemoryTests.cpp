// The word memory's database on files made by the tests: what it answers per
// child and book (word states, the most missed words, minutes per day, the
// recent pace), that values never become SQL, the upgrade of a file of the
// older layout, and what becomes of damaged, foreign, newer, missing and
// unwritable files.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fixtures/harness/FullDiskVfs.h"
#include "wordmemory/Moment.h"
#include "wordmemory/WordMemory.h"
#include "wordmemory/WordMemorySchema.h"

namespace {

namespace fs = std::filesystem;

// Reads the file whole, byte for byte. A file that can't be opened gives an empty vector, just as
// an empty file does, so comparing two results doesn't tell those cases apart.
std::vector<char> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held, because of trunc. An empty vector leaves a file of zero bytes,
// which the empty-file test relies on.
void Write(const fs::path& file, const std::vector<char>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL of the test's own on a file, outside the word memory.
void Sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // sqlite3_open creates a missing file, and the tests for the older layout and for another
  // program's database use that to build theirs. A failing ASSERT leaves only this helper, so the
  // calling test runs on, though it is marked failed.
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(result, SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

std::int64_t Count(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and that handle still has to be
    // closed.
    sqlite3_close(db);
    return -1;
  }
  sqlite3_stmt* statement = nullptr;
  std::int64_t n = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    n = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return n;
}

// Noon of a day in January 2027, on the day's own label.
Moment Day(int dayOfJanuary, int secondsLater = 0) {
  char label[16];
  std::snprintf(label, sizeof label, "2027-01-%02d", dayOfJanuary);
  // The time is the start of 1 January 2027 in UTC plus whole days, 12 hours and the extra
  // seconds. Day(3) gives 1798761600 + 172800 + 43200 = 1798977600 with the label "2027-01-03".
  // The label ignores secondsLater, so the two agree only while the extra seconds stay below
  // 43200.
  return {1798761600 + (dayOfJanuary - 1) * 86400 + 43200 + secondsLater, label};
}

// Unit and stage are fixed at 1 because the tests here don't vary them. Book and unit type are
// parameters since the queries are checked for keeping books apart and for filtering by unit type.
AnsweredWord Answer(const std::string& word, bool right, double seconds = 2,
                    const std::string& book = "kx1", int unitType = 1) {
  AnsweredWord a;
  a.book = book;
  a.unit = 1;
  a.unitType = unitType;
  a.stage = 1;
  a.wordKey = word;
  a.right = right;
  a.seconds = seconds;
  return a;
}

// Gives each test a folder of its own under the system's temporary one. The process id keeps test
// runs going on at the same time apart, and the test's name keeps tests within one run apart.
class WordMemoryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("ww_wordmemory_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id and test name may have left; otherwise
    // OpenNew could find an old memory there.
    fs::remove_all(folder);
    // The name of a parameterised test contains a slash, as in
    // "IsKeptAsideAndANewOneIsStarted/GarbageBytes", so the path can be two levels deep and a
    // plain create_directory would fail.
    fs::create_directories(folder);
    file = folder / WordMemory::kFileName;
  }
  void TearDown() override {
    std::error_code ignored;
    // A test that takes away write access may stop before giving it back, and the folder's
    // contents couldn't be removed then. Errors go into the ignored code, so cleaning up never
    // throws.
    fs::permissions(folder, fs::perms::owner_all, ignored);
    fs::remove_all(folder, ignored);
  }

  // Opens the memory at the test's path, also when a file is already there, as in the upgrade
  // test. The check inside is an EXPECT because ASSERT can't be used in a function that returns a
  // value, so callers must test the pointer before using it.
  std::unique_ptr<WordMemory> OpenNew() {
    WordMemory::Opened opened = WordMemory::Open(file.string());
    EXPECT_TRUE(opened.memory) << opened.failure.message;
    return std::move(opened.memory);
  }

  // The files in the folder besides the memory itself and its log.
  std::vector<std::string> SetAsideFiles() const {
    // Only names containing kDamagedSuffix are collected, so an empty list says that nothing was
    // set aside, not that the folder is empty.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.find(WordMemory::kDamagedSuffix) != std::string::npos) names.push_back(name);
    }
    return names;
  }

  fs::path folder;
  // Only the path is made in SetUp. The file itself appears once a test opens a memory or writes
  // it.
  fs::path file;
};

TEST_F(WordMemoryFile, ANewFileIsAtTheCurrentLayoutInWalMode) {
  auto memory = OpenNew();
  ASSERT_TRUE(memory);
  EXPECT_EQ(Count(file, "PRAGMA user_version"), WordMemorySchema::kVersion);
  EXPECT_EQ(Count(file, "PRAGMA application_id"), WordMemorySchema::kApplicationId);
  // Count reads integers and the journal mode is text, so the query counts matching rows: 1 when
  // the mode is wal, 0 for another mode.
  EXPECT_EQ(Count(file, "SELECT count(*) FROM pragma_journal_mode WHERE journal_mode = 'wal'"), 1);
}

TEST_F(WordMemoryFile, AnswersMakeEachChildsWordStatesForEachBook) {
  auto memory = OpenNew();
  ASSERT_TRUE(memory);
  const std::int64_t one = memory->StartSession("1", "kx1", Day(1));
  const std::int64_t two = memory->StartSession("2", "kx1", Day(1));
  ASSERT_NE(one, 0);
  ASSERT_NE(two, 0);
  // One right answer on each of three days takes "cat" from box 0 to box 3, which is Known. Three
  // rights on a single day would stop at box 1.
  for (int day = 1; day <= 3; ++day) {
    const std::int64_t session = memory->StartSession("1", "kx1", Day(day));
    ASSERT_TRUE(memory->Record(Answer("cat", true), "1", session, Day(day)));
  }
  ASSERT_TRUE(memory->Record(Answer("dog", false), "1", one, Day(1)));
  ASSERT_TRUE(memory->Record(Answer("dog", true), "1", one, Day(1, 5)));
  // The other child and the other book see none of the first child's answers.
  ASSERT_TRUE(memory->Record(Answer("cat", false), "2", two, Day(1)));
  // The answer names book "rv1" while its session was started for "kx1". The checks below find it
  // under "rv1", so word states follow the book in the answer and not the session's.
  ASSERT_TRUE(memory->Record(Answer("cat", true, 2, "rv1"), "1", one, Day(1)));

  // With a list of words the result has one entry per word in the order asked, so "sun" appears as
  // NotYetSeen though it has no answer. Without a list, as for the second child below, only
  // answered words come back.
  const std::vector<WordStatus> first = memory->WordStates("1", "kx1", {"cat", "dog", "sun"});
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].word, "cat");
  EXPECT_EQ(first[0].state, WordState::Known);
  EXPECT_EQ(first[0].rights, 3);
  EXPECT_EQ(first[0].lastAnsweredAt, Day(3).unixSeconds);
  EXPECT_EQ(first[1].state, WordState::Learning);
  EXPECT_EQ(first[1].misses, 1);
  EXPECT_EQ(first[2].state, WordState::NotYetSeen);
  EXPECT_EQ(first[2].rights + first[2].misses, 0);

  const std::vector<WordStatus> second = memory->WordStates("2", "kx1");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].word, "cat");
  EXPECT_EQ(second[0].state, WordState::Learning);
  EXPECT_EQ(second[0].misses, 1);
  const std::vector<WordStatus> otherBook = memory->WordStates("1", "rv1");
  ASSERT_EQ(otherBook.size(), 1u);
  // The three rights in "kx1" would have made box 3; box 1 shows that only the single right in
  // "rv1" counted here.
  EXPECT_EQ(otherBook[0].box, 1);

  EXPECT_EQ(memory->Profiles("kx1"), (std::vector<std::string>{"1", "2"}));
  // No session was started for "rv1", so the child is found there through the recorded answer
  // alone.
  EXPECT_EQ(memory->Profiles("rv1"), (std::vector<std::string>{"1"}));
}

TEST_F(WordMemoryFile, TheTenMostMissedWordsComeMostFirst) {
  auto memory = OpenNew();
  ASSERT_TRUE(memory);
  const std::int64_t session = memory->StartSession("1", "kx1", Day(1));
  // Word i is missed i times; "w12" is never missed, "a3" ties with "w3".
  for (int i = 1; i <= 12; ++i)
    for (int n = 0; n < i; ++n)
      ASSERT_TRUE(memory->Record(Answer("w" + std::to_string(i), false), "1", session, Day(1)));
  // "a3" sorts before "w3" by name, so a tie settled by name alone would give "a3" the tenth
  // place. It gets one right answer as well, and that puts it behind "w3".
  for (int n = 0; n < 3; ++n)
    ASSERT_TRUE(memory->Record(Answer("a3", false), "1", session, Day(1)));
  ASSERT_TRUE(memory->Record(Answer("a3", true), "1", session, Day(1)));
  ASSERT_TRUE(memory->Record(Answer("never", true), "1", session, Day(1)));

  const std::vector<MissedWord> missed = memory->MostMissed("1", "kx1");
  std::vector<std::string> words;
  for (const MissedWord& m : missed) words.push_back(m.word);
  EXPECT_EQ(words, (std::vector<std::string>{"w12", "w11", "w10", "w9", "w8", "w7", "w6", "w5",
                                             "w4", "w3"}));
  EXPECT_EQ(missed.front().misses, 12);
  // Of two words missed as often, the one also answered right is missed less.
  const std::vector<MissedWord> all = memory->MostMissed("1", "kx1", 20);
  // With room for 20 the list holds w1 to w12 and "a3", 13 words. The word "never" stays out
  // because it has no miss, even though there is space left.
  ASSERT_EQ(all.size(), 13u);
  EXPECT_EQ(all[9].word, "w3");
  EXPECT_EQ(all[10].word, "a3");
  EXPECT_EQ(all[10].rights, 1);
  EXPECT_TRUE(memory->MostMissed("2", "kx1").empty());
}

TEST_F(WordMemoryFile, MinutesPerDayCoverTheLastFourteenDaysWithZerosBetween) {
  auto memory = OpenNew();
  ASSERT_TRUE(memory);
  const std::int64_t early = memory->StartSession("1", "kx1", Day(2));
  ASSERT_TRUE(memory->ExtendSession(early, Day(2, 600), 600));  // before the fourteen days
  // The third argument of ExtendSession is the time that counts, whatever the clock says. The
  // second session of this day spans 100 seconds, from 3600 to 3700, but adds 90. The day comes to
  // 300 + 90 = 390 seconds, or 6.5 minutes.
  const std::int64_t a = memory->StartSession("1", "kx1", Day(10));
  ASSERT_TRUE(memory->ExtendSession(a, Day(10, 300), 300));
  const std::int64_t b = memory->StartSession("1", "kx1", Day(10, 3600));
  ASSERT_TRUE(memory->ExtendSession(b, Day(10, 3700), 90));
  const std::int64_t c = memory->StartSession("1", "kx1", Day(20));
  ASSERT_TRUE(memory->ExtendSession(c, Day(20, 60), 45));
  const std::int64_t otherBook = memory->StartSession("1", "rv1", Day(20));
  ASSERT_TRUE(memory->ExtendSession(otherBook, Day(20, 60), 15));
  const std::int64_t otherChild = memory->StartSession("2", "kx1", Day(20));
  ASSERT_TRUE(memory->ExtendSession(otherChild, Day(20, 600), 600));

  // The given day is the last of the fourteen, so the first is 20 - 13 = 7 January and the session
  // of 2 January falls outside.
  const std::vector<DayMinutes> days = memory->MinutesPerDay("1", "kx1", "2027-01-20");
  ASSERT_EQ(days.size(), 14u);
  EXPECT_EQ(days.front().day, "2027-01-07");
  EXPECT_EQ(days.back().day, "2027-01-20");
  for (const DayMinutes& d : days) {
    // Days without a session must be present with 0 and not be skipped. The 45 seconds in "kx1" on
    // the 20th make 0.75 minutes; the 15 seconds in the other book and the other child's 600 stay
    // out.
    const double expected = d.day == "2027-01-10" ? 6.5 : d.day == "2027-01-20" ? 0.75 : 0;
    EXPECT_DOUBLE_EQ(d.minutes, expected) << d.day;
  }
  // Every book of the child: the daily time limit's view.
  const std::vector<DayMinutes> allBooks = memory->MinutesPerDay("1", "", "2027-01-20", 1);
  ASSERT_EQ(allBooks.size(), 1u);
  // The 45 seconds in "kx1" and the 15 in "rv1" add up to one minute. The other child's 600
  // seconds on the same day still don't count.
  EXPECT_DOUBLE_EQ(allBooks[0].minutes, 1.0);
  // Across a month's end.
  const std::vector<DayMinutes> turn = memory->MinutesPerDay("1", "kx1", "2027-03-01", 3);
  // February 2027 has 28 days, so three days ending on 1 March begin on 27 February.
  ASSERT_EQ(turn.size(), 3u);
  EXPECT_EQ(turn[0].day, "2027-02-27");
  EXPECT_EQ(turn[1].day, "2027-02-28");
  // A label that isn't a date gives an empty list, not fourteen days of zeros.
  EXPECT_TRUE(memory->MinutesPerDay("1", "kx1", "not a day").empty());
}

TEST_F(WordMemoryFile, TheRecentPaceIsTheLastAnswersTimesAndMisses) {
  auto memory = OpenNew();
  ASSERT_TRUE(memory);
  const std::int64_t session = memory->StartSession("1", "kx1", Day(1));
  // Old answers, then the last five: 1, 2, 3 (right), 9 and 10 (missed).
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(memory->Record(Answer("old", true, 30), "1", session, Day(1)));
  // All answers in this test carry the same moment, so time can't tell which are the latest; the
  // order of recording has to.
  for (double s : {1.0, 2.0, 3.0})
    ASSERT_TRUE(memory->Record(Answer("cat", true, s), "1", session, Day(1)));
  for (double s : {9.0, 10.0})
    ASSERT_TRUE(memory->Record(Answer("dog", false, s), "1", session, Day(1)));
  ASSERT_TRUE(memory->Record(Answer("drag", false, 50, "kx1", 2), "1", session, Day(1)));

  // Five is the number of answers and 1 the unit type. The "drag" answer is newer but of type 2,
  // so it is passed over and the window holds 1, 2, 3, 9 and 10 seconds. Their median is 3, that
  // of the right ones is 2, and 2 misses of 5 give 0.4. Counting "drag" would have made the median
  // 9.
  const AnswerPace pace = memory->RecentPace("1", "kx1", 5, 1);
  EXPECT_EQ(pace.answers, 5);
  EXPECT_EQ(pace.misses, 2);
  EXPECT_DOUBLE_EQ(pace.missRate, 0.4);
  EXPECT_DOUBLE_EQ(pace.medianSeconds, 3);
  EXPECT_DOUBLE_EQ(pace.medianRightSeconds, 2);
  const std::vector<RecentAnswer> recent = memory->RecentAnswers("1", "kx1", 2);
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[0].word, "drag");  // newest first, every game
  EXPECT_EQ(recent[0].unitType, 2);
  EXPECT_EQ(recent[1].word, "dog");
  EXPECT_FALSE(recent[1].right);
  EXPECT_EQ(memory->RecentPace("2", "kx1", 5).answers, 0);
  // With no answers the rate is 0 and not the result of dividing zero by zero.
  EXPECT_DOUBLE_EQ(memory->RecentPace("2", "kx1", 5).missRate, 0);
}

TEST_F(WordMemoryFile, ForgettingAChildsBookLeavesTheRest) {
  auto memory = OpenNew();
  ASSERT_TRUE(memory);
  const std::int64_t kx = memory->StartSession("1", "kx1", Day(1));
  const std::int64_t rv = memory->StartSession("1", "rv1", Day(1));
  const std::int64_t other = memory->StartSession("2", "kx1", Day(1));
  ASSERT_TRUE(memory->Record(Answer("cat", false), "1", kx, Day(1)));
  ASSERT_TRUE(memory->Record(Answer("cat", false, 2, "rv1"), "1", rv, Day(1)));
  ASSERT_TRUE(memory->Record(Answer("cat", false), "2", other, Day(1)));
  // Given a book, Forget removes that child's answers in it only. The call further down names just
  // the child and takes every book, after which Profiles no longer lists child "2".
  ASSERT_TRUE(memory->Forget("1", "kx1"));
  EXPECT_TRUE(memory->WordStates("1", "kx1").empty());
  EXPECT_TRUE(memory->RecentAnswers("1", "kx1", 10).empty());
  EXPECT_EQ(memory->WordStates("1", "rv1").size(), 1u);
  EXPECT_EQ(memory->WordStates("2", "kx1").size(), 1u);
  ASSERT_TRUE(memory->Forget("2"));
  EXPECT_EQ(memory->Profiles(), (std::vector<std::string>{"1"}));
}

// Names from a book or a profile are data, whatever they hold.
TEST_F(WordMemoryFile, QuotesAndSqlInNamesAreKeptAsText) {
  auto memory = OpenNew();
  ASSERT_TRUE(memory);
  // Pasted into an INSERT, this text would close the statement and drop the table. The profile
  // below would turn a WHERE condition into one that holds for every row.
  const std::string word = "cat'); DROP TABLE answers; --";
  const std::string profile = "1' OR '1'='1";
  const std::int64_t session = memory->StartSession(profile, "kx1", Day(1));
  ASSERT_NE(session, 0);
  ASSERT_TRUE(memory->Record(Answer(word, false), profile, session, Day(1)));
  ASSERT_TRUE(
      memory->Record(Answer("dog", false), "1", memory->StartSession("1", "kx1", Day(1)), Day(1)));
  const std::vector<WordStatus> states = memory->WordStates(profile, "kx1");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].word, word);
  EXPECT_EQ(memory->MostMissed("1", "kx1").size(), 1u);  // the quote matched nobody else
  EXPECT_EQ(Count(file, "SELECT count(*) FROM answers"), 2);
  // If the quote took effect here, the condition would match everybody and no answer would be
  // left. The one remaining row is the "dog" of child "1".
  ASSERT_TRUE(memory->Forget(profile));
  EXPECT_EQ(Count(file, "SELECT count(*) FROM answers"), 1);
}

// A file the first layout wrote: sessions and answers, no word progress yet.
TEST_F(WordMemoryFile, AnOlderFileIsUpgradedAndItsAnswersMakeTheWordStates) {
  // The file has to exist before OpenNew, since opening is what upgrades it. It holds "cat" right
  // on three days and "dog" missed once, with no table of progress, so the states checked below
  // can only be worked out from these answers.
  Sql(file, R"sql(
    CREATE TABLE sessions(id INTEGER PRIMARY KEY, profile TEXT NOT NULL, book TEXT NOT NULL,
      day TEXT NOT NULL, started_at INTEGER NOT NULL, ended_at INTEGER NOT NULL,
      seconds REAL NOT NULL DEFAULT 0);
    CREATE INDEX sessions_by_child ON sessions(profile, book, day);
    CREATE TABLE answers(id INTEGER PRIMARY KEY, session INTEGER NOT NULL REFERENCES sessions(id),
      profile TEXT NOT NULL, book TEXT NOT NULL, unit INTEGER NOT NULL, unit_type INTEGER NOT NULL,
      stage INTEGER NOT NULL, word TEXT NOT NULL, correct INTEGER NOT NULL, seconds REAL NOT NULL,
      answered_at INTEGER NOT NULL, day TEXT NOT NULL);
    CREATE INDEX answers_by_child ON answers(profile, book, id);
    INSERT INTO sessions VALUES(1, '1', 'kx1', '2027-01-01', 100, 700, 600),
                               (2, '1', 'kx1', '2027-01-02', 200, 260, 60),
                               (3, '1', 'kx1', '2027-01-03', 300, 360, 60);
    INSERT INTO answers(session, profile, book, unit, unit_type, stage, word, correct, seconds,
                        answered_at, day) VALUES
      (1, '1', 'kx1', 1, 1, 1, 'cat', 1, 2.0, 101, '2027-01-01'),
      (1, '1', 'kx1', 1, 1, 1, 'dog', 0, 3.0, 102, '2027-01-01'),
      (2, '1', 'kx1', 1, 1, 2, 'cat', 1, 1.5, 201, '2027-01-02'),
      (3, '1', 'kx1', 1, 1, 3, 'cat', 1, 1.0, 301, '2027-01-03');
    PRAGMA user_version = 1;
    PRAGMA application_id = 1465339185;
  )sql");
  auto memory = OpenNew();
  ASSERT_TRUE(memory);
  EXPECT_EQ(Count(file, "PRAGMA user_version"), WordMemorySchema::kVersion);
  const std::vector<WordStatus> states = memory->WordStates("1", "kx1", {"cat", "dog"});
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].state, WordState::Known);
  EXPECT_EQ(states[0].rights, 3);
  // 301 is the time stored with the last "cat" answer, so the upgrade keeps the time of each
  // answer and doesn't put in its own.
  EXPECT_EQ(states[0].lastAnsweredAt, 301);
  EXPECT_EQ(states[1].state, WordState::Learning);
  // The miss of session 1 brings "dog" forward in a later session.
  EXPECT_EQ(memory->DeckHints("1", "kx1", {"cat", "dog"}, 4),
            (std::vector<DeckHint>{DeckHint::Known, DeckHint::MissedBefore}));
  EXPECT_DOUBLE_EQ(memory->MinutesPerDay("1", "kx1", "2027-01-01", 1)[0].minutes, 10);
  // The upgraded file goes on as any other.
  ASSERT_TRUE(memory->Record(Answer("dog", true), "1", 3, Day(4)));
  // Four answers came with the old file, and the fifth was recorded under session 3, a session
  // that the old file brought along.
  EXPECT_EQ(Count(file, "SELECT count(*) FROM answers"), 5);
  EXPECT_TRUE(SetAsideFiles().empty());
}

struct DamageCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // differ from the other cases.
  const char* name;
  // Makes the damaged file from a sound one with a few answers in it.
  void (*damage)(const fs::path& file);
};

// The cases are plain function pointers, so the lambdas can't capture anything and get the path as
// their argument. Each runs on a closed memory whose log has been emptied.
const std::vector<DamageCase> kDamage = {
    {"GarbageBytes",
     [](const fs::path& file) {
       // The bytes come from a fixed formula, so each run tests the same garbage. The first byte
       // is 13, so the file can't begin with SQLite's header text.
       std::vector<char> garbage(5000);
       for (std::size_t i = 0; i < garbage.size(); ++i)
         garbage[i] = static_cast<char>((i * 7919 + 13) % 251);
       Write(file, garbage);
     }},
    {"TextInsteadOfADatabase",
     [](const fs::path& file) {
       const std::string text = "this is not a database\n";
       Write(file, {text.begin(), text.end()});
     }},
    {"TruncatedToItsFirstPages",
     [](const fs::path& file) {
       std::vector<char> bytes = Bytes(file);
       ASSERT_GT(bytes.size(), 3 * 4096u);
       // Leaves 8292 bytes: two pages of 4096 and 100 bytes of a third. The size check before it
       // makes sure that something is really cut off.
       bytes.resize(2 * 4096 + 100);
       Write(file, bytes);
     }},
    {"APageOverwritten",
     [](const fs::path& file) {
       std::vector<char> bytes = Bytes(file);
       ASSERT_GT(bytes.size(), 3 * 4096u);
       // Only the second page is overwritten. The first one, with SQLite's header, stays intact,
       // so the file still looks like a database from its beginning.
       for (std::size_t i = 4096; i < 2 * 4096; ++i) bytes[i] = static_cast<char>(0xa5);
       Write(file, bytes);
     }},
    {"AnotherProgramsDatabase",
     [](const fs::path& file) {
       // The memory's file must go first, or the foreign table would be added to it. What results
       // is a sound database that merely isn't a word memory, and it is treated as damaged all the
       // same.
       fs::remove(file);
       Sql(file, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('shopping');");
     }},
};

class DamagedWordMemory : public WordMemoryFile,
                          public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedWordMemory, IsKeptAsideAndANewOneIsStarted) {
  {
    // The block closes the memory before the file is changed from outside, so no open connection
    // still holds pages of it.
    auto memory = OpenNew();
    ASSERT_TRUE(memory);
    // Enough rows for a file of several pages, written through to the file.
    const std::int64_t session = memory->StartSession("1", "kx1", Day(1));
    for (int i = 0; i < 300; ++i)
      ASSERT_TRUE(
          memory->Record(Answer("word" + std::to_string(i), i % 3 == 0), "1", session, Day(1)));
  }
  // Moves what may still be in the log into the main file and empties the log. Sound pages left in
  // the log could otherwise cover the damage when the file is opened again.
  Sql(file, "PRAGMA wal_checkpoint(TRUNCATE);");
  GetParam().damage(file);
  // Taken after the damage and before opening, so the comparison below shows that Open moved the
  // file without changing a byte.
  const std::vector<char> damaged = Bytes(file);

  WordMemory::Opened opened = WordMemory::Open(file.string());
  ASSERT_TRUE(opened.memory) << opened.failure.message;
  // Memory and failure are both set here: the memory is the fresh one, and the failure tells why
  // the old file was put aside. A caller can't take a set failure to mean that there is no memory.
  EXPECT_TRUE(opened.failure.Damaged()) << opened.failure.message;
  ASSERT_FALSE(opened.setAside.empty());
  // The damaged bytes are kept whole under the new name; nothing is deleted.
  EXPECT_EQ(fs::path(opened.setAside).parent_path(), folder);
  EXPECT_EQ(Bytes(opened.setAside), damaged);
  EXPECT_EQ(SetAsideFiles().size(), 1u);
  // The new memory starts empty and works.
  EXPECT_TRUE(opened.memory->WordStates("1", "kx1").empty());
  const std::int64_t session = opened.memory->StartSession("1", "kx1", Day(2));
  ASSERT_TRUE(opened.memory->Record(Answer("cat", true), "1", session, Day(2)));
  EXPECT_EQ(opened.memory->WordStates("1", "kx1").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedWordMemory, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WordMemoryFile, AnEmptyFileIsStartedAfresh) {
  // SQLite takes a file of zero bytes for a new, empty database. So this counts as a first start,
  // and nothing is set aside.
  Write(file, {});
  WordMemory::Opened opened = WordMemory::Open(file.string());
  ASSERT_TRUE(opened.memory) << opened.failure.message;
  EXPECT_TRUE(opened.setAside.empty());
  EXPECT_EQ(Count(file, "PRAGMA user_version"), WordMemorySchema::kVersion);
}

TEST_F(WordMemoryFile, AFileOfALaterGameIsLeftAsItIs) {
  {
    auto memory = OpenNew();
    ASSERT_TRUE(memory);
  }
  // The checkpoint brings the new version number into the main file, so the snapshot taken next
  // already contains it and any later difference comes from Open.
  Sql(file, "PRAGMA user_version = 99; PRAGMA wal_checkpoint(TRUNCATE);");
  const std::vector<char> before = Bytes(file);
  WordMemory::Opened opened = WordMemory::Open(file.string());
  EXPECT_FALSE(opened.memory);
  // A newer file is reported apart from a damaged one, because a damaged one would be renamed and
  // replaced, and the later game would then miss its data.
  EXPECT_TRUE(opened.tooNew);
  EXPECT_FALSE(opened.failure.Damaged());
  EXPECT_TRUE(opened.setAside.empty());
  EXPECT_EQ(Bytes(file), before);
  EXPECT_TRUE(SetAsideFiles().empty());
}

TEST_F(WordMemoryFile, AFolderThatIsNotThereGivesNoMemoryAndMakesNothing) {
  const fs::path missing = folder / "missing" / WordMemory::kFileName;
  WordMemory::Opened opened = WordMemory::Open(missing.string());
  EXPECT_FALSE(opened.memory);
  // Open doesn't create the folders of its path, so this is an ordinary failure to open and not a
  // sign of damage.
  EXPECT_TRUE(opened.failure);
  EXPECT_FALSE(opened.failure.Damaged());
  EXPECT_FALSE(fs::exists(folder / "missing"));
}

// What a game can do with a memory in a folder it may not write into: true
// when it neither got a memory that writes nor took the file for damaged.
bool PlaysOnWithoutWriting(const fs::path& file) {
  WordMemory::Opened opened = WordMemory::Open(file.string());
  if (opened.failure.Damaged() || !opened.setAside.empty()) return false;
  // Two outcomes are fine: no memory at all, or one that opened but can't start a session.
  // StartSession reports a failure with 0.
  if (!opened.memory) return true;
  return opened.memory->StartSession("1", "kx1", Day(2)) == 0;
}

TEST_F(WordMemoryFile, AReadOnlyFolderGivesNoMemoryAndKeepsTheFile) {
  {
    auto memory = OpenNew();
    ASSERT_TRUE(memory);
    ASSERT_TRUE(
        memory->Record(Answer("cat", true), "1", memory->StartSession("1", "kx1", Day(1)), Day(1)));
  }
  Sql(file, "PRAGMA wal_checkpoint(TRUNCATE);");
  // The log is empty after the checkpoint, so nothing is lost with it. With both files gone, using
  // a database in WAL mode normally means creating them again, which the folder's permissions will
  // forbid. Removing a file that isn't there is no error.
  fs::remove(folder / (std::string(WordMemory::kFileName) + "-wal"));
  fs::remove(folder / (std::string(WordMemory::kFileName) + "-shm"));
  const std::vector<char> before = Bytes(file);
  if (::geteuid() == 0) {
    // Root writes anywhere: the check runs as a user without write access.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    // Giving up root can't be undone, so a child process does it. The parent stays root and can
    // still check the file and clean up.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      // The group has to change first, because a process that has given up root may no longer
      // change it. _exit ends the child without running the exit handlers and buffer flushes it
      // inherited from the test program.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      ::_exit(::access(folder.c_str(), W_OK) == 0 ? 3 : PlaysOnWithoutWriting(file) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so a crash must fail here before the code is
    // read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: damaged or written; 2: no user to run as; "
                                         "3: that user can write the folder";
  } else {
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(PlaysOnWithoutWriting(file));
    fs::permissions(folder, fs::perms::owner_all);
  }
  EXPECT_EQ(Bytes(file), before);
  EXPECT_TRUE(SetAsideFiles().empty());
}

// Runs the memory on a file system whose free room the test sets. That room is shared by the whole
// process, so it is made unlimited before and after each test.
class FullDiskWordMemory : public WordMemoryFile {
 protected:
  void SetUp() override {
    WordMemoryFile::SetUp();
    FullDiskVfs::Register();
    FullDiskVfs::SetRoom(FullDiskVfs::kUnlimited);
  }
  void TearDown() override {
    // Done first, so that a test which stopped while the disk was full can't hand its limit on to
    // the next one.
    FullDiskVfs::SetRoom(FullDiskVfs::kUnlimited);
    WordMemoryFile::TearDown();
  }
};

TEST_F(FullDiskWordMemory, AnswersFailWhileTheDiskIsFullAndNothingKeptIsLost) {
  // Naming the file system sends the memory's own reads and writes through it. Count doesn't name
  // it and opens the file the usual way.
  WordMemory::Opened opened = WordMemory::Open(file.string(), FullDiskVfs::kName);
  ASSERT_TRUE(opened.memory) << opened.failure.message;
  WordMemory& memory = *opened.memory;
  const std::int64_t session = memory.StartSession("1", "kx1", Day(1));
  ASSERT_TRUE(memory.Record(Answer("cat", true), "1", session, Day(1)));
  ASSERT_TRUE(memory.Record(Answer("dog", false), "1", session, Day(1)));

  FullDiskVfs::SetRoom(0);
  EXPECT_FALSE(memory.Record(Answer("cat", false), "1", session, Day(1)));
  EXPECT_TRUE(memory.LastFailure().DiskFull()) << memory.LastFailure().message;
  EXPECT_FALSE(memory.LastFailure().Damaged());
  EXPECT_FALSE(memory.ExtendSession(session, Day(1, 60), 60));
  EXPECT_EQ(memory.StartSession("2", "kx1", Day(1)), 0);
  // Shows that the failures above came with writes refused for lack of room and not from some
  // other cause alone.
  EXPECT_GT(FullDiskVfs::RefusedWrites(), 0);
  // What was kept still reads, and the refused answer left nothing half-done.
  const std::vector<WordStatus> during = memory.WordStates("1", "kx1", {"cat", "dog"});
  ASSERT_EQ(during.size(), 2u);
  // Still one right and no miss, so the refused answer didn't reach the word's progress either.
  EXPECT_EQ(during[0].rights, 1);
  EXPECT_EQ(during[0].misses, 0);

  // Room again: the memory writes on, with no restart.
  FullDiskVfs::SetRoom(FullDiskVfs::kUnlimited);
  ASSERT_TRUE(memory.Record(Answer("cat", false), "1", session, Day(1)));
  // Closes the memory before Count opens the same file through the ordinary file system.
  opened.memory.reset();
  // Two answers from before and one from after make 3. The refused miss is in neither table: "cat"
  // has 1 miss and not 2.
  EXPECT_EQ(Count(file, "SELECT count(*) FROM answers"), 3);
  EXPECT_EQ(Count(file, "SELECT misses FROM word_progress WHERE word = 'cat'"), 1);
  EXPECT_TRUE(SetAsideFiles().empty());
}

TEST_F(FullDiskWordMemory, ANewFileOnAFullDiskGivesNoMemoryAndIsNotTakenForDamaged) {
  FullDiskVfs::SetRoom(0);
  WordMemory::Opened opened = WordMemory::Open(file.string(), FullDiskVfs::kName);
  EXPECT_FALSE(opened.memory);
  EXPECT_TRUE(opened.failure.DiskFull()) << opened.failure.message;
  EXPECT_TRUE(opened.setAside.empty());
  // The next start, with room, makes the memory in the same place.
  FullDiskVfs::SetRoom(FullDiskVfs::kUnlimited);
  // Uses the same path again, so whatever the failed attempt may have left there must not block
  // the next start or be taken for damage.
  WordMemory::Opened later = WordMemory::Open(file.string(), FullDiskVfs::kName);
  ASSERT_TRUE(later.memory) << later.failure.message;
  EXPECT_TRUE(later.setAside.empty());
  EXPECT_TRUE(SetAsideFiles().empty());
}

TEST_F(WordMemoryFile, AReportReadsBesideTheGameAndNeverWrites) {
  auto memory = OpenNew();
  ASSERT_TRUE(memory);
  const std::int64_t session = memory->StartSession("1", "kx1", Day(1));
  ASSERT_TRUE(memory->Record(Answer("cat", false), "1", session, Day(1)));
  WordMemory::Opened reading = WordMemory::OpenForReading(file.string());
  ASSERT_TRUE(reading.memory) << reading.failure.message;
  EXPECT_EQ(reading.memory->MostMissed("1", "kx1").size(), 1u);
  // The reading memory has the same methods, but starting a session gives 0 and sets its
  // LastFailure.
  EXPECT_EQ(reading.memory->StartSession("1", "kx1", Day(1)), 0);
  EXPECT_TRUE(reading.memory->LastFailure());
  // The game writes on while the report is open.
  ASSERT_TRUE(memory->Record(Answer("cat", false), "1", session, Day(1)));
  // The same open report sees the second miss, so it reads the file anew for this query and
  // doesn't hold on to its first result.
  EXPECT_EQ(reading.memory->MostMissed("1", "kx1")[0].misses, 2);
  // A missing file is not made by a report.
  const fs::path other = folder / "other.db";
  EXPECT_FALSE(WordMemory::OpenForReading(other.string()).memory);
  EXPECT_FALSE(fs::exists(other));
}

}  // namespace
