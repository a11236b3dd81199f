// What a grown-up is shown of a child: the summary built from a course and a
// player record (places done, the reviews' best scores by their trophy slot,
// each word once with the book's spelling, fourteen days ending today), and
// the save file read for it from the data folder without changing anything.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Course.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/base/Log.h"
#include "progress/SerialiseHelper.h"
#include "progress/UserData.h"
#include "summary/ChildRecordFile.h"
#include "summary/ChildSummary.h"
#include "summary/SummaryBuilder.h"
#include "tests/fixtures/bundles/BundleFixtures.h"
#include "wordmemory/Moment.h"
#include "wordmemory/WordMemory.h"

namespace {

using namespace std::chrono;
using engine::test::ReadFile;
using engine::test::TempFolder;
using engine::test::WriteFile;
namespace fs = std::filesystem;

// Two units, a review, a unit, the final review; the reviews repeat words.
Course SmallCourse() {
  // Rows are index, name, caption, type, next and the cards split by semicolons. Type 4 marks both
  // reviews here. The twelve cards hold only seven different words, which is what the tests on
  // word order and repeats rely on.
  return Course::Read({"index,name,text,type,next,cards", "0,Unit 1,1,1,2,cat;dog;teddy",
                       "1,Unit 2,2,2,3,red;blue", "2,Review 1,R1,4,4,cat;red",
                       "3,Unit 3,3,3,5,sun;moon", "4,Final review,F,4,-1,dog;teddy;sun"});
}

// The number of places is read from the list before the list is moved into the record. Trophies
// are given by slot: the first for Review 1, the fourth for the final review.
UserData Record(std::vector<std::int32_t> completed, std::vector<std::int32_t> trophies) {
  UserData record;
  record.InitialiseUser("kx1", static_cast<int>(completed.size()), 11);
  record.completedUnits = std::move(completed);
  record.trophies = std::move(trophies);
  return record;
}

// A Tuesday so early in January that the fourteen days reach back into December and the year
// before.
constexpr sys_days kToday = sys_days{year{2027} / January / 5};

// The course is kept as a pointer, so it must outlive the sources and the Build call made with
// them. The word memory, spellings and log are not set here; tests that need them add them to the
// result.
SummarySources Sources(const Course& course, std::optional<UserData> record) {
  SummarySources sources;
  sources.profileId = "1";
  sources.name = "Mia";
  sources.bookId = "kx1";
  sources.course = &course;
  sources.record = std::move(record);
  sources.today = kToday;
  return sources;
}

TEST(ChildSummary, TheCourseGivesEachNodeAndEachWordOnceInTheOrderTheChildMeetsThem) {
  const Course course = SmallCourse();
  // "KX1" has to match the book id "kx1" whatever the case, while the rv1 row must be passed over.
  // So teddy gets the longer spelling and sun keeps its own key.
  const std::vector<SpecialWord> spellings = {{"teddy", "KX1", "teddy bear", "teddy"},
                                              {"sun", "rv1", "the sun", "sun"}};
  SummarySources sources = Sources(course, std::nullopt);
  sources.specialWords = &spellings;
  const ChildSummary summary = SummaryBuilder::Build(sources);

  ASSERT_EQ(summary.nodes.size(), 5u);
  EXPECT_EQ(summary.nodes[2].caption, "R1");
  EXPECT_TRUE(summary.nodes[2].review);
  EXPECT_FALSE(summary.nodes[3].review);
  std::vector<std::string> keys, spelt;
  for (const ChildSummary::Word& word : summary.words) {
    keys.push_back(word.key);
    spelt.push_back(word.spelling);
    EXPECT_EQ(word.state, ChildSummary::WordState::NotYetSeen);
  }
  // A word stands where it is first met: cat and red in Review 1, and the final review's three,
  // add nothing new.
  EXPECT_EQ(keys, (std::vector<std::string>{"cat", "dog", "teddy", "red", "blue", "sun", "moon"}));
  // Another book's spelling of "sun" is not this book's.
  EXPECT_EQ(spelt[2], "teddy bear");
  EXPECT_EQ(spelt[5], "sun");
  EXPECT_EQ(summary.NodesDone(), 0u);
}

TEST(ChildSummary, PlacesDoneAndBestScoresComeFromTheRecordByTheirSlots) {
  struct Case {
    const char* what;
    std::optional<UserData> record;
    std::size_t done;
    std::vector<std::int32_t> best;  // Review 1, Final review
  };
  // Lists that are absent altogether, which is not the same as empty ones.
  UserData noLists;
  noLists.completedUnits.reset();
  noLists.trophies.reset();
  // Lists need not fit the book. With seven flags for five places, the two ones past the end are
  // ignored and 1 is done; of five scores, slots 1 and 4 give 5 and 8. Only a flag of exactly 1
  // counts, so 2 and -1 do not, and a score of -40 is shown as 0.
  const std::vector<Case> cases = {
      {"nothing saved yet", std::nullopt, 0, {0, 0}},
      {"halfway", Record({1, 1, 1, 0, 0}, {420, 0, 0, 0}), 3, {420, 0}},
      // The final review's score is in slot 4 whatever the number of reviews.
      {"all done", Record({1, 1, 1, 1, 1}, {420, 77, 0, 910}), 5, {420, 910}},
      {"lists shorter than the book", Record({1, 1}, {300}), 2, {300, 0}},
      {"lists longer than the book", Record({1, 0, 0, 0, 0, 1, 1}, {5, 6, 7, 8, 9}), 1, {5, 8}},
      {"no lists at all", noLists, 0, {0, 0}},
      {"a value that is not a flag or a score",
       Record({2, 1, -1, 0, 0}, {-40, 0, 0, 0}),
       1,
       {0, 0}},
  };
  const Course course = SmallCourse();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildSummary summary = SummaryBuilder::Build(Sources(course, c.record));
    EXPECT_EQ(summary.NodesDone(), c.done);
    ASSERT_EQ(summary.reviews.size(), 2u);
    EXPECT_EQ(summary.reviews[0].number, 1);
    // The final review is number 4 even in a book with a single other review, as its score has a
    // fixed slot.
    EXPECT_EQ(summary.reviews[1].number, 4);
    EXPECT_EQ(summary.reviews[1].name, "Final review");
    EXPECT_EQ(summary.reviews[0].best, c.best[0]);
    EXPECT_EQ(summary.reviews[1].best, c.best[1]);
  }
}

