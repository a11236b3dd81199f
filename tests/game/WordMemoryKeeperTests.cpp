// The word memory in the running game (kx1's first unit, the single-tap
// game): every answer recorded for the playing child, the time played kept,
// the deck dealing words missed in an earlier session first and known words
// later, a new child's deck the book's own; and a damaged, unusable or full
// memory that leaves the game playing and saving progress, with the
// grown-up told.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/LevelLine.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/object/SceneObject.h"
#include "engine/time/Clock.h"
#include "grownups/ChildSwitch.h"
#include "minigames/SingleTapGame.h"
#include "minigames/ZB_AnimatedCharacter2020.h"
#include "progress/AnswerHistory.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "runtime/Pace.h"
#include "summary/ChildSummary.h"
#include "summary/SummaryBuilder.h"
#include "tests/fixtures/harness/FullDiskVfs.h"
#include "tests/fixtures/harness/GameHarness.h"
#include "wordmemory/Moment.h"
#include "wordmemory/SqliteDatabase.h"
#include "wordmemory/WordMemory.h"
#include "wordmemory/WordMemoryKeeper.h"

namespace {

namespace fs = std::filesystem;
using game::test::GameHarness;
using game::test::HarnessOptions;
using Robot = ZB_AnimatedCharacter2020;

// A data folder that outlives one game, as an installation does.
struct Installation {
  Installation() {
    folder = fs::temp_directory_path() /
             ("ww_words_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  ~Installation() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path Memory() const { return folder / WordMemory::kFileName; }
  std::vector<std::string> SetAside() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.find(WordMemory::kDamagedSuffix) != std::string::npos) names.push_back(name);
    }
    return names;
  }
  fs::path folder;
};

// One start of the game on the installation, as `profile`, kx1's first unit
// opened straight in at stage 1.
class Start {
 public:
  Start(const Installation& installation, const std::string& profile = "1",
        const std::string& vfs = {}, std::optional<Pace> pace = Pace::Book)
      : game(Options(installation, pace)) {
    UserDataManager::SetProfile(profile);
    GameRuntime::State().wordMemoryVfs = vfs;
    game.Boot();
  }

  ::testing::AssertionResult OpenUnitOne(int stage = 1) {
    if (auto r = game.WaitForScene("Intro"); !r) return r;
    if (auto r = game.WaitUntil([&] { return !game.App().GetTransition().IsRunning(); },
                                "the intro's fade");
        !r)
      return r;
    GameManager& manager = *GameManager::Instance();
    manager.selectedUnit = 1;
    manager.selectedDifficulty = stage;
    manager.currentUnitType = 1;
    manager.isReloading = true;
    UserData& record = *UserDataManager::Instance()->currentUser;
    std::fill(record.tutorialStatus->begin(), record.tutorialStatus->end(), 1);
    WindowManager::ChangeScene(WindowManager::GameScenes::game1);
    if (auto r = game.WaitUntil(
            [&] {
              engine::SceneObject* c = game.Find("Controller");
              controller = c ? c->GetComponent<SingleTapGame>() : nullptr;
              return controller && controller->IsRunning() && Asked();
            },
            "the first word of unit 1");
        !r)
      return r;
    return ::testing::AssertionSuccess();
  }

  // Taps the robot holding the word asked (or another), and waits for the next word.
  ::testing::AssertionResult Answer(bool right) {
    Robot* chosen = nullptr;
    for (const auto& card : controller->CardsOnScreen()) {
      Robot* holder = dynamic_cast<Robot*>(card->characterHoldingThis.Get());
      if (holder && (card == controller->CurrentCard()) == right) chosen = holder;
    }
    if (!chosen) return ::testing::AssertionFailure() << "no robot to tap";
    const std::size_t before = Asks();
    if (auto r = game.Tap(chosen->Owner().Path()); !r) return r;
    return game.WaitUntil([&] { return Asks() > before && Asked(); }, "the next word", 10);
  }

