// What a grown-up is shown of a child: the summary built from a course and a
// player record (places done, the reviews' best scores by their trophy slot,
// each word once with the book's spelling, fourteen days ending today), and
// the save file read for it from the data folder without changing anything.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Course.h"
#include "progress/SerialiseHelper.h"
#include "progress/UserData.h"
#include "summary/ChildRecordFile.h"
#include "summary/ChildSummary.h"
#include "summary/SummaryBuilder.h"
#include "tests/fixtures/bundles/BundleFixtures.h"

namespace {

using namespace std::chrono;
using engine::test::ReadFile;
using engine::test::TempFolder;
using engine::test::WriteFile;
namespace fs = std::filesystem;

// Two units, a review, a unit, the final review; the reviews repeat words.
Course SmallCourse() {
  return Course::Read({"index,name,text,type,next,cards", "0,Unit 1,1,1,2,cat;dog;teddy",
                       "1,Unit 2,2,2,3,red;blue", "2,Review 1,R1,4,4,cat;red",
                       "3,Unit 3,3,3,5,sun;moon", "4,Final review,F,4,-1,dog;teddy;sun"});
}

UserData Record(std::vector<std::int32_t> completed, std::vector<std::int32_t> trophies) {
  UserData record;
  record.InitialiseUser("kx1", static_cast<int>(completed.size()), 11);
  record.completedUnits = std::move(completed);
  record.trophies = std::move(trophies);
  return record;
}

constexpr sys_days kToday = sys_days{year{2027} / January / 5};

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
    EXPECT_EQ(word.state, ChildSummary::WordState::NotYet);
  }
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
  UserData noLists;
  noLists.completedUnits.reset();
  noLists.trophies.reset();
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
  EXPECT_EQ(summary.notes, std::vector<std::string>{"The progress file is damaged."});
}

// ---------------------------------------------------------------- the save file

class ChildRecordFileTest : public ::testing::Test {
 protected:
  static engine::test::Bytes Saved(const UserData& record) {
    return *SerialiseHelper::Serialise(record);
  }
  fs::path File(const std::string& folder = "") const {
    return (folder.empty() ? data.Path() : data.Path() / folder) / "pk_kx1userdata.dat";
  }
  ChildRecordFile::Outcome Read(const std::string& id) {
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
    std::optional<engine::test::Bytes> file, backup;
    ChildRecordFile::Outcome outcome;
    const char* problem;  // part of it; empty: none
  };
  using O = ChildRecordFile::Outcome;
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
    fs::remove(File());
    fs::remove(File().string() + ".bak");
    if (c.file) WriteFile(File(), *c.file);
    if (c.backup) WriteFile(File().string() + ".bak", *c.backup);
    EXPECT_EQ(Read("1"), c.outcome);
    EXPECT_EQ(record.has_value(), c.outcome == O::Read);
    if (record) {
      EXPECT_EQ(record->completedUnits, (std::vector<std::int32_t>{1, 1, 0, 0, 0}));
    }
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
    EXPECT_EQ(fs::exists(File()), c.file.has_value());
  }
}

TEST_F(ChildRecordFileTest, AnotherChildsFileIsInItsOwnFolderAndAnIdCannotLeadOut) {
  WriteFile(File("profiles/2"), Saved(Record({1, 1, 0, 0, 0}, {0, 0, 0, 0})));
  WriteFile(File(), Saved(Record({0, 0, 0, 0, 0}, {0, 0, 0, 0})));
  EXPECT_EQ(Read("2"), ChildRecordFile::Outcome::Read);
  ASSERT_TRUE(record);
  EXPECT_EQ((*record->completedUnits)[0], 1);
  EXPECT_EQ(Read("3"), ChildRecordFile::Outcome::None);

  // profiles/../pk_kx1userdata.dat would be the first child's file, "02" the
  // second's folder under another name.
  for (const char* id : {"..", "../..", "2/..", "", "a b", "/etc", "02"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Read(id), ChildRecordFile::Outcome::Unreadable);
    EXPECT_FALSE(record);
  }
}

}  // namespace
