// The player bot on the kx1 book in the harness: a course played without a
// mistake at accuracy 1 (but the reviews', ended by misses on purpose), every answer wrong at
// accuracy 0 (the run still ends, reported as stuck), and a game or map that takes no taps reported
// with its scene and what the bot waited for. The game's own state is
// watched every frame, so the bot's counts are not taken on trust.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "autoplay/Bot.h"
#include "autoplay/ReviewPlayer.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/app/FramePhase.h"
#include "engine/object/SceneObject.h"
#include "engine/scene/SceneManager.h"
#include "game/BaseGame.h"
#include "minigames/ReviewGame.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using game::test::GameHarness;
using game::test::HarnessOptions;

HarnessOptions Kx1() {
  HarnessOptions options;
  options.book = "kx1";
  options.screenWidth = 960;
  options.screenHeight = 540;
  return options;
}

// What the games showed over a run, frame by frame.
struct Watch {
  bool mistake = false;  // some game counted a mistake
  // A review ends only by lost lives, so the bot misses on purpose after its
  // honest words: a review's mistake counts only when it came sooner.
  bool reviewMissedEarly = false;
  int reviewsMissed = 0;  // reviews whose misses came after the honest words
  int bestScore = 0;      // the highest score any game reached
  int gamesWon = 0;
};

class AutoplayTest : public ::testing::Test {
 protected:
  AutoplayTest() : game(Kx1()) {}

  void SetUp() override {
    game.Boot();
    game.App().AddFrameHook(engine::FramePhase::Update, [this] {
      engine::SceneObject* controller = game.Find("Controller");
      const BaseGame* g = controller ? controller->GetComponent<BaseGame>() : nullptr;
      if (!g) {
        // Out of the games: the next one is another, even where it is made at
        // the address the last one had.
        last_ = nullptr;
        review_ = nullptr;
        return;
      }
      if (const auto* review = dynamic_cast<const ReviewGame*>(g)) {
        // Right answers so far: each one counts on its card once.
        int rights = 0;
        for (const auto& card : review->OverallCards()) rights += card ? card->correctTimes : 0;
        if (review != review_) {
          review_ = review;
          reviewBaseline_ = rights;
          reviewMissSeen_ = false;
        }
        if (review->MistakeIsMade() && !reviewMissSeen_) {
          reviewMissSeen_ = true;
          if (rights - reviewBaseline_ < ReviewPlayer::kHonestQuestions)
            watch.reviewMissedEarly = true;
          else
            ++watch.reviewsMissed;
        }
      } else {
        watch.mistake |= g->MistakeIsMade();
      }
      watch.bestScore = std::max(watch.bestScore, g->CurrentScore());
      if (g->GameWon() && g->HasEnded() && last_ != g) {
        ++watch.gamesWon;
        last_ = g;
      }
    });
  }

  GameHarness game;
  Watch watch;

 private:
  const BaseGame* last_ = nullptr;
  const ReviewGame* review_ = nullptr;
  int reviewBaseline_ = 0;  // right answers on the review's cards when it opened
  bool reviewMissSeen_ = false;
};

TEST_F(AutoplayTest, AccuracyOnePlaysTheCourseWithoutAMistake) {
  BotOptions options;
  options.accuracy = 1;
  options.seed = 3;
  Bot bot(game.Driver(), options);
  ASSERT_EQ(bot.Run(), Bot::Result::Done) << bot.Failure();
  EXPECT_FALSE(watch.mistake) << "a game counted a mistake";
  EXPECT_FALSE(watch.reviewMissedEarly) << "a review counted a mistake before its honest words";
  // Three reviews, and a review played again from its end popup now and then.
  EXPECT_GE(watch.reviewsMissed, 3) << "each of kx1's reviews ended by misses on purpose";
  const BotSummary& s = bot.Summary();
  EXPECT_EQ(s.wrong, 0);
  EXPECT_EQ(s.right, s.questions);
  EXPECT_EQ(s.courses, 1);
  // kx1's twelve nodes: nine units of three stages and three reviews.
  EXPECT_EQ(s.nodesPlayed, 12);
  EXPECT_GE(watch.gamesWon, 27);
  const UserData* record = game.Player();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->currentUnit, 13);
  EXPECT_EQ(s.furthestUnit, 13);
  ASSERT_TRUE(record->completedUnits);
  EXPECT_EQ(std::count(record->completedUnits->begin(), record->completedUnits->end(), 1), 12);
  EXPECT_EQ(game.App().GetScenes().ActiveSceneName(), "LevelSelection");
  EXPECT_GT(s.gameSeconds, 0);
}

// A record ahead of nodes it never completed (a course grown since, an old save):
// the bot plays those, not the furthest open node again and again.
TEST_F(AutoplayTest, NodesLeftBehindTheRecordsUnitArePlayedToo) {
  ASSERT_TRUE(game.WaitForScene("Intro"));
  UserDataManager* users = UserDataManager::Instance();
  ASSERT_TRUE(users && users->currentUser);
  UserData& record = *users->currentUser;
  record.currentUnit = 13;  // past the final review: every node open
  record.completedUnits = std::vector<std::int32_t>(12, 1);
  (*record.completedUnits)[5] = 0;   // unit 6, a unit of three stages
  (*record.completedUnits)[10] = 0;  // unit 11
  BotOptions options;
  options.accuracy = 1;
  options.stallSeconds = 300;  // replaying a done node never moves the record on
  Bot bot(game.Driver(), options);
  ASSERT_EQ(bot.Run(), Bot::Result::Done) << bot.Failure();
  ASSERT_NE(game.Player(), nullptr);
  EXPECT_EQ(*game.Player()->completedUnits, std::vector<std::int32_t>(12, 1));
  EXPECT_EQ(game.Player()->currentUnit, 13);
}