  std::vector<std::string> Dealt() const {
    std::vector<std::string> keys;
    for (const auto& card : controller->CardsOnScreen()) keys.push_back(card->key);
    return keys;
  }
  const ZB_Card* Card(const std::string& key) const {
    for (const auto& card : controller->OverallCards())
      if (card->key == key) return card.get();
    return nullptr;
  }
  static std::vector<std::string> UnitOneWords() {
    return GameManager::Instance()->GetCourse().Node(1)->DealtKeys();
  }
  bool Told(const char* reason) const { return !Notice(reason).empty(); }
  // What the grown-up was told for `reason`; empty when nothing.
  static std::string Notice(const char* reason) {
    for (const auto& notice : GameRuntime::Notices().All())
      if (notice.reason == reason) return notice.text;
    return {};
  }

  GameHarness game;
  SingleTapGame* controller = nullptr;

 private:
  static HarnessOptions Options(const Installation& installation, std::optional<Pace> pace) {
    HarnessOptions options;
    options.pace = pace;
    options.book = "kx1";
    options.screen = false;
    options.dataFolder = installation.folder.string();
    return options;
  }
  bool Asked() const { return WindowManager::Instance()->gameInteractionEnabled; }
  std::size_t Asks() const {
    const auto lines = game.LogLines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), "ask"));
  }
};

std::int64_t Count(const fs::path& file, const std::string& profile) {
  WordMemory::Opened opened = WordMemory::OpenForReading(file.string());
  if (!opened.memory) return -1;
  return static_cast<std::int64_t>(opened.memory->RecentAnswers(profile, "kx1", 100000).size());
}

// ---------------------------------------------------------------- the tablet's clock

constexpr std::chrono::sys_days kFirstDate{std::chrono::year{2030} / std::chrono::March / 14};

std::string Day(int n) { return ChildSummary::DateText(kFirstDate + std::chrono::days(n)); }

// The tablet's clock at `minutes` after 00:00 of kFirstDate.
Moment At(double minutes) {
  const auto seconds = static_cast<std::int64_t>(std::llround(minutes * 60));
  const std::int64_t midnight =
      std::chrono::duration_cast<std::chrono::seconds>(kFirstDate.time_since_epoch()).count();
  return {midnight + seconds, Day(static_cast<int>(seconds / 86400))};
}

struct SessionRow {
  std::string day;
  std::int64_t startedAt = 0;
  std::int64_t endedAt = 0;
  double seconds = 0;
};

// The `sessions` table's rows of `profile` as the file holds them, in the order written.
std::vector<SessionRow> SessionRows(const fs::path& file, const std::string& profile) {
  SqliteDatabase db(file.string(), SqliteDatabase::Mode::ReadOnly);
  auto rows = db.Prepare(
      "SELECT day, started_at, ended_at, seconds FROM sessions WHERE profile = ?1 ORDER BY id");
  rows->Bind(profile);
  std::vector<SessionRow> found;
  while (rows->Step()) found.push_back({rows->Text(0), rows->Int(1), rows->Int(2), rows->Real(3)});
  return found;
}

TEST(WordMemoryInTheGame, EveryAnswerIsRecordedForThePlayingChildWithItsGameAndTime) {
  Installation installation;
  Start start(installation, "2");
  ASSERT_TRUE(start.OpenUnitOne());
  const std::string first = start.controller->CurrentCard()->key;
  start.game.Seconds(1.5);
  ASSERT_TRUE(start.Answer(false));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(start.Answer(true));
  WordMemory* memory = WordMemoryKeeper::Instance()->Memory();
  ASSERT_NE(memory, nullptr);
  const std::vector<RecentAnswer> answers = memory->RecentAnswers("2", "kx1", 100);
  ASSERT_EQ(answers.size(), 5u);
  const RecentAnswer& miss = answers.back();  // newest first
  EXPECT_EQ(miss.word, first);
  EXPECT_FALSE(miss.right);
  EXPECT_EQ(miss.unit, 1);
  EXPECT_EQ(miss.unitType, 1);
  EXPECT_EQ(miss.stage, 1);
  EXPECT_GE(miss.seconds, 1.5);
  EXPECT_GT(miss.answeredAt, 1700000000);
  EXPECT_EQ(std::count_if(answers.begin(), answers.end(), [](auto& a) { return a.right; }), 4);
  EXPECT_TRUE(memory->RecentAnswers("1", "kx1", 100).empty()) << "the first child played nothing";
  EXPECT_EQ(memory->WordStates("2", "kx1", {first})[0].state, WordState::Learning);
  // The pace reads the same answers from the memory as from the file beside the save file.
  auto text = [](const AnswerHistory& history) {
    std::string all;
    for (const PastAnswer& a : history.Recent())
      all += std::to_string(a.unitType) + (a.right ? " 1 " : " 0 ") +
             std::to_string(std::lround(a.seconds * 10)) + "\n";
    return all;
  };
  EXPECT_EQ(text(WordMemoryKeeper::Instance()->PlayersAnswers()),
            text(UserDataManager::PlayersAnswers()));
  EXPECT_EQ(WordMemoryKeeper::Instance()->PlayersAnswers().Recent().size(), 5u);
}

