// The word-state rule on answer histories: a box that goes up one a day at
// most and back one on a miss, known at box 3; and what a deck makes of a
// word missed in an earlier session or known.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wordmemory/WordStateRule.h"

namespace {

// The session defaults to 1, so the histories that test only state and box can leave it out, while
// the hint cases give it.
struct Answer {
  std::string day;
  bool right;
  std::int64_t session = 1;
};

struct HistoryCase {
  const char* name;
  std::vector<Answer> answers;
  WordState state;
  int box;
};

// Builds progress by applying the answers in order to a blank record, as no file is involved. The
// time starts at 1000 and rises by one per answer, so later answers also have later times.
WordProgress Replay(const std::vector<Answer>& answers) {
  WordProgress progress;
  std::int64_t at = 1000;
  for (const Answer& a : answers) WordStateRule::Apply(progress, a.right, a.day, a.session, at++);
  return progress;
}

// Short names keep the tables below readable: R is a right answer and M a miss.
constexpr bool R = true;
constexpr bool M = false;

// The daily limit is on the net gain, measured from the box the day began with. In
// ADayGainsOneBoxAtMostEvenAfterAMiss the second day starts at box 1, the miss drops it to 0, and
// two rights bring it to 2, one above the start. Box 0 alone doesn't settle the state: without
// answers the word is NotYetSeen, after a miss it is Learning.
const std::vector<HistoryCase> kHistories = {
    {"NeverAnswered", {}, WordState::NotYetSeen, 0},
    {"FirstAnswerAMiss", {{"2027-01-01", M}}, WordState::Learning, 0},
    {"OneRight", {{"2027-01-01", R}}, WordState::Learning, 1},
    {"ManyRightsOnOneDayAreOneBox",
     {{"2027-01-01", R}, {"2027-01-01", R}, {"2027-01-01", R}, {"2027-01-01", R}},
     WordState::Learning,
     1},
    {"RightOnThreeDaysIsKnown",
     {{"2027-01-01", R}, {"2027-01-02", R}, {"2027-01-03", R}},
     WordState::Known,
     3},
    {"DaysNeedNotFollowEachOther",
     {{"2026-12-30", R}, {"2027-01-05", R}, {"2027-02-10", R}},
     WordState::Known,
     3},
    {"MoreDaysStayAtTheTopBox",
     {{"2027-01-01", R}, {"2027-01-02", R}, {"2027-01-03", R}, {"2027-01-04", R}},
     WordState::Known,
     3},
    {"AMissOnTheThirdDayKeepsItLearning",
     {{"2027-01-01", R}, {"2027-01-02", R}, {"2027-01-03", M}, {"2027-01-03", R}},
     WordState::Learning,
     2},
    {"AKnownWordMissedIsLearningAgain",
     {{"2027-01-01", R}, {"2027-01-02", R}, {"2027-01-03", R}, {"2027-01-04", M}},
     WordState::Learning,
     2},
    {"ASlipPutRightTheSameDayCostsNothing",
     {{"2027-01-01", R},
      {"2027-01-02", R},
      {"2027-01-03", R},
      {"2027-01-04", M},
      {"2027-01-04", R}},
     WordState::Known,
     3},
    {"ADayGainsOneBoxAtMostEvenAfterAMiss",
     {{"2027-01-01", R}, {"2027-01-02", M}, {"2027-01-02", R}, {"2027-01-02", R}},
     WordState::Learning,
     2},
    {"MissesNeverGoBelowTheFirstBox",
     {{"2027-01-01", M}, {"2027-01-01", M}, {"2027-01-02", M}, {"2027-01-03", R}},
     WordState::Learning,
     1},
    {"TwoMissesUndoTwoDays",
     {{"2027-01-01", R}, {"2027-01-02", R}, {"2027-01-03", M}, {"2027-01-03", M}},
     WordState::Learning,
     0},
};

class WordHistory : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(WordHistory, EndsInItsStateAndBox) {
  const HistoryCase& c = GetParam();
  const WordProgress progress = Replay(c.answers);
  EXPECT_EQ(WordStateRule::StateOf(progress), c.state) << WordStateRule::Name(c.state);
  EXPECT_EQ(progress.box, c.box);
  // Recounted from the case itself, since every answer adds to rights or misses even when the box
  // doesn't move. ManyRightsOnOneDayAreOneBox ends with 4 rights at box 1.
  int rights = 0;
  for (const Answer& a : c.answers) rights += a.right;
  EXPECT_EQ(progress.rights, rights);
  EXPECT_EQ(progress.misses, static_cast<int>(c.answers.size()) - rights);
}

INSTANTIATE_TEST_SUITE_P(Rule, WordHistory, ::testing::ValuesIn(kHistories),
                         [](const auto& info) { return std::string(info.param.name); });

struct HintCase {
  const char* name;
  std::vector<Answer> answers;
  // The session the deck is made for. A miss with this same number doesn't count as an earlier
  // one.
  std::int64_t currentSession;
  DeckHint hint;
};

// The pairs of cases differ in one point each. A miss in session 1 gives MissedBefore for session
// 2, but a miss in session 2 itself leaves the word AsTheBook. A right answer after the miss
// clears it, whereas a right answer before it doesn't.
const std::vector<HintCase> kHints = {
    {"NothingKnownOfTheWord", {}, 2, DeckHint::AsTheBook},
    {"MissedInAnEarlierSession", {{"2027-01-01", M, 1}}, 2, DeckHint::MissedBefore},
    {"MissedInThisSessionIsLeftToTheGame", {{"2027-01-01", M, 2}}, 2, DeckHint::AsTheBook},
    {"MissedThenPutRightLater",
     {{"2027-01-01", M, 1}, {"2027-01-02", R, 2}},
     3,
     DeckHint::AsTheBook},
    {"MissedAfterARight", {{"2027-01-01", R, 1}, {"2027-01-01", M, 1}}, 2, DeckHint::MissedBefore},
    {"RightButNotYetKnown", {{"2027-01-01", R, 1}, {"2027-01-02", R, 2}}, 3, DeckHint::AsTheBook},
    {"Known",
     {{"2027-01-01", R, 1}, {"2027-01-02", R, 2}, {"2027-01-03", R, 3}},
     4,
     DeckHint::Known},
    // The miss counts first: a known word the child just missed comes back to the front.
    {"KnownButMissedLastTime",
     {{"2027-01-01", R, 1},
      {"2027-01-02", R, 2},
      {"2027-01-03", R, 3},
      {"2027-01-04", M, 4},
      {"2027-01-04", R, 4},
      {"2027-01-04", M, 4}},
     5,
     DeckHint::MissedBefore},
};

class WordDeckHint : public ::testing::TestWithParam<HintCase> {};

TEST_P(WordDeckHint, FollowsTheHistory) {
  // The hint depends on the replayed progress and the current session alone, so a case needs no
  // deck and no stored memory.
  const HintCase& c = GetParam();
  EXPECT_EQ(WordStateRule::HintFor(Replay(c.answers), c.currentSession), c.hint);
}

INSTANTIATE_TEST_SUITE_P(Rule, WordDeckHint, ::testing::ValuesIn(kHints),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
