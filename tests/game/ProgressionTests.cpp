// The end of a game and the way on: the end popup, the achievements in their
// order, the map, next and replay buttons moving the player's place through
// the fixture course, each change read back from the save file on disk, and
// a whole unit and a review played by taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/events/NotificationCenter.h"
#include "tests/game/GameStateProbe.h"
#include "tests/game/StandInScene.h"

namespace {

using standin::RecordingGame;
using standin::Selection;
using standin::SpritePtr;

// The fixture course: line 1 unit 1 (single tap), 2 unit 2 (drag), 3 unit 3
// (double tap), 4 review 1, 5 unit 4 (single tap), 6 the final review.
class ProgressionTest : public standin::StandInTest {
 protected:
  // Stands in for a popup's button. Without a note the notification carries no data at all, which
  // differs from data with an empty name.
  void Post(const std::string& name, const std::string& note = "") {
    std::optional<engine::NotificationData> data;
    if (!note.empty()) data = engine::NotificationData{{"name", note}};
    game.App().GetNotifications().Post(nullptr, name, data);
  }
  // Sets how far the player has come, which is separate from the unit and stage selected for play.
  // The difference between the two decides whether a button moves the player on.
  void Place(int unit, int stage) {
    Record()->currentUnit = unit;
    Record()->currentStage = stage;
  }
  // Turns unit numbers counted from 1 into the save's flags counted from 0: Completed({2}) is
  // 0,1,0,0,0,0. Numbers outside 1 to 6 would index outside the vector.
  std::vector<std::int32_t> Completed(std::initializer_list<int> units) const {
    std::vector<std::int32_t> out(6, 0);
    for (int u : units) out[static_cast<std::size_t>(u - 1)] = 1;
    return out;
  }
  // Keeps the order of the indices given, so comparing with it checks the order of the
  // achievements as well as which they are.
  std::vector<SpritePtr> Pictures(std::initializer_list<int> indices) const {
    std::vector<SpritePtr> out;
    for (int i : indices) out.push_back(achievementSprites[static_cast<std::size_t>(i)]);
    return out;
  }
  // With every flag already set, the end of a game has nothing new to award.
  void AllAchievementsEarned() {
    std::fill(Record()->achievements->begin(), Record()->achievements->end(), 1);
  }
};

// ---------------------------------------------------------------- the end

struct EndCase {
  int stage;
  const char* popup;
  bool clear;
};

// Every stage is ended with a score above its goal. Stages 1 and 2 must bring up the ordinary end
// popup and stage 3 the clear popup, each with the other one hidden.
TEST_F(ProgressionTest, TheEndShowsTheStagesPopupWithTheScoreAtMostTheGoal) {
  for (const EndCase& c : {EndCase{1, "GameEndPopup", false}, EndCase{2, "GameEndPopup", false},
                           EndCase{3, "StageClearPopup", true}}) {
    RecordingGame& g = Open({.unit = 1, .stage = c.stage, .type = 1});
    // Written straight into the game, as normal scoring might end it before it got past the goal.
    // The three extra points must be gone after the end.
    GameStateProbe::Score(g) = g.CurrentGoal() + 3;
    g.OnTimerUp();
    EXPECT_EQ(g.CurrentScore(), g.CurrentGoal()) << c.stage;
    EXPECT_FALSE(g.IsRunning());
    EXPECT_TRUE(g.disablerOverlay->ActiveSelf());
    // Input moves from the game to the popup: both flags matter, since a popup left without input
    // would leave the player stuck behind the overlay.
    EXPECT_TRUE(Windows().gamePopupInteractionEnabled);
    EXPECT_FALSE(Windows().gameInteractionEnabled);
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(endPopup->Owner().ActiveSelf(), !c.clear) << c.stage;
    EXPECT_EQ(clearPopup->Owner().ActiveSelf(), c.clear) << c.stage;
    // The goal stands on both sides of the slash because the score has already been cut to it when
    // the line is logged.
    const std::string line = std::string("End popup ") + c.popup + ": " +
                             std::to_string(g.CurrentGoal()) + "/" +
                             std::to_string(g.CurrentGoal());
    EXPECT_TRUE(game.LogContains(line)) << line;
    // Stage 1 looks at no achievements.
    if (c.stage == 1) {
      EXPECT_TRUE(g.RuntimeAchievements().empty());
    }
  }
}

// Everything earned at once, in the order the popup shows them: 0, 2, 1, 3, 9, 10.
TEST_F(ProgressionTest, AchievementsComeInTheirOrderAndAreSaved) {
  std::fill(Record()->achievements->begin(), Record()->achievements->end(), 0);
  *Record()->completedUnits = {0, 1, 1, 1, 0, 0};  // with unit 1: four done
  // Four units will be done, which is at least 3 and also more than 3, so achievements 9 and 10
  // are both due.
  Manager().achievements[9].complete = 3;
  Manager().achievements[10].complete = 3;
  Record()->currentBonus = 3;
  RecordingGame& g = Open({.unit = 1, .stage = 3, .type = 1});
  g.OnTimerUp();
  EXPECT_EQ(g.RuntimeAchievements(), Pictures({0, 2, 1, 3, 9, 10}));
  // Read back from disk, so this fails if the award stays in memory alone.
  const UserData saved = Saved();
  // The save marks achievements by index and keeps no order; the order 0, 2, 1 exists just in the
  // list for the popup.
  std::vector<std::int32_t> earned(11, 0);
  for (int i : {0, 1, 2, 3, 9, 10}) earned[static_cast<std::size_t>(i)] = 1;
  EXPECT_EQ(*saved.achievements, earned);
  EXPECT_EQ(*saved.completedUnits, std::vector<std::int32_t>({1, 1, 1, 1, 0, 0}));
}

struct CountCase {
  int done;  // completed units with this one
  bool nine, ten;
};

TEST_F(ProgressionTest, TheCompletedUnitAchievementsCountAtLeastAndStrictlyMore) {
  // Both limits are 2. One unit done earns neither, two earn the ninth since 2 is at least 2 but
  // not more, and three earn both.
  for (const CountCase& c :
       {CountCase{1, false, false}, CountCase{2, true, false}, CountCase{3, true, true}}) {
    std::fill(Record()->achievements->begin(), Record()->achievements->end(), 0);
    std::vector<std::int32_t>& done = *Record()->completedUnits;
    std::fill(done.begin(), done.end(), 0);
    // Starts at unit 2, as unit 1 is marked by the game that ends below and must already be in the
    // count. For one unit done the loop marks nothing.
    for (int u = 2; u <= c.done; ++u) done[static_cast<std::size_t>(u - 1)] = 1;
    Manager().achievements[9].complete = 2;
    Manager().achievements[10].complete = 2;
    RecordingGame& g = Open({.unit = 1, .stage = 3, .type = 1});
    g.OnTimerUp();
    EXPECT_EQ((*Record()->achievements)[9], c.nine ? 1 : 0) << c.done;
    EXPECT_EQ((*Record()->achievements)[10], c.ten ? 1 : 0) << c.done;
    EXPECT_EQ((*Saved().achievements)[10], c.ten ? 1 : 0) << c.done;
  }
}

TEST_F(ProgressionTest, ALostStageThreeStillCompletesTheUnitAndMayEarn) {
  std::fill(Record()->achievements->begin(), Record()->achievements->end(), 0);
  // With no bonus left over from before, achievement 3 has no reason to appear in the list below.
  Record()->currentBonus = 0;
  RecordingGame& g = Open({.unit = 2, .stage = 3, .type = 2});
  GameStateProbe::Score(g) = 4;
  // The loss comes from time passing, not from a direct call to the end, so the timer's own path
  // is covered here.
  game.Seconds(46);  // the bar runs dry
  ASSERT_TRUE(g.HasEnded());
  EXPECT_FALSE(g.GameWon());
  // Achievement 0 is missing since the game was lost, but the other two do not ask for a win.
  EXPECT_EQ(g.RuntimeAchievements(), Pictures({2, 1}));  // no bonus used, no mistake
  // The mark is on disk before any button is pressed, so closing the game at the popup does not
  // lose it.
  EXPECT_EQ(*Saved().completedUnits, Completed({2}));
  Post("OnBackToMap", "loose");
  EXPECT_EQ(g.scenes, std::vector<std::string>{"LevelSelection"});
  EXPECT_EQ(*Saved().completedUnits, Completed({2}));
  // Unit 2 was played while the player's place was unit 1, and leaving after a loss does not move
  // it.
  EXPECT_EQ(Saved().currentUnit, 1);
}

// The end check keeps the unit's mark even when it awards nothing, so a
// replay (which saves nothing itself) after the win loses nothing.
TEST_F(ProgressionTest, TheEndOfStageThreeIsSavedEvenWithNothingNewAndReplayKeepsIt) {
  AllAchievementsEarned();
  RecordingGame& g = Open({.unit = 1, .stage = 3, .type = 1});
  // Goes through the meter, unlike the tests that set the score directly.
  scoreMeter->UpdateScore(25);
  g.OnTimerUp();
  EXPECT_TRUE(g.RuntimeAchievements().empty());
  EXPECT_EQ(*Saved().completedUnits, Completed({1}));
  Post("OnReplayGame");
  // A replay opens the same kind of scene again, and the reload flag tells it apart from a visit
  // to the map.
  EXPECT_EQ(g.scenes, std::vector<std::string>{"SingleTapGame"});
  EXPECT_TRUE(Manager().isReloading);
  EXPECT_EQ(*Saved().completedUnits, Completed({1}));
}

TEST_F(ProgressionTest, BadAchievementIndicesAreLoggedNeverRead) {
  // The three lists are cut to different lengths so that each lookup fails by itself: the record
  // knows 0 and 1, the definitions stop at 4, and there is a picture for 0 alone.
  Record()->achievements->resize(2, 0);
  std::fill(Record()->achievements->begin(), Record()->achievements->end(), 0);
  Manager().achievements.resize(5);
  achievementSprites.resize(1);
  Record()->currentBonus = 3;
  RecordingGame& g = Open({.unit = 1, .stage = 3, .type = 1});
  g.OnTimerUp();
  EXPECT_TRUE(game.LogContains("Achievement 2 is not in the player's record"));
  EXPECT_TRUE(game.LogContains("Achievement 3 is not in the player's record"));
  EXPECT_TRUE(game.LogContains("No picture for achievement 1"));
  EXPECT_TRUE(game.LogContains("Achievement 9 is not defined"));
  EXPECT_TRUE(game.LogContains("Achievement 10 is not defined"));
  // Achievement 1 is recorded although it has no picture, while the popup's list leaves it out. A
  // missing picture costs the player nothing in the save.
  EXPECT_EQ(*Record()->achievements, std::vector<std::int32_t>({1, 1}));
  EXPECT_EQ(g.RuntimeAchievements(), Pictures({0}));
  // The bad entries do not cut the end short: the popup still opens and the unit is still saved.
  EXPECT_TRUE(clearPopup->Owner().ActiveSelf());
  EXPECT_EQ(*Saved().completedUnits, Completed({1}));
}

// ---------------------------------------------------------------- next

struct NextCase {
  const char* name;
  // What is being played, as unit, stage and type; the next two numbers are how far the player has
  // come, which may be further on.
  Selection from;
  int placeUnit, placeStage;
  // Afterwards: the selection, the player's place, the completed units, the scene.
  int unit, stage, type;
  int toUnit, toStage;
  std::vector<int> completed;
  const char* scene;
};

// Covers a next stage, a next unit, a review with its single stage, and the end of the course.
TEST_F(ProgressionTest, NextMovesThroughTheCourse) {
  // The place moves only when the furthest stage is played. In the fifth case unit 2 is finished
  // while the player stands at 3,2: the selection goes to 3,1, but the place stays. After the last
  // line it becomes 7,1, one past the course, with type -1 and the map as the scene.
  const std::vector<NextCase> cases = {
      {"stage 1 of the furthest unit", {1, 1, 1}, 1, 1, 1, 2, 1, 1, 2, {}, "SingleTapGame"},
      {"stage 2 of the furthest unit", {1, 2, 1}, 1, 2, 1, 3, 1, 1, 3, {}, "SingleTapGame"},
      {"stage 3 of the furthest unit", {1, 3, 1}, 1, 3, 2, 1, 2, 2, 1, {1}, "DragAndDropGame"},
      {"stage 1 of an earlier unit", {1, 1, 1}, 3, 2, 1, 2, 1, 3, 2, {}, "SingleTapGame"},
      {"stage 3 of an earlier unit", {2, 3, 2}, 3, 2, 3, 1, 3, 3, 2, {2}, "DoubleTapGame"},
      {"stage 3 before a review", {3, 3, 3}, 3, 3, 4, 1, 4, 4, 1, {3}, "ReviewGame"},
      {"a review", {4, 1, 4}, 4, 1, 5, 1, 1, 5, 1, {4}, "SingleTapGame"},
      {"the last line", {6, 1, 4}, 6, 1, 7, 1, -1, 7, 1, {6}, "LevelSelection"},
  };
  for (const NextCase& c : cases) {
    // The record lives on through all the cases, so marks from the turn before have to be cleared.
    std::fill(Record()->completedUnits->begin(), Record()->completedUnits->end(), 0);
    Place(c.placeUnit, c.placeStage);
    RecordingGame& g = Open(c.from);
    // The game is still running when the button is posted. The completed mark checked below
    // therefore comes from the button and not from the check at the game's end.
    ASSERT_TRUE(g.IsRunning()) << c.name;
    Post("OnNextGame");
    EXPECT_EQ(Manager().selectedUnit, c.unit) << c.name;
    EXPECT_EQ(Manager().selectedDifficulty, c.stage) << c.name;
    EXPECT_EQ(Manager().currentUnitType, c.type) << c.name;
    const UserData saved = Saved();
    EXPECT_EQ(saved.currentUnit, c.toUnit) << c.name;
    EXPECT_EQ(saved.currentStage, c.toStage) << c.name;
    std::vector<std::int32_t> completed(6, 0);
    for (int u : c.completed) completed[static_cast<std::size_t>(u - 1)] = 1;
    EXPECT_EQ(*saved.completedUnits, completed) << c.name;
    EXPECT_EQ(g.scenes, std::vector<std::string>{c.scene}) << c.name;
    // The map is the one scene that does not play the new selection at once, so the flag must be
    // off for it.
    EXPECT_EQ(Manager().isReloading, std::string(c.scene) != "LevelSelection") << c.name;
  }
}

// Two taps on the popup's buttons before the scene goes: the first one counts.
TEST_F(ProgressionTest, TheFirstButtonLeavesAndTheRestChangeNothing) {
  Place(1, 1);
  RecordingGame& g = Open({.unit = 1, .stage = 1, .type = 1});
  Post("OnNextGame");
  Post("OnNextGame");
  Post("OnBackToMap", "won");
  Post("OnReplayGame");
  EXPECT_EQ(g.scenes, std::vector<std::string>{"SingleTapGame"});
  // One step from stage 1 is 2; a second press that counted would have made it 3 and added another
  // scene.
  EXPECT_EQ(Manager().selectedDifficulty, 2);
  EXPECT_EQ(Saved().currentStage, 2);
}

// A level list whose next line names no game: the map, the selection kept.
TEST_F(ProgressionTest, NextBeforeALineOfNoGameGoesToTheMap) {
  // The list is copied, changed and set again. Index 2 is the line after unit 1, so index 0 is not
  // a unit's line, and the 9 is the type named in the log message below.
  std::vector<std::string> lines = Manager().LevelData();
  lines[2] = "1,Unit 2,2,9,3,red;blue;green;pink";
  Manager().SetLevelData(lines);
  Place(1, 3);
  RecordingGame& g = Open({.unit = 1, .stage = 3, .type = 1});
  Post("OnNextGame");
  EXPECT_EQ(g.scenes, std::vector<std::string>{"LevelSelection"});
  // Neither the unit nor its type moves to the line that cannot be played, so the map opens with a
  // selection that still works.
  EXPECT_EQ(Manager().selectedUnit, 1);
  EXPECT_EQ(Manager().currentUnitType, 1);
  EXPECT_FALSE(Manager().isReloading);
  EXPECT_TRUE(game.LogContains("The unit after 1 has type 9, which no game plays"));
  // Unit 1 was finished all the same, and its mark is saved before the way on turns out to be
  // closed.
  EXPECT_EQ(*Saved().completedUnits, Completed({1}));
}

// ---------------------------------------------------------------- map

struct MapCase {
  const char* name;
  Selection from;
  // How the popup says the game went; the button's effect depends on it.
  const char* note;
  int placeUnit, placeStage;
  int toUnit, toStage;
  std::vector<int> completed;
  int unit, stage;  // the selection afterwards
};

TEST_F(ProgressionTest, TheMapButtonKeepsWhatWasWon) {
  // Winning stage 3 moves the place from 1,3 to 2,1 when the unit is the furthest. With the place
  // at 3,1, the same win just marks unit 1 and leaves the selection at 1,3. The lost case marks
  // nothing because no game has ended here; the mark for a lost stage 3 comes from the end check.
  const std::vector<MapCase> cases = {
      {"won stage 1", {1, 1, 1}, "won", 1, 1, 1, 1, {}, 1, 1},
      {"won stage 2", {1, 2, 1}, "won", 1, 2, 1, 2, {}, 1, 2},
      {"won stage 3 of the furthest unit", {1, 3, 1}, "won", 1, 3, 2, 1, {1}, 2, 1},
      {"won stage 3 of an earlier unit", {1, 3, 1}, "won", 3, 1, 3, 1, {1}, 1, 3},
      {"lost stage 3", {1, 3, 1}, "loose", 1, 3, 1, 3, {}, 1, 3},
      {"from the pause popup", {2, 2, 2}, "none", 2, 2, 2, 2, {}, 2, 2},
  };
  for (const MapCase& c : cases) {
    std::fill(Record()->completedUnits->begin(), Record()->completedUnits->end(), 0);
    Place(c.placeUnit, c.placeStage);
    RecordingGame& g = Open(c.from);
    // The log keeps growing over the cases, so the number is taken before and after the button and
    // the difference is compared.
    const auto told = [this] {
      const std::vector<std::string> lines = game.LogLines();
      return std::count(lines.begin(), lines.end(), "need to save level");
    };
    const auto toldBefore = told();
    Post("OnBackToMap", c.note);
    EXPECT_EQ(g.scenes, std::vector<std::string>{"LevelSelection"}) << c.name;
    const UserData saved = Saved();
    EXPECT_EQ(saved.currentUnit, c.toUnit) << c.name;
    EXPECT_EQ(saved.currentStage, c.toStage) << c.name;
    std::vector<std::int32_t> completed(6, 0);
    for (int u : c.completed) completed[static_cast<std::size_t>(u - 1)] = 1;
    EXPECT_EQ(*saved.completedUnits, completed) << c.name;
    EXPECT_EQ(Manager().selectedUnit, c.unit) << c.name;
    EXPECT_EQ(Manager().selectedDifficulty, c.stage) << c.name;
    // Exactly one line for a win and none otherwise, which also catches a level saved twice.
    EXPECT_EQ(told() - toldBefore, std::string(c.note) == "won" ? 1 : 0) << c.name;
  }
}

// The review's popup always says "loose"; a finished review still moves the player on.
TEST_F(ProgressionTest, TheMapAfterAFinishedReviewMovesThePlayerOn) {
  // The place must be the review itself for the button to move it.
  Place(4, 1);
  RecordingGame& g = Open({.unit = 4, .stage = 1, .type = 4});
  GameStateProbe::Score(g) = 12;
  g.OnTimerUp();
  EXPECT_TRUE(reviewPopup->Owner().ActiveSelf());
  EXPECT_TRUE(game.LogContains("Review end popup ReviewEndPopup: 12"));
  // Saved() gives the state at the time of the call, so it is read again after the button.
  UserData saved = Saved();
  EXPECT_EQ(*saved.completedUnits, Completed({4}));
  EXPECT_EQ((*saved.trophies)[0], 12);
  Post("OnBackToMap", "loose");
  saved = Saved();
  EXPECT_EQ(saved.currentUnit, 5);
  EXPECT_EQ(saved.currentStage, 1);
  // The selection follows the place here, unit and type together, so the map opens on unit 5 and
  // not on the finished review.
  EXPECT_EQ(Manager().selectedUnit, 5);
  EXPECT_EQ(Manager().currentUnitType, 1);
  EXPECT_EQ(g.scenes, std::vector<std::string>{"LevelSelection"});
}

// In the first case 12 must not replace 30, in the second 12 replaces 5. The final review writes
// to index 3, which shows that the slot follows the review's number and not its line in the
// course.
TEST_F(ProgressionTest, TheReviewTrophyKeepsTheBestScore) {
  struct TrophyCase {
    int unit;
    int before, score, after;
    std::size_t trophy;
  };
  for (const TrophyCase& c :
       {TrophyCase{4, 30, 12, 30, 0}, TrophyCase{4, 5, 12, 12, 0}, TrophyCase{6, 0, 40, 40, 3}}) {
    // Clears all four slots, so a trophy from the turn before cannot pass for this one's.
    std::fill(Record()->trophies->begin(), Record()->trophies->end(), 0);
    (*Record()->trophies)[c.trophy] = c.before;
    RecordingGame& g = Open({.unit = c.unit, .stage = 1, .type = 4});
    GameStateProbe::Score(g) = c.score;
    g.OnTimerUp();
    EXPECT_EQ((*Saved().trophies)[c.trophy], c.after) << c.unit << " " << c.before;
  }
  // The trophy's index is one less than this number: "Review 1" goes to 0 and the final review,
  // number 4, to 3. The word "final" is found in any case of letters, and a name with neither
  // gives 0.
  EXPECT_EQ(StandInGame::ReviewNumber("Review 2"), 2);
  EXPECT_EQ(StandInGame::ReviewNumber("FINAL review"), 4);
  EXPECT_EQ(StandInGame::ReviewNumber("Review"), 0);
}

// ---------------------------------------------------------------- played by taps

// Unit 1 through its three stages, then the review after unit 3, all by
// taps on the answer buttons; the end popups' buttons post as they will.
TEST_F(ProgressionTest, AUnitAndAReviewPlayedByTaps) {
  std::fill(Record()->achievements->begin(), Record()->achievements->end(), 0);
  Place(1, 1);
  // A pointer, because each stage is played in a newly built game and a reference could not be
  // moved on to it.
  RecordingGame* g = &Open({.unit = 1, .stage = 1, .type = 1});
  for (int stage = 1; stage <= 3; ++stage) {
    ASSERT_EQ(g->CurrentDifficulty(), stage);
    int taps = 0;
    // One wrong answer at the start of stage 2: no "no mistake" there.
    if (stage == 2) {
      ASSERT_TRUE(game.Tap(SlotPath(false)));
      // Time has to pass between taps for the game to take the next answer.
      game.Seconds(1.1);
    }
    // The limit of 40 taps ends the loop if the game never does; the check after it then reports
    // the stage.
    while (!g->HasEnded() && taps < 40) {
      ASSERT_TRUE(game.Tap(SlotPath(true))) << "stage " << stage;
      ++taps;
      game.Seconds(1.1);
    }
    ASSERT_TRUE(g->HasEnded()) << "stage " << stage;
    EXPECT_TRUE(g->GameWon());
    EXPECT_EQ(g->CurrentScore(), g->CurrentGoal());
    // Each card's first answer is worth two: four cards, then one each.
    EXPECT_EQ(taps, g->CurrentGoal() - 4) << "stage " << stage;
    EXPECT_EQ((stage == 3 ? clearPopup : endPopup)->Owner().ActiveSelf(), true);
    // Sixteen right answers at stage 2 fill the bonus slots: all three stored.
    if (stage == 2) {
      EXPECT_EQ(Record()->currentBonus, 3);
      // Achievement 1 is absent because of the wrong answer above. It comes alone at stage 3, as
      // the list holds what is newly earned and the other three are already in the record.
      EXPECT_EQ(g->RuntimeAchievements(), Pictures({0, 2, 3}));
    }
    if (stage == 3) {
      EXPECT_EQ(g->RuntimeAchievements(), Pictures({1}));
    }
    // Each button press sets up the next turn: it selects the following stage, which Build then
    // opens without being told which one.
    Post("OnNextGame");
    const UserData saved = Saved();
    if (stage < 3) {
      EXPECT_EQ(saved.currentUnit, 1);
      EXPECT_EQ(saved.currentStage, stage + 1);
      ASSERT_EQ(g->scenes, std::vector<std::string>{"SingleTapGame"});
    } else {
      EXPECT_EQ(saved.currentUnit, 2);
      EXPECT_EQ(saved.currentStage, 1);
      EXPECT_EQ(*saved.completedUnits, Completed({1}));
      ASSERT_EQ(g->scenes, std::vector<std::string>{"DragAndDropGame"});
    }
    // Nothing is built after stage 3, since the next scene is the drag game of unit 2.
    if (stage < 3) g = &Build();
  }

  // Units 2 and 3 done elsewhere; the review comes next.
  Manager().selectedUnit = 4;
  // The selection is set by hand to what the next button after unit 3 would have left, with the
  // reload flag on as for any scene that plays at once.
  Manager().selectedDifficulty = 1;
  Manager().currentUnitType = 4;
  Manager().isReloading = true;
  Place(4, 1);
  (*Record()->completedUnits)[1] = (*Record()->completedUnits)[2] = 1;
  g = &Build();
  ASSERT_TRUE(g->IsReview());
  int right = 0;
  // The second condition stops the loop should the review ask an eleventh question instead of
  // ending.
  while (!g->HasEnded() && g->questionsAsked <= 10) {
    // Every third question is left to run out; the others are answered at once.
    if (g->questionsAsked % 3 == 0) {
      // A little longer than the time allowed, so the question is certain to run out.
      game.Seconds(g->reviewQuestionTime + 0.1);
    } else {
      ASSERT_TRUE(game.Tap(SlotPath(true)));
      ++right;
    }
    game.Seconds(1.1);
  }
  ASSERT_TRUE(g->HasEnded());
  EXPECT_EQ(g->questionsAsked, 10);
  // Questions 3, 6 and 9 run out, which leaves seven of the ten answered.
  EXPECT_EQ(right, 7);
  // No wrong button was tapped in this review, so it is the questions left to run out that count
  // as mistakes.
  EXPECT_TRUE(g->MistakeIsMade());
  EXPECT_GT(g->CurrentScore(), 0);
  EXPECT_TRUE(reviewPopup->Owner().ActiveSelf());
  UserData saved = Saved();
  // Units 1 to 3 were marked before, and the review adds its own mark without touching them.
  EXPECT_EQ(*saved.completedUnits, Completed({1, 2, 3, 4}));
  EXPECT_EQ((*saved.trophies)[0], g->CurrentScore());
  // The review's last step: its mark and trophy are already saved, and the button now moves the
  // place to unit 5, stage 1.
  Post("OnNextGame");
  saved = Saved();
  EXPECT_EQ(saved.currentUnit, 5);
  EXPECT_EQ(saved.currentStage, 1);
  EXPECT_EQ(g->scenes, std::vector<std::string>{"SingleTapGame"});
}

}  // namespace