// Without the file beside the save file (lost, or never written), the
// adaptive pace fits each child from their answers in the memory.
TEST(WordMemoryInTheGame, TheAdaptivePaceTakesEachChildsTimesFromTheMemory) {
  Installation installation;
  {
    WordMemory::Opened opened = WordMemory::Open(installation.Memory().string());
    ASSERT_TRUE(opened.memory);
    const Moment yesterday = Moment::At(Moment::Now().unixSeconds - 86400);
    for (const auto& [profile, seconds] : {std::pair{"1", 5.0}, std::pair{"2", 0.6}}) {
      const std::int64_t session = opened.memory->StartSession(profile, "kx1", yesterday);
      // 40 single-tap answers, every third one missed.
      for (int i = 1; i <= 40; ++i) {
        AnsweredWord a;
        a.book = "kx1";
        a.unit = 1;
        a.unitType = 1;
        a.stage = 2;
        a.wordKey = "cat";
        a.right = i % 3 != 0;
        a.seconds = seconds;
        ASSERT_TRUE(opened.memory->Record(a, profile, session, yesterday));
      }
    }
  }
  for (const auto& [profile, stageSeconds] : {std::pair{"1", 160.0f}, std::pair{"2", 90.0f}}) {
    SCOPED_TRACE(std::string("child ") + profile);
    Start start(installation, profile, {}, Pace::Adaptive);
    ASSERT_TRUE(start.OpenUnitOne(2));
    EXPECT_FLOAT_EQ(start.controller->GameTimeLimit(), stageSeconds);
    if (stageSeconds > 90) {
      EXPECT_TRUE(start.game.LogContains(
          "Stage 2 time 160 s (adaptive: median answer 5.0 s, misses 33 % of 40 answers"));
    }
  }
}

TEST(WordMemoryInTheGame, TheTimePlayedIsKeptAsTheChildsSessionOfToday) {
  Installation installation;
  // Early afternoon on the tablet's clock, so the run never crosses midnight.
  const Moment afternoon = At(14 * 60);
  {
    Start start(installation);
    WordMemoryKeeper::Instance()->SetClock([afternoon] { return afternoon; });
    ASSERT_TRUE(start.OpenUnitOne());
    WordMemoryKeeper* keeper = WordMemoryKeeper::Instance();
    const double before = keeper->SessionSeconds();
    start.game.Seconds(WordMemoryKeeper::kSessionWriteEvery * 3);
    EXPECT_NEAR(keeper->SessionSeconds() - before, WordMemoryKeeper::kSessionWriteEvery * 3, 0.5);
    // Written as it goes, without waiting for the end of the run.
    WordMemory::Opened reading = WordMemory::OpenForReading(installation.Memory().string());
    ASSERT_TRUE(reading.memory);
    const double minutes = reading.memory->MinutesPerDay("1", "kx1", afternoon.day, 1)[0].minutes;
    EXPECT_GE(minutes * 60, keeper->SessionSeconds() - WordMemoryKeeper::kSessionWriteEvery);
    EXPECT_LE(minutes * 60, keeper->SessionSeconds());
  }
  // The end of the run writes the rest.
  WordMemory::Opened reading = WordMemory::OpenForReading(installation.Memory().string());
  ASSERT_TRUE(reading.memory);
  EXPECT_GT(reading.memory->MinutesPerDay("1", "kx1", afternoon.day, 1)[0].minutes * 60,
            WordMemoryKeeper::kSessionWriteEvery * 3);
}

