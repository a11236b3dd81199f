// The paces in the shipped games (kx1): an untimed stage has no bar and no
// bonus, never runs out and ends at its goal without the time-dependent
// achievements; an adaptive stage is as long as the child's recent answers
// (kept beside the save file across sessions) need; the review's word waits
// untimed and lasts longer for a slow child.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/events/NotificationCenter.h"
#include "game/BaseGame.h"
#include "game/RoundTimer.h"
#include "game/Timer.h"
#include "minigames/ReviewGame.h"
#include "minigames/TapGame.h"
#include "minigames/ZB_AnimatedCharacter2020.h"
#include "progress/RecentAnswers.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

namespace fs = std::filesystem;
using game::test::GameHarness;
using game::test::HarnessOptions;
using Scenes = WindowManager::GameScenes;

constexpr const char* kTimerBar = "Canvas/Hud/TimerBar";
constexpr const char* kBonusMeter = "Canvas/Hud/BonusMeter";

HarnessOptions Kx1(std::optional<Pace> pace, const std::string& folder = "", bool screen = false) {
  HarnessOptions options;
  options.book = "kx1";
  options.screen = screen;
  options.pace = pace;
  options.dataFolder = folder;
  return options;
}

// `count` answers of a game in recent_answers.txt, every third one a miss.
std::string SlowAnswers(int unitType, int count, double seconds) {
  std::ostringstream text;
  text << "# written by the test\n";
  for (int i = 1; i <= count; ++i)
    text << unitType << (i % 3 == 0 ? " 0 " : " 1 ") << seconds << "\n";
  return text.str();
}

class PaceInTheGames : public ::testing::Test {
 protected:
  // The harness at `pace` (none: the child's player.conf), with `answers` as
  // the child's recent answers file when given.
  void Start(std::optional<Pace> pace, const std::string& answers = "",
             const std::string& folder = "", bool screen = false) {
    game.emplace(Kx1(pace, folder, screen));
    if (!answers.empty())
      std::ofstream(fs::path(game->DataFolder()) / RecentAnswers::kFileName) << answers;
    game->Boot();
    ASSERT_TRUE(game->WaitForScene("Intro"));
    ASSERT_TRUE(SceneChangeDone());
    std::fill(Record().tutorialStatus->begin(), Record().tutorialStatus->end(), 1);
  }

  static UserData& Record() { return *UserDataManager::Instance()->currentUser; }

  ::testing::AssertionResult SceneChangeDone() {
    return game->WaitUntil([this] { return !game->App().GetTransition().IsRunning(); },
                           "the end of the scene change");
  }

  ::testing::AssertionResult Open(int unit, int stage, int type) {
    GameManager& manager = *GameManager::Instance();
    manager.selectedUnit = unit;
    manager.selectedDifficulty = stage;
    manager.currentUnitType = type;
    manager.isReloading = true;
    const Scenes scene = static_cast<Scenes>(static_cast<int>(Scenes::game1) + type - 1);
    WindowManager::ChangeScene(scene);
    if (auto r = game->WaitForScene(WindowManager::SceneName(static_cast<std::int32_t>(scene))); !r)
      return r;
    return SceneChangeDone();
  }

  BaseGame* Controller() const {
    engine::SceneObject* object = game->Find("Controller");
    return object ? object->GetComponent<BaseGame>() : nullptr;
  }

  bool Shown(const std::string& path) const {
    const engine::SceneObject* object = game->Find(path);
    return object && object->ActiveInHierarchy();
  }

  ::testing::AssertionResult WordAsked() {
    return game->WaitUntil(
        [this] {
          const BaseGame* g = Controller();
          return g && (g->HasEnded() || (g->IsRunning() && g->CurrentCard() &&
                                         WindowManager::Instance()->gameInteractionEnabled));
        },
        "a word asked", 15);
  }

  // A tap on the single-tap game's robot holding the asked card (or another).
  void Answer(bool right) {
    ASSERT_TRUE(WordAsked());
    auto* tap = dynamic_cast<TapGame*>(Controller());
    ASSERT_NE(tap, nullptr);
    for (const auto& handle : tap->Characters()) {
      ZB_AnimatedCharacter2020* robot = handle.Get();
      if (robot && (tap->CurrentCard()->characterHoldingThis.Get() == robot) == right) {
        ASSERT_TRUE(game->Tap(robot->Owner().Path()));
        game->Seconds(0.2);
        return;
      }
    }
    FAIL() << "no robot to tap";
  }

  std::optional<GameHarness> game;
};