TEST(ChildSummary, FourteenDaysEndTodayOldestFirstAcrossAMonthEnd) {
  const Course course = SmallCourse();
  const ChildSummary summary = SummaryBuilder::Build(Sources(course, std::nullopt));
  ASSERT_EQ(summary.days.size(), ChildSummary::kDayCount);
  // Today is one of the fourteen, so the first is thirteen days back: from 5 January to 23
  // December.
  EXPECT_EQ(ChildSummary::DateText(summary.days.front().date), "2026-12-23");
  EXPECT_EQ(ChildSummary::DateText(summary.days.back().date), "2027-01-05");
  EXPECT_EQ(ChildSummary::WeekdayText(summary.days.back().date), "Tue");
  for (std::size_t i = 1; i < summary.days.size(); ++i)
    EXPECT_EQ(summary.days[i].date - summary.days[i - 1].date, days(1));
}

TEST(ChildSummary, TheRecordProblemIsANoteForTheGrownUp) {
  const Course course = SmallCourse();
  SummarySources sources = Sources(course, std::nullopt);
  sources.recordProblem = "The progress file is damaged.";
  const ChildSummary summary = SummaryBuilder::Build(sources);
  // The text is passed on word for word and is the only note: having no word memory at all is not
  // reported as a problem.
  EXPECT_EQ(summary.notes, std::vector<std::string>{"The progress file is damaged."});
}