// One stretch of play: its minutes in steps of `step` seconds, touched or left
// alone, and the tablet's clock set to another time (minutes after 00:00 of
// kFirstDate) first.
struct Stretch {
  double minutes;
  bool touched = true;
  std::optional<double> clockSetTo = std::nullopt;
  double step = 10;
};

struct PlayedSession {
  const char* what;
  double startAt;  // minutes after 00:00 of kFirstDate
  std::vector<Stretch> stretches;
  std::map<std::string, double> minutesPerDay;  // to within a step; no other day has a session
};

TEST(WordMemoryInTheGame, EachStepOfPlayCountsToItsDayAndIdleOrClockJumpsCountNothing) {
  const std::vector<PlayedSession> sessions = {
      {"all before midnight", 20 * 60, {{20}}, {{Day(0), 20}}},
      {"over midnight", 23 * 60 + 50, {{20}}, {{Day(0), 10}, {Day(1), 10}}},
      {"over two midnights",
       23 * 60 + 30,
       {{25 * 60}},
       {{Day(0), 30}, {Day(1), 24 * 60}, {Day(2), 30}}},
      {"left alone: five minutes count, then none until a touch",
       10 * 60,
       {{10}, {20, false}, {5}},
       {{Day(0), 20}}},
      {"left alone over midnight",
       23 * 60 + 50,
       {{5}, {20, false}, {5}},
       {{Day(0), 10}, {Day(1), 5}}},
      {"the tablet asleep for an hour",
       10 * 60,
       {{10}, {60, false, {}, 3600}, {10}},
       {{Day(0), 20}}},
      {"the clock set back over midnight",
       24 * 60 + 10,
       {{10}, {20, true, 23 * 60 + 50}},
       {{Day(0), 10}, {Day(1), 20}}},
      {"the clock set back within the day", 12 * 60, {{10}, {10, true, 11 * 60}}, {{Day(0), 20}}},
      {"the clock set on a day",
       10 * 60,
       {{5}, {5, true, 24 * 60 + 10 * 60 + 5}},
       {{Day(0), 5}, {Day(1), 5}}},
  };
  for (const PlayedSession& session : sessions) {
    SCOPED_TRACE(session.what);
    Installation installation;
    double now = session.startAt;  // outlives the game, whose keeper reads it to the end
    Start start(installation);
    ASSERT_TRUE(start.game.WaitForScene("Intro"));
    WordMemoryKeeper& keeper = *WordMemoryKeeper::Instance();
    keeper.SetClock([&now] { return At(now); });
    double played = 0;
    for (const Stretch& stretch : session.stretches) {
      if (stretch.clockSetTo) now = *stretch.clockSetTo;
      for (double left = stretch.minutes * 60; left > 0; left -= stretch.step) {
        now += stretch.step / 60;
        played += stretch.step;
        keeper.Count(stretch.step, stretch.touched);
        ASSERT_LE(keeper.SessionSeconds(), played) << "more than was played";
      }
    }
    keeper.WriteSessionTime();

    const double tolerance = 10.0 / 60 + 1e-9;  // one step, in minutes
    std::map<std::string, double> kept;
    for (const SessionRow& row : SessionRows(installation.Memory(), "1")) {
      EXPECT_EQ(session.minutesPerDay.count(row.day), 1u) << "a session on " << row.day;
      EXPECT_GE(row.seconds, 0) << row.day;
      EXPECT_GE(row.endedAt, row.startedAt) << row.day;
      kept[row.day] += row.seconds / 60;
    }
    for (const auto& [day, minutes] : session.minutesPerDay)
      EXPECT_NEAR(kept[day], minutes, tolerance) << day;

    // The grown-up's chart shows the same, each day on its own bar.
    WordMemory::Opened reading = WordMemory::OpenForReading(installation.Memory().string());
    ASSERT_TRUE(reading.memory);
    SummarySources sources;
    sources.profileId = "1";
    sources.bookId = "kx1";
    sources.memory = reading.memory.get();
    sources.today = kFirstDate + std::chrono::days(2);
    const ChildSummary summary = SummaryBuilder::Build(sources);
    ASSERT_EQ(summary.days.size(), ChildSummary::kDayCount);
    for (const ChildSummary::Day& shown : summary.days) {
      const auto expected = session.minutesPerDay.find(ChildSummary::DateText(shown.date));
      EXPECT_NEAR(shown.minutes, expected == session.minutesPerDay.end() ? 0 : expected->second,
                  tolerance)
          << ChildSummary::DateText(shown.date);
    }
  }
}