TEST_F(PaceInTheGames, AnUntimedStageHasNoBarNeverRunsOutAndEndsAtItsGoal) {
  for (const int stage : {2, 3}) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    Start(Pace::Untimed);
    std::fill(Record().achievements->begin(), Record().achievements->end(), 0);
    ASSERT_TRUE(Open(1, stage, 1));
    ASSERT_TRUE(WordAsked());
    BaseGame* g = Controller();
    EXPECT_EQ(g->GamePace(), Pace::Untimed);
    EXPECT_FALSE(g->HasStageClock());
    EXPECT_FALSE(Shown(kTimerBar));
    EXPECT_FALSE(Shown(kBonusMeter));
    EXPECT_TRUE(game->LogContains(
        "Stage " + std::to_string(stage) + " untimed: it ends at its goal of " +
        std::to_string(g->CurrentGoal()) + " points (book " + (stage == 2 ? "90" : "70") + " s)"));
    // Far longer than the book's time, and nothing ran out.
    game->Seconds(200);
    EXPECT_FALSE(g->HasEnded());
    EXPECT_FALSE(game->Find(kTimerBar)->GetComponent<Timer>()->timerStarted);
    for (int taps = 0; !g->HasEnded() && taps < 40; ++taps) {
      Answer(true);
      ASSERT_FALSE(HasFatalFailure());
      ASSERT_TRUE(game->WaitUntil(
          [g] {
            return g->HasEnded() || !g->CurrentCard() ||
                   WindowManager::Instance()->gameInteractionEnabled;
          },
          "the next word or the end", 5));
    }
    ASSERT_TRUE(game->WaitUntil([g] { return g->HasEnded(); }, "the end after the goal", 5));
    EXPECT_TRUE(g->GameWon());
    EXPECT_EQ(g->CurrentScore(), g->CurrentGoal());
    // No mistake is earned; "without the bonus" and "half the time left" are
    // not, with no bar and no bonus to go by.
    const std::vector<std::int32_t>& earned = *Record().achievements;
    EXPECT_EQ(earned[1], 1);
    EXPECT_EQ(earned[2], 0);
    EXPECT_EQ(earned[3], 0);
    game.reset();
  }
}

TEST_F(PaceInTheGames, TheStageTutorialWaitsForATimedPace) {
  Start(Pace::Untimed);
  (*Record().tutorialStatus)[0] = 0;
  ASSERT_TRUE(Open(1, 2, 1));
  ASSERT_TRUE(WordAsked());
  EXPECT_FALSE(Shown(Controller()->tutorialRenderer.Get()->Owner().Path()));
  EXPECT_EQ((*Record().tutorialStatus)[0], 0);
}

