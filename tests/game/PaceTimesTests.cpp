// The stage time and the review's round at each pace: the book's times at the
// book's pace and for a quick child, longer for a slow or unsure one, shorter
// again as the recent answers get quicker, and nothing that runs out untimed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/PaceTimes.h"
#include "progress/AnswerHistory.h"
#include "runtime/Pace.h"

namespace {

struct Listed : AnswerHistory {
  std::vector<PastAnswer> answers;
  std::vector<PastAnswer> Recent() const override { return answers; }
  // `count` answers of that game, every `missEvery`-th one a miss (0: none).
  Listed& Add(int unitType, int count, double seconds, int missEvery = 0) {
    for (int i = 1; i <= count; ++i)
      answers.push_back({unitType, missEvery == 0 || i % missEvery != 0, seconds});
    return *this;
  }
};

PaceTimes::Stage TapStage(int number) {
  PaceTimes::Stage stage;
  stage.unitType = 1;
  stage.number = number;
  stage.goal = number == 3 ? 25 : 20;
  stage.cards = 5;
  stage.bookSeconds = number == 3 ? 70 : 90;
  return stage;
}

TEST(PaceTimes, EachPaceGivesItsStageTime) {
  Listed slow;
  slow.Add(1, 40, 5, 3);
  Listed quick;
  quick.Add(1, 40, 0.5);
  Listed few;
  few.Add(1, 7, 9, 2);
  struct Case {
    const char* what;
    Pace pace;
    const Listed* history;
    int stage;
    float seconds;
  };
  // The slow child, stage 2: R = 5 first answers + 10 later = 15 rights;
  // 13 misses in 40, W = 15 * 0.325 / 0.675 = 7.22;
  // N = 15 * (1.3 * 5 + 1.2) + 7.22 * (1.3 * 5 + 2.8) = 115.5 + 67.2 = 182.7 -> 185.
  // Stage 3: 20 rights, W = 9.63: 20 * 7.7 + 9.63 * 9.3 = 243.6 -> 245.
  const Case cases[] = {
      {"the book's pace keeps the book's time for anyone", Pace::Book, &slow, 2, 90},
      {"the book's stage 3", Pace::Book, &slow, 3, 70},
      {"a slow, unsure child gets the time they need", Pace::Adaptive, &slow, 2, 185},
      {"and at stage 3", Pace::Adaptive, &slow, 3, 245},
      {"a quick child gets the book's time, never less", Pace::Adaptive, &quick, 2, 90},
      {"at stage 3 too", Pace::Adaptive, &quick, 3, 70},
      {"seven answers are too few to go by", Pace::Adaptive, &few, 2, 90},
      {"untimed never runs out", Pace::Untimed, &slow, 2, 0},
  };
  for (const Case& c : cases) {
    const PaceTimes::Choice choice = PaceTimes::StageTime(c.pace, TapStage(c.stage), *c.history);
    EXPECT_FLOAT_EQ(choice.seconds, c.seconds) << c.what << ": " << choice.why;
  }
}

TEST(PaceTimes, TheLogLineSaysTheTimeAndWhy) {
  Listed slow;
  slow.Add(1, 40, 5, 3);
  EXPECT_EQ(PaceTimes::StageTime(Pace::Adaptive, TapStage(2), slow).why,
            "Stage 2 time 185 s (adaptive: median answer 5.0 s, misses 33 % of 40 answers in "
            "this game; book 90 s)");
  EXPECT_EQ(PaceTimes::StageTime(Pace::Book, TapStage(3), slow).why,
            "Stage 3 time book 70 s (book)");
  EXPECT_EQ(PaceTimes::StageTime(Pace::Untimed, TapStage(3), slow).why,
            "Stage 3 untimed: it ends at its goal of 25 points (book 70 s)");
  EXPECT_EQ(PaceTimes::StageTime(Pace::Adaptive, TapStage(2), Listed()).why,
            "Stage 2 time 90 s (adaptive: too few answers yet, 0; book 90 s)");
}

TEST(PaceTimes, TheTimeGrowsShorterAgainAsTheChildGetsQuicker) {
  Listed history;
  history.Add(1, 40, 6, 2);
  const float before = PaceTimes::StageTime(Pace::Adaptive, TapStage(2), history).seconds;
  history.Add(1, 20, 3, 4);
  const float better = PaceTimes::StageTime(Pace::Adaptive, TapStage(2), history).seconds;
  history.Add(1, 40, 0.8);
  const float quick = PaceTimes::StageTime(Pace::Adaptive, TapStage(2), history).seconds;
  EXPECT_GT(before, better);
  EXPECT_GT(better, quick);
  // Only the recent answers count: the slow start is forgotten.
  EXPECT_FLOAT_EQ(quick, 90);
}

TEST(PaceTimes, TheGamesOwnAnswersCountWhenThereAreEnough) {
  // Slow at the drag game, quick at tapping.
  Listed history;
  history.Add(2, 20, 8).Add(1, 20, 1);
  const PaceTimes::Recent tapping = PaceTimes::Summarise(history, 1);
  EXPECT_TRUE(tapping.sameGame);
  EXPECT_DOUBLE_EQ(tapping.medianSeconds, 1);
  // Too few of the double tap's own: every game's last 40, 13 drags of 8 s,
  // 20 taps of 1 s and 7 double taps of 4 s, whose median is 2.5 s.
  history.Add(3, 7, 4);
  const PaceTimes::Recent doubleTap = PaceTimes::Summarise(history, 3);
  EXPECT_FALSE(doubleTap.sameGame);
  EXPECT_EQ(doubleTap.answers, PaceTimes::kLookedAt);
  EXPECT_DOUBLE_EQ(doubleTap.medianSeconds, 2.5);
}

TEST(PaceTimes, RightsNeededFollowTheGamesPoints) {
  PaceTimes::Recent recent;
  recent.medianSeconds = 1 / PaceTimes::kMargin;  // one second of answering, with the margin
  // Single tap stage 2, 5 cards: 15 rights of 1 + 1.2 s.
  EXPECT_NEAR(PaceTimes::NeededSeconds(TapStage(2), recent), 15 * 2.2, 1e-9);
  // Fewer cards than the goal's first answers: 2 firsts (4 points), 16 later.
  PaceTimes::Stage two = TapStage(2);
  two.cards = 2;
  EXPECT_NEAR(PaceTimes::NeededSeconds(two, recent), 18 * 2.2, 1e-9);
  // The drag game: always the first points, 10 rights of 1 + 1.2 s.
  PaceTimes::Stage drag = TapStage(2);
  drag.unitType = 2;
  drag.laterAnswersEarnLess = false;
  EXPECT_NEAR(PaceTimes::NeededSeconds(drag, recent), 10 * 2.2, 1e-9);
  // Misses are held to kMostMisses: every answer wrong still gives a time.
  recent.missShare = 1;
  const double misses = 15 * PaceTimes::kMostMisses / (1 - PaceTimes::kMostMisses);
  EXPECT_NEAR(PaceTimes::NeededSeconds(TapStage(2), recent), 15 * 2.2 + misses * 3.8, 1e-9);
}

TEST(PaceTimes, TheReviewsRoundFitsTheChildAndNeverGoesBelowTheBooks) {
  Listed slow;
  slow.Add(4, 30, 5).Add(4, 10, 9);  // median 5 s, the slowest tenth from 9 s
  Listed quick;
  quick.Add(4, 40, 1.5);
  struct Case {
    const char* what;
    Pace pace;
    const Listed* history;
    float seconds;
  };
  const Case cases[] = {
      {"the book's round", Pace::Book, &slow, 8},
      // The larger of 2 * 5 = 10 and 1.3 * 9 = 11.7, to the half second.
      {"a slow child's round", Pace::Adaptive, &slow, 12},
      {"untimed scores by the same round, though a word never runs out", Pace::Untimed, &slow, 12},
      {"a quick child's round is the book's", Pace::Adaptive, &quick, 8},
  };
  for (const Case& c : cases) {
    const PaceTimes::Choice choice = PaceTimes::RoundTime(c.pace, 8, *c.history);
    EXPECT_FLOAT_EQ(choice.seconds, c.seconds) << c.what << ": " << choice.why;
  }
}

}  // namespace