TEST(WordMemoryInTheGame, ANewChildsDeckIsTheBooksOwn) {
  Installation installation;
  Start start(installation);
  ASSERT_TRUE(start.OpenUnitOne());
  const std::vector<std::string> words = Start::UnitOneWords();
  const std::vector<std::string> dealt = start.Dealt();
  ASSERT_EQ(dealt.size(), 3u);
  EXPECT_EQ(dealt, std::vector<std::string>(words.begin(), words.begin() + 3));
  for (const auto& card : start.controller->OverallCards()) EXPECT_EQ(card->memoryWeight, 0);
  EXPECT_FALSE(start.game.LogContains("Word memory: "));
}

// What an earlier start left: two words missed in an earlier session and not
// put right, one put right since, one known from three days.
void RememberEarlierDays(const Installation& installation, const std::string& profile) {
  WordMemory::Opened opened = WordMemory::Open(installation.Memory().string());
  ASSERT_TRUE(opened.memory) << opened.failure.message;
  WordMemory& memory = *opened.memory;
  const Moment now = Moment::Now();
  auto answer = [&](const std::string& word, bool right, std::int64_t session, int daysAgo) {
    AnsweredWord a;
    a.book = "kx1";
    a.unit = 1;
    a.unitType = 1;
    a.stage = 1;
    a.wordKey = word;
    a.right = right;
    const Moment at = Moment::At(now.unixSeconds - daysAgo * 86400);
    ASSERT_TRUE(memory.Record(a, profile, session, at));
  };
  std::vector<std::int64_t> sessions;
  for (int daysAgo = 3; daysAgo >= 1; --daysAgo)
    sessions.push_back(
        memory.StartSession(profile, "kx1", Moment::At(now.unixSeconds - daysAgo * 86400)));
  for (std::size_t day = 0; day < 3; ++day) answer("cat", true, sessions[day], 3 - int(day));
  answer("frog", false, sessions[0], 3);
  answer("pig", false, sessions[1], 2);
  answer("dog", false, sessions[1], 2);
  answer("dog", true, sessions[2], 1);
}

TEST(WordMemoryInTheGame, WordsMissedInAnEarlierSessionAreDealtFirstAndKnownWordsLater) {
  Installation installation;
  RememberEarlierDays(installation, "1");
  Start start(installation);
  ASSERT_TRUE(start.OpenUnitOne());
  // The book's order is cat, dog, cow, pig, duck, fish, frog: pig and frog go
  // first, then the book's order without the known cat.
  const std::vector<std::string> dealt = start.Dealt();
  ASSERT_EQ(dealt.size(), 3u);
  EXPECT_EQ(dealt, (std::vector<std::string>{"pig", "frog", "dog"}));
  ASSERT_NE(start.Card("cat"), nullptr);
  EXPECT_EQ(start.Card("cat")->memoryWeight, ZB_Card::kKnownWordWeight);
  EXPECT_EQ(start.Card("dog")->memoryWeight, 0);
  EXPECT_TRUE(start.game.LogContains("Word memory: 2 missed before (pig, frog), 1 known"));
}

TEST(WordMemoryInTheGame, EachChildHasItsOwnMemory) {
  Installation installation;
  RememberEarlierDays(installation, "1");
  {
    Start second(installation, "2");
    ASSERT_TRUE(second.OpenUnitOne());
    // The second child's deck knows nothing of the first child's misses.
    const std::vector<std::string> words = Start::UnitOneWords();
    EXPECT_EQ(second.Dealt(), std::vector<std::string>(words.begin(), words.begin() + 3));
    ASSERT_TRUE(second.Answer(false));
    ASSERT_TRUE(second.Answer(true));
  }
  EXPECT_EQ(Count(installation.Memory(), "2"), 2);
  EXPECT_EQ(Count(installation.Memory(), "1"), 7);
  Start first(installation, "1");
  ASSERT_TRUE(first.OpenUnitOne());
  EXPECT_EQ(first.Dealt()[0], "pig");
}