// ---------------------------------------------------------------- the word memory

// Noon of a day around the turn of 2027, on the day's own label.
Moment Noon(sys_days day, int secondsLater = 0) {
  // Midnight of the day in UTC, as sys_days counts it; 43200 seconds more make it noon. The label
  // is made from the same day and not from the machine's time zone, so the results are the same
  // wherever the tests run.
  const auto unix = duration_cast<seconds>(day.time_since_epoch()).count();
  return {unix + 43200 + secondsLater, ChildSummary::DateText(day)};
}

// Each test gets a word memory of its own in a temporary folder. Answer and Play fill it under a
// given profile, and Summary then builds what a grown-up would see for one of them.
class ChildSummaryMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    opened = WordMemory::Open((folder.Path() / WordMemory::kFileName).string());
    ASSERT_NE(opened.memory, nullptr) << opened.failure.message;
  }
  // Valid only while opened.memory is set; the test that cuts the file short releases it and must
  // not call this afterwards.
  WordMemory& Memory() { return *opened.memory; }
  // `profile` answers `word` in `book` on `day`, right or not.
  void Answer(const std::string& profile, const std::string& word, bool right, sys_days day,
              const std::string& book = "kx1") {
    // Every answer starts a session and never extends it, so answering adds no minutes: the days
    // below add up from Play alone.
    const std::int64_t session = Memory().StartSession(profile, book, Noon(day));
    AnsweredWord answer;
    answer.book = book;
    answer.unit = 1;
    answer.unitType = 1;
    answer.stage = 1;
    answer.wordKey = word;
    answer.right = right;
    answer.seconds = 2;
    ASSERT_TRUE(Memory().Record(answer, profile, session, Noon(day, 60)));
  }
  void Play(const std::string& profile, sys_days day, double minutes,
            const std::string& book = "kx1") {
    const std::int64_t session = Memory().StartSession(profile, book, Noon(day));
    ASSERT_TRUE(
        Memory().ExtendSession(session, Noon(day, static_cast<int>(minutes * 60)), minutes * 60));
  }
  ChildSummary Summary(const std::string& profile) {
    SummarySources sources = Sources(course, std::nullopt);
    sources.profileId = profile;
    sources.memory = &Memory();
    // Lent to the sources as a pointer, which is enough because Build has finished before this
    // list goes out of scope.
    const std::vector<SpecialWord> spellings = {{"teddy", "kx1", "teddy bear", "teddy"}};
    sources.specialWords = &spellings;
    return SummaryBuilder::Build(sources);
  }
  // Returns a reference into the summary, so the summary must be a variable that outlives it, not
  // a temporary. An unknown key fails the test but still returns the first word, which needs a
  // summary with at least one.
  static const ChildSummary::Word& WordOf(const ChildSummary& summary, const std::string& key) {
    for (const ChildSummary::Word& word : summary.words)
      if (word.key == key) return word;
    ADD_FAILURE() << "no word " << key;
    return summary.words.front();
  }

  // Members are destroyed in reverse order, so the memory is closed before the folder holding its
  // file goes. Keep the folder declared first.
  TempFolder folder;
  WordMemory::Opened opened;
  const Course course = SmallCourse();
};