TEST_F(PaceInTheGames, AnAdaptiveStageLastsWhatTheChildsRecentAnswersNeed) {
  // 40 single-tap answers of 5 s, a third of them wrong. Unit 1 has 7 cards:
  // 7 first answers (14 points) and 6 later ones make stage 2's 20, 13 rights;
  // misses 13 / 40, W = 13 * 0.325 / 0.675 = 6.26;
  // 13 * (1.3 * 5 + 1.2) + 6.26 * (1.3 * 5 + 2.8) = 158.3 -> 160 s.
  struct Case {
    std::optional<Pace> pace;
    std::string answers;
    float seconds;
    std::string line;
  };
  const Case cases[] = {
      {Pace::Adaptive, SlowAnswers(1, 40, 5), 160,
       "Stage 2 time 160 s (adaptive: median answer 5.0 s, misses 33 % of 40 answers in this "
       "game; book 90 s)"},
      // A new player, without a player.conf: adaptive.
      {std::nullopt, SlowAnswers(1, 40, 5), 160, ""},
      {Pace::Adaptive, SlowAnswers(1, 40, 0.6), 90, ""},
      {Pace::Adaptive, "", 90, "Stage 2 time 90 s (adaptive: too few answers yet, 0; book 90 s)"},
      {Pace::Book, SlowAnswers(1, 40, 5), 90, "Stage 2 time book 90 s (book)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pace ? PaceName(*c.pace) : "the child's own");
    Start(c.pace, c.answers);
    ASSERT_TRUE(Open(1, 2, 1));
    ASSERT_TRUE(WordAsked());
    BaseGame* g = Controller();
    EXPECT_FLOAT_EQ(g->GameTimeLimit(), c.seconds);
    const Timer* bar = game->Find(kTimerBar)->GetComponent<Timer>();
    EXPECT_FLOAT_EQ(bar->totalTime, c.seconds);
    EXPECT_TRUE(bar->timerStarted);
    if (!c.line.empty()) {
      EXPECT_TRUE(game->LogContains(c.line));
    }
    game.reset();
  }
}

TEST_F(PaceInTheGames, TheChildsAnswersAreKeptBesideTheSaveFileForTheNextSession) {
  const fs::path folder = fs::temp_directory_path() / ("ww_pace_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  Start(Pace::Adaptive, "", folder.string());
  ASSERT_TRUE(Open(1, 1, 1));
  Answer(false);
  game->Seconds(3);
  Answer(true);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(UserDataManager::SaveUserData());
  std::vector<PastAnswer> kept = UserDataManager::PlayersAnswers().Recent();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_FALSE(kept[0].right);
  EXPECT_TRUE(kept[1].right);
  EXPECT_EQ(kept[1].unitType, 1);
  game.reset();

  // The next session reads them back from the child's folder.
  Start(Pace::Adaptive, "", folder.string());
  kept = UserDataManager::PlayersAnswers().Recent();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_TRUE(kept[1].right);
  EXPECT_TRUE(fs::exists(folder / RecentAnswers::kFileName));
  game.reset();
  fs::remove_all(folder);
}

class PaceInTheReview : public PaceInTheGames {
 protected:
  ReviewGame* OpenReview(std::optional<Pace> pace, const std::string& answers = "") {
    Start(pace, answers);
    if (HasFatalFailure()) return nullptr;
    Record().currentUnit = 4;
    for (int u : {0, 1, 2}) (*Record().completedUnits)[static_cast<std::size_t>(u)] = 1;
    EXPECT_TRUE(Open(4, 1, 4));
    auto* review = dynamic_cast<ReviewGame*>(Controller());
    EXPECT_NE(review, nullptr);
    return review;
  }
  ::testing::AssertionResult WordOpen(ReviewGame* g) {
    return game->WaitUntil([g] { return g->QuestionOpen() || g->HasEnded(); }, "a word asked", 40);
  }
  void TapAskedRobot(ReviewGame* g) {
    auto* holder =
        dynamic_cast<ZB_AnimatedCharacter2020*>(g->CurrentCard()->characterHoldingThis.Get());
    ASSERT_NE(holder, nullptr);
    game->App().GetNotifications().Post(holder->Owner(), "OnCharacterTap");
  }
};

TEST_F(PaceInTheReview, UntimedAWordWaitsAndScoresItsLeastWithoutCostingAHeart) {
  ReviewGame* g = OpenReview(Pace::Untimed);
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(WordOpen(g));
  game->Seconds(g->RoundTime() + 20);
  EXPECT_TRUE(g->QuestionOpen());
  EXPECT_EQ(g->Life(), 3);
  EXPECT_TRUE(game->LogContains("The word waits (untimed)"));
  const int before = g->CurrentScore();
  TapAskedRobot(g);
  EXPECT_EQ(g->CurrentScore() - before, 20);
  // A wrong tap still costs a heart.
  ASSERT_TRUE(game->WaitUntil([g] { return !g->QuestionOpen(); }, "the answer", 2));
  ASSERT_TRUE(WordOpen(g));
  for (const auto& handle : g->CharactersInScene()) {
    const ReviewGame::Robot* robot = handle.Get();
    if (!robot || robot == g->CurrentCard()->characterHoldingThis.Get()) continue;
    game->App().GetNotifications().Post(robot->Owner(), "OnCharacterTap");
    break;
  }
  ASSERT_TRUE(game->WaitUntil([g] { return g->Life() == 2; }, "a heart lost", 8));
}

TEST_F(PaceInTheReview, TheRoundFitsTheChildAtTheAdaptivePaceAndIsTheBooksAtTheBooks) {
  // 40 review answers of 6 s: the round is twice the median, 12 s.
  for (const auto& [pace, seconds] :
       {std::pair{Pace::Adaptive, 12.0f}, std::pair{Pace::Book, 8.0f}}) {
    SCOPED_TRACE(PaceName(pace));
    ReviewGame* g = OpenReview(pace, SlowAnswers(4, 40, 6));
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(WordOpen(g));
    EXPECT_FLOAT_EQ(g->RoundTime(), seconds);
    EXPECT_FLOAT_EQ(g->roundTimerScript.Get()->totalTime, seconds);
    // A word still open just before its time, gone after it.
    game->Seconds(seconds - 1);
    EXPECT_TRUE(g->QuestionOpen());
    game->Seconds(1.5);
    EXPECT_FALSE(g->QuestionOpen());
    game.reset();
  }
}

// Pictures for a person to look at, written only when WW_PACE_SHOTS names a folder.
TEST_F(PaceInTheGames, LookAtStageTwoAtEachPace) {
  const char* folder = std::getenv("WW_PACE_SHOTS");
  if (!folder) GTEST_SKIP() << "set WW_PACE_SHOTS to a folder for the pictures";
  fs::create_directories(folder);
  for (const Pace pace : {Pace::Untimed, Pace::Adaptive}) {
    Start(pace, SlowAnswers(1, 40, 5), "", true);
    ASSERT_TRUE(Open(1, 2, 1));
    ASSERT_TRUE(WordAsked());
    game->Seconds(20);
    game->Frames(1);
    ASSERT_TRUE(game->Screenshot(std::string(folder) + "/stage2_" + PaceName(pace) + ".png"));
    game.reset();
  }
}

}  // namespace