TEST(WordMemoryInTheGame, AChildChosenDuringTheRunStartsASessionOfTheirOwn) {
  Installation installation;
  Start start(installation, "1");
  ASSERT_TRUE(start.OpenUnitOne());
  ASSERT_TRUE(start.Answer(true));
  const std::int64_t firstSession = WordMemoryKeeper::Instance()->Session();
  UserDataManager::SetProfile("3");
  start.game.Frames(2);
  EXPECT_NE(WordMemoryKeeper::Instance()->Session(), firstSession);
  ASSERT_TRUE(start.Answer(true));
  EXPECT_EQ(Count(installation.Memory(), "1"), 1);
  EXPECT_EQ(Count(installation.Memory(), "3"), 1);
}

// The corner's "start this book again" and "remove this child" take the
// child's words with them, and nothing of anyone else's.
TEST(WordMemoryInTheGame, AResetBookAndARemovedChildAreForgotten) {
  Installation installation;
  Start start(installation, "1");
  ASSERT_TRUE(start.OpenUnitOne());
  ASSERT_TRUE(start.Answer(false));
  WordMemory& memory = *WordMemoryKeeper::Instance()->Memory();
  const Moment now = Moment::Now();
  AnsweredWord other;
  other.book = "rv1";
  other.wordKey = "cat";
  ASSERT_TRUE(memory.Record(other, "1", memory.StartSession("1", "rv1", now), now));
  other.book = "kx1";
  ASSERT_TRUE(memory.Record(other, "2", memory.StartSession("2", "kx1", now), now));

  ChildSwitch::ResetBook("1");
  EXPECT_TRUE(memory.RecentAnswers("1", "kx1", 10).empty());
  EXPECT_TRUE(memory.MostMissed("1", "kx1").empty());
  EXPECT_DOUBLE_EQ(memory.MinutesPerDay("1", "kx1", now.day, 1)[0].minutes, 0);
  EXPECT_EQ(memory.RecentAnswers("1", "rv1", 10).size(), 1u) << "the child's other book stays";
  EXPECT_EQ(memory.RecentAnswers("2", "kx1", 10).size(), 1u) << "the other child's stays";
  // The game goes on recording, in a session of its own.
  ASSERT_TRUE(start.Answer(true));
  EXPECT_EQ(memory.RecentAnswers("1", "kx1", 10).size(), 1u);

  std::string why;
  ChildSwitch::RemoveFiles("2", why);
  EXPECT_TRUE(memory.RecentAnswers("2", "kx1", 10).empty());
  EXPECT_EQ(memory.Profiles(), std::vector<std::string>{"1"});
}

// The game's own progress goes on whatever becomes of the memory.
::testing::AssertionResult PlaysAndSaves(Start& start) {
  if (auto r = start.OpenUnitOne(); !r) return r;
  for (int i = 0; i < 3; ++i)
    if (auto r = start.Answer(i != 1); !r) return r;
  if (start.controller->CurrentScore() <= 0)
    return ::testing::AssertionFailure() << "the right answers scored nothing";
  UserDataManager::Instance()->currentUser->currentUnit = 2;
  if (!UserDataManager::SaveUserData())
    return ::testing::AssertionFailure() << "saving failed: " << UserDataManager::LastSaveError();
  if (GameHarness::Saved().currentUnit != 2)
    return ::testing::AssertionFailure() << "the save file does not hold the progress";
  return ::testing::AssertionSuccess();
}

TEST(WordMemoryInTheGame, ADamagedMemoryIsKeptAsideAndTheGameStartsANewOne) {
  Installation installation;
  {
    std::ofstream garbage(installation.Memory(), std::ios::binary);
    for (int i = 0; i < 4096; ++i) garbage.put(static_cast<char>(i * 31 % 256));
  }
  Start start(installation);
  ASSERT_TRUE(PlaysAndSaves(start));
  EXPECT_TRUE(start.Told(WordMemoryKeeper::kNoticeSetAside));
  EXPECT_FALSE(start.Told(WordMemoryKeeper::kNoticeUnavailable));
  ASSERT_EQ(installation.SetAside().size(), 1u);
  EXPECT_EQ(fs::file_size(installation.folder / installation.SetAside()[0]), 4096u);
  // The new memory has this run's answers.
  EXPECT_EQ(Count(installation.Memory(), "1"), 3);
}