TEST_F(ChildSummaryMemoryTest, EachWordsStateMissesAndMinutesAreTheChildsOwn) {
  using WordState = ChildSummary::WordState;
  // cat: right on three days, known; dog: right once, learning; teddy missed
  // three times, red once; moon never answered.
  for (const int day : {1, 2, 3}) Answer("1", "cat", true, kToday - days(day));
  Answer("1", "dog", true, kToday);
  for (int i = 0; i < 3; ++i) Answer("1", "teddy", false, kToday - days(1));
  Answer("1", "red", false, kToday);
  // Another child's answers and another book's are not this child's in this book.
  for (int i = 0; i < 5; ++i) Answer("2", "moon", false, kToday);
  for (int i = 0; i < 5; ++i) Answer("1", "sun", false, kToday, "rv1");
  Play("1", kToday, 12.5);
  Play("1", kToday - days(13), 7);
  Play("1", kToday - days(14), 30);       // before the fourteen days
  Play("1", kToday - days(2), 5, "rv1");  // another book's time is still the child's
  Play("2", kToday - days(1), 40);

  const ChildSummary summary = Summary("1");
  EXPECT_EQ(WordOf(summary, "cat").state, WordState::Known);
  EXPECT_EQ(WordOf(summary, "dog").state, WordState::Learning);
  EXPECT_EQ(WordOf(summary, "teddy").state, WordState::Learning);
  EXPECT_EQ(WordOf(summary, "teddy").misses, 3);
  EXPECT_EQ(WordOf(summary, "moon").state, WordState::NotYetSeen);
  EXPECT_EQ(WordOf(summary, "sun").state, WordState::NotYetSeen);
  // Only cat: teddy and red have been answered, but never rightly.
  EXPECT_EQ(summary.WordsIn(WordState::Known), 1u);

  // Dog was answered without a miss, so it is not listed, and the list is not filled up to its
  // limit.
  ASSERT_EQ(summary.mostMissed.size(), 2u);
  EXPECT_EQ(summary.mostMissed[0].key, "teddy");
  EXPECT_EQ(summary.mostMissed[0].spelling, "teddy bear");
  EXPECT_EQ(summary.mostMissed[0].misses, 3);
  EXPECT_EQ(summary.mostMissed[1].key, "red");

  ASSERT_EQ(summary.days.size(), 14u);
  // Index 13 is today, so an index is 13 less the days gone by: the rv1 play two days ago is at
  // 11.
  EXPECT_DOUBLE_EQ(summary.days[13].minutes, 12.5);
  EXPECT_DOUBLE_EQ(summary.days[11].minutes, 5);
  EXPECT_DOUBLE_EQ(summary.days[12].minutes, 0);  // the other child's day
  EXPECT_DOUBLE_EQ(summary.days[0].minutes, 7);
  // 12.5 + 5 + 7. The 30 minutes from fourteen days ago are left out, and so are the other child's
  // 40.
  EXPECT_DOUBLE_EQ(summary.MinutesInDays(), 24.5);
  EXPECT_TRUE(summary.notes.empty());

  const ChildSummary other = Summary("2");
  EXPECT_EQ(WordOf(other, "cat").state, WordState::NotYetSeen);
  EXPECT_EQ(WordOf(other, "moon").misses, 5);
  // The same memory read for the second child gives only that child's play.
  EXPECT_DOUBLE_EQ(other.MinutesInDays(), 40);
}

TEST_F(ChildSummaryMemoryTest, MoreThanTenMissedWordsShowTheTenMissedMost) {
  const Course many =
      Course::Read({"index,name,text,type,next,cards", "0,Unit 1,1,1,-1,a;b;c;d;e;f;g;h;i;j;k;l"});
  const std::string keys = "abcdefghijkl";
  // Word i is missed i + 1 times: a once, b twice, and so on to l with twelve. The ten missed most
  // therefore run from l down to c with three, and a and b drop out.
  for (std::size_t i = 0; i < keys.size(); ++i)
    for (std::size_t n = 0; n <= i; ++n) Answer("1", std::string(1, keys[i]), false, kToday);
  SummarySources sources = Sources(many, std::nullopt);
  sources.memory = &Memory();
  const ChildSummary summary = SummaryBuilder::Build(sources);
  ASSERT_EQ(summary.mostMissed.size(), ChildSummary::kMostMissedCount);
  EXPECT_EQ(summary.mostMissed.front().key, "l");
  EXPECT_EQ(summary.mostMissed.front().misses, 12);
  EXPECT_EQ(summary.mostMissed.back().key, "c");
}