// The slower child of --think: each answer waits its look, and the summary's
// median answer time lies in the range (plus the taps' own frames).
TEST(AutoplayThink, ThinkingTimeIsWaitedBeforeEachAnswer) {
  struct Case {
    double low, high;
  };
  for (const Case& c : {Case{0.3, 0.6}, Case{2, 3}}) {
    SCOPED_TRACE(c.low);
    GameHarness fresh(Kx1());
    fresh.Boot();
    ASSERT_TRUE(fresh.WaitForScene("Intro"));
    UserDataManager* users = UserDataManager::Instance();
    ASSERT_TRUE(users && users->currentUser);
    // Only the first unit is left to play.
    users->currentUser->completedUnits = std::vector<std::int32_t>(12, 1);
    (*users->currentUser->completedUnits)[0] = 0;
    BotOptions options;
    options.accuracy = 1;
    options.thinkMin = c.low;
    options.thinkMax = c.high;
    Bot bot(fresh.Driver(), options);
    ASSERT_EQ(bot.Run(), Bot::Result::Done) << bot.Failure();
    const BotSummary& s = bot.Summary();
    ASSERT_GT(s.questions, 20);
    ASSERT_EQ(s.answerSeconds.size(), static_cast<std::size_t>(s.questions));
    for (const double seconds : s.answerSeconds) EXPECT_GE(seconds, c.low - 0.02);
    EXPECT_GE(s.MedianAnswerSeconds(), c.low);
    EXPECT_LE(s.MedianAnswerSeconds(), c.high + 0.5);
    EXPECT_NE(bot.SummaryText().find("median answer time"), std::string::npos);
  }
}

// The double-tap game's stage 3 at the book's 70 s: at accuracy 0.8 the misses
// (a grimace and a whistle each) often leave the stage short, as a child's would;
// the stored bonuses give time back, and the bot spends them when the bar runs low.
TEST(AutoplayBonus, StoredBonusesAreSpentWhenTheTimeRunsLow) {
  for (const std::uint64_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    GameHarness fresh(Kx1());
    fresh.Boot();
    ASSERT_TRUE(fresh.WaitForScene("Intro"));
    UserDataManager* users = UserDataManager::Instance();
    ASSERT_TRUE(users && users->currentUser);
    UserData& record = *users->currentUser;
    record.completedUnits = std::vector<std::int32_t>(12, 1);
    (*record.completedUnits)[2] = 0;  // unit 3, the double-tap game, at its stage 3
    record.currentUnit = 3;
    record.currentStage = 3;
    record.currentBonus = 3;
    std::fill(record.tutorialStatus->begin(), record.tutorialStatus->end(), 1);
    BotOptions options;
    options.accuracy = 0.8;
    options.seed = seed;
    Bot bot(fresh.Driver(), options);
    ASSERT_EQ(bot.Run(), Bot::Result::Done) << bot.Failure();
    EXPECT_GE(bot.Summary().bonusesUsed, 1);
    ASSERT_NE(fresh.Player(), nullptr);
    EXPECT_EQ(fresh.Player()->currentUnit, 4) << "stage 3 was not won";
  }
}

TEST_F(AutoplayTest, AccuracyZeroAnswersEveryQuestionWrongAndTheRunStillEnds) {
  BotOptions options;
  options.accuracy = 0;
  options.stallSeconds = 90;
  Bot bot(game.Driver(), options);
  EXPECT_EQ(bot.Run(), Bot::Result::Stuck);
  EXPECT_NE(bot.Failure().find("the player has not moved on for 9"), std::string::npos)
      << bot.Failure();
  EXPECT_NE(bot.Failure().find("\"SingleTapGame\""), std::string::npos) << bot.Failure();
  const BotSummary& s = bot.Summary();
  EXPECT_EQ(s.right, 0);
  EXPECT_GT(s.wrong, 20);
  EXPECT_EQ(s.wrong, s.questions);
  EXPECT_EQ(watch.bestScore, 0) << "a wrong answer scored";
  EXPECT_TRUE(watch.mistake);
  EXPECT_EQ(watch.gamesWon, 0);
  ASSERT_NE(game.Player(), nullptr);
  EXPECT_EQ(game.Player()->currentUnit, 1);
  EXPECT_EQ(game.Player()->currentStage, 1);
}

// Taps switched off in one scene (after each frame's updates, so the game
// cannot switch them back on): the bot names that scene and its wait.
TEST(Autoplay, AScreenThatTakesNoTapsIsReportedAsStuck) {
  struct Case {
    const char* scene;
    const char* waitedFor;
  };
  for (const Case& c : {Case{"LevelSelection", "the map to take taps"},
                        Case{"SingleTapGame", "a question of the single tap game"}}) {
    SCOPED_TRACE(c.scene);
    GameHarness fresh(Kx1());
    fresh.Boot();
    const std::string scene = c.scene;
    fresh.App().AddFrameHook(engine::FramePhase::Audio, [&fresh, scene] {
      WindowManager* windows = WindowManager::Instance();
      if (windows && fresh.App().GetScenes().ActiveSceneName() == scene)
        windows->gameInteractionEnabled = false;
    });
    BotOptions options;
    options.stuckSeconds = 8;
    Bot bot(fresh.Driver(), options);
    EXPECT_EQ(bot.Run(), Bot::Result::Stuck);
    EXPECT_NE(bot.Failure().find("stuck in the scene \"" + scene + "\": no tap was taken for 8"),
              std::string::npos)
        << bot.Failure();
    EXPECT_NE(bot.Failure().find(c.waitedFor), std::string::npos) << bot.Failure();
    EXPECT_TRUE(fresh.Driver().LogContains("Autoplay failed: stuck in the scene"));
  }
}

}  // namespace