// Damaged under the running game (another program writing over it): the
// next answer finds it out, the file goes aside, the game plays on without.
TEST(WordMemoryInTheGame, AMemoryDamagedWhileTheGameRunsIsSetAsideAndTheGamePlaysOn) {
  Installation installation;
  Start start(installation);
  ASSERT_TRUE(start.OpenUnitOne());
  ASSERT_TRUE(start.Answer(true));
  {
    // Everything into the file itself, then its pages after the first overwritten.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(installation.Memory().string().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::fstream file(installation.Memory(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4096);
    for (int i = 0; i < 4096 * 8; ++i) file.put(static_cast<char>(0x5a));
  }
  ASSERT_TRUE(start.Answer(true));
  ASSERT_TRUE(start.Answer(false));
  EXPECT_TRUE(start.Told(WordMemoryKeeper::kNoticeSetAside));
  EXPECT_EQ(WordMemoryKeeper::Instance()->Memory(), nullptr) << "none for the rest of the run";
  EXPECT_EQ(installation.SetAside().size(), 1u);
  EXPECT_FALSE(fs::exists(installation.Memory()));
  ASSERT_TRUE(start.Answer(true));
  UserDataManager::Instance()->currentUser->currentUnit = 2;
  EXPECT_TRUE(UserDataManager::SaveUserData());
  EXPECT_EQ(GameHarness::Saved().currentUnit, 2);
}

TEST(WordMemoryInTheGame, AMemoryThatCannotBeOpenedLeavesTheGamePlayingAndSaving) {
  Installation installation;
  // In the way of the file: something that is no file at all.
  fs::create_directories(installation.Memory() / "in-the-way");
  Start start(installation);
  ASSERT_TRUE(PlaysAndSaves(start));
  EXPECT_NE(start.Notice(WordMemoryKeeper::kNoticeUnavailable).find("cannot be opened"),
            std::string::npos)
      << start.Notice(WordMemoryKeeper::kNoticeUnavailable);
  EXPECT_TRUE(installation.SetAside().empty());
  EXPECT_TRUE(fs::is_directory(installation.Memory() / "in-the-way"));
  EXPECT_EQ(WordMemoryKeeper::Instance()->Memory(), nullptr);
}

TEST(WordMemoryInTheGame, AFullDiskStopsTheRecordingButNotTheGameNorItsSaves) {
  FullDiskVfs::Register();
  FullDiskVfs::SetRoom(FullDiskVfs::kUnlimited);
  Installation installation;
  Start start(installation, "1", FullDiskVfs::kName);
  ASSERT_TRUE(start.OpenUnitOne());
  ASSERT_TRUE(start.Answer(true));
  ASSERT_NE(WordMemoryKeeper::Instance()->Memory(), nullptr);
  FullDiskVfs::SetRoom(0);
  ASSERT_TRUE(start.Answer(true));
  ASSERT_TRUE(start.Answer(false));
  start.game.Seconds(WordMemoryKeeper::kSessionWriteEvery + 1);
  EXPECT_NE(start.Notice(WordMemoryKeeper::kNoticeNotKept).find("the device is full"),
            std::string::npos)
      << start.Notice(WordMemoryKeeper::kNoticeNotKept);
  EXPECT_GT(FullDiskVfs::RefusedWrites(), 0);
  UserDataManager::Instance()->currentUser->currentUnit = 2;
  EXPECT_TRUE(UserDataManager::SaveUserData()) << UserDataManager::LastSaveError();
  EXPECT_EQ(GameHarness::Saved().currentUnit, 2);
  // Room again: the next answers are kept, in the same run.
  FullDiskVfs::SetRoom(FullDiskVfs::kUnlimited);
  ASSERT_TRUE(start.Answer(true));
  EXPECT_TRUE(installation.SetAside().empty());
  EXPECT_EQ(Count(installation.Memory(), "1"), 2);
}

}  // namespace