// A memory cut short after it was opened (a copy broken off, a card pulled out):
// the queries fail, and the grown-up reads why in plain words, SQLite's in the log.
TEST_F(ChildSummaryMemoryTest, AMemoryCutShortIsToldInPlainWordsAndInFullInTheLog) {
  // Fourteen days of play and answers to all seven words fill the file enough that losing two
  // thirds of it takes away data the summary asks for.
  for (int day = 0; day < 14; ++day) {
    Play("1", kToday - days(day), 3);
    for (const char* word : {"cat", "dog", "teddy", "red", "blue", "sun", "moon"})
      Answer("1", word, day % 2 == 0, kToday - days(day));
  }
  // Copied now, because the memory that knows the path is released on the next line.
  const fs::path file = Memory().Path();
  opened.memory.reset();  // the last connection folds the write-ahead log into the file
  // With a log still beside it, part of the data would lie outside the file that is cut below.
  ASSERT_FALSE(fs::exists(file.string() + "-wal"));
  // Opened before the cut, so that opening succeeds and it is the later queries that fail.
  WordMemory::Opened reading = WordMemory::OpenForReading(file.string());
  ASSERT_NE(reading.memory, nullptr) << reading.failure.message;
  fs::resize_file(file, fs::file_size(file) / 3);

  engine::Log log;
  // Shared with the log, so the test can still read the captured messages after Build.
  const auto captured = std::make_shared<engine::CaptureLogSink>();
  log.AddSink(captured);
  SummarySources sources = Sources(course, std::nullopt);
  sources.memory = reading.memory.get();
  sources.log = &log;
  const ChildSummary summary = SummaryBuilder::Build(sources);

  // The failure stays with the memory after Build returns; this reference is good as long as
  // `reading` is.
  const WordMemory::Failure& failure = reading.memory->LastFailure();
  ASSERT_TRUE(failure) << "the queries read the missing part";
  // One note covers words, misses and minutes together, however many of the queries failed.
  ASSERT_EQ(summary.notes.size(), 1u);
  EXPECT_EQ(summary.notes[0], "The record of which words the child knows could not be read, as " +
                                  failure.PlainWords() +
                                  ": words, misses and minutes may be missing.");
  // SQLite's own message must stay out of what the grown-up reads; the warning below has to carry
  // it instead, along with the file's path.
  EXPECT_EQ(summary.notes[0].find(failure.message), std::string::npos) << summary.notes[0];
  const std::vector<std::string> warnings = captured->Messages(engine::LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(file.string()), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find(failure.message), std::string::npos) << warnings[0];
}

// ---------------------------------------------------------------- the save file

class ChildRecordFileTest : public ::testing::Test {
 protected:
  static engine::test::Bytes Saved(const UserData& record) {
    return *SerialiseHelper::Serialise(record);
  }
  fs::path File(const std::string& folder = "") const {
    // With no folder given this is the first child's file, directly in the data folder; other
    // children's lie under profiles/<id>.
    return (folder.empty() ? data.Path() : data.Path() / folder) / "pk_kx1userdata.dat";
  }
  ChildRecordFile::Outcome Read(const std::string& id) {
    // The same record and problem are passed on every call, so a test that reads several times
    // also shows that nothing is left over from the read before.
    return ChildRecordFile::Read(data.Path().string(), id, "kx1", record, problem);
  }
  TempFolder data;
  std::optional<UserData> record;
  std::string problem;
};

TEST_F(ChildRecordFileTest, EachWayTheFileCanBeIsReadOrNamedAndNothingIsChanged) {
  const engine::test::Bytes good = Saved(Record({1, 1, 0, 0, 0}, {120, 0, 0, 0}));
  const engine::test::Bytes damaged = engine::test::ToBytes("<UserData><currentUnit>x");
  struct Case {
    const char* what;
    // An empty optional means the file is not written at all, which differs from a file without
    // content.
    std::optional<engine::test::Bytes> file, backup;
    ChildRecordFile::Outcome outcome;
    const char* problem;  // part of it; empty: none
  };
  using O = ChildRecordFile::Outcome;
  // The backup counts only when the main file is missing or damaged. Falling back from a damaged
  // file is a successful read with a message, while a lone copy is read without one. The long file
  // is 2 MiB of spaces and is refused for its length, not as damaged.
  const std::vector<Case> cases = {
      {"no file", std::nullopt, std::nullopt, O::None, ""},
      {"a good file", good, std::nullopt, O::Read, ""},
      {"a damaged file and a good copy", damaged, good, O::Read, "shown from its last good copy"},
      {"a damaged file alone", damaged, std::nullopt, O::Unreadable, "is damaged"},
      {"a lone copy", std::nullopt, good, O::Read, ""},
      {"both damaged", damaged, damaged, O::Unreadable, "is damaged"},
      {"far too long", engine::test::Bytes(2 * 1024 * 1024, ' '), std::nullopt, O::Unreadable,
       "far too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the case before left behind; removing a file that is not there is no error.
    fs::remove(File());
    fs::remove(File().string() + ".bak");
    if (c.file) WriteFile(File(), *c.file);
    if (c.backup) WriteFile(File().string() + ".bak", *c.backup);
    EXPECT_EQ(Read("1"), c.outcome);
    // Any outcome but Read must leave the record empty, even right after a case that filled it.
    EXPECT_EQ(record.has_value(), c.outcome == O::Read);
    if (record) {
      // Holds for the file and the copy alike, since both are written from the same good bytes.
      EXPECT_EQ(record->completedUnits, (std::vector<std::int32_t>{1, 1, 0, 0, 0}));
    }
    // Looks at the first character: an empty string starts with its closing zero, which means that
    // no message is expected.
    if (*c.problem) {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    } else {
      EXPECT_EQ(problem, "");
    }
    // The game repairs what is damaged; a grown-up's look never does.
    if (c.file) {
      EXPECT_EQ(ReadFile(File()), *c.file);
    }
    if (c.backup) {
      EXPECT_EQ(ReadFile(File().string() + ".bak"), *c.backup);
    }
    // After reading a lone copy the main file must still be missing: the copy is not put back in
    // its place.
    EXPECT_EQ(fs::exists(File()), c.file.has_value());
  }
}

TEST_F(ChildRecordFileTest, AnotherChildsFileIsInItsOwnFolderAndAnIdCannotLeadOut) {
  WriteFile(File("profiles/2"), Saved(Record({1, 1, 0, 0, 0}, {0, 0, 0, 0})));
  // The two children differ in their first place, 1 in the second's file and 0 here, so reading
  // the wrong file would show.
  WriteFile(File(), Saved(Record({0, 0, 0, 0, 0}, {0, 0, 0, 0})));
  EXPECT_EQ(Read("2"), ChildRecordFile::Outcome::Read);
  ASSERT_TRUE(record);
  EXPECT_EQ((*record->completedUnits)[0], 1);
  // A well-formed id with no file yet is simply a child with nothing saved, not a fault.
  EXPECT_EQ(Read("3"), ChildRecordFile::Outcome::None);

  // profiles/../pk_kx1userdata.dat would be the first child's file, "02" the
  // second's folder under another name.
  for (const char* id : {"..", "../..", "2/..", "", "a b", "/etc", "02"}) {
    SCOPED_TRACE(id);
    // A bad id is refused as Unreadable, not reported as None, which would look like a child who
    // has not played. That covers the empty id as well.
    EXPECT_EQ(Read(id), ChildRecordFile::Outcome::Unreadable);
    EXPECT_FALSE(record);
  }
}

}  // namespace
