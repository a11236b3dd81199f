// The double-tap game on its shipped scene and the demo book: cards dealt
// face down, the first tap turning a card up, the second choosing it, a tap
// on another robot swapping the card shown, right and wrong choices, a pause
// at each step that loses neither the card's turn nor the next word, and
// stages 1 to 3 played through with the save file read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "minigames/DoubleTapGame.h"
#include "tests/game/TapGameScene.h"

namespace {

using tapgame::Robot;
using tapgame::Scenes;

// Drives the double-tap game through its scene with simulated taps and checks the controller, the
// robots' animators and the reports after each step. A test opens a stage and waits for the
// question before it touches a robot, because taps count only while gameInteractionEnabled is set.
// The first tap on a robot turns its card up and switches taps off until the turn ends; a second
// tap on the same robot is the answer. The answer then runs through smile or grimace and whistle
// to the next question, so tests wait on those states rather than on fixed times where they can.
class DoubleTapTest : public tapgame::TapGameTest<DoubleTapGame> {
 protected:
  // `screen` stays off for the rule tests; DoubleTapLook turns it on because it takes screenshots.
  explicit DoubleTapTest(bool screen = false)
      : TapGameTest(Scenes::game3, "DoubleTapGame", 3, screen) {}

  static bool Up(const Robot* r) { return r->cardAnimator->CurrentStateName() == "up"; }
  static bool Down(const Robot* r) { return r->cardAnimator->CurrentStateName() == "back"; }
  // Both signs are needed: picIsHidden is the game's own flag and can change before the animator
  // reaches "back", so a card still turning does not pass.
  bool AllDown() const {
    for (const Robot* r : Robots())
      if (!Down(r) || !r->picIsHidden) return false;
    return true;
  }
  // A first tap: the card turns up and taps are taken again.
  ::testing::AssertionResult Look(const Robot* r) {
    if (auto t = TapRobot(r); !t) return t;
    // Waiting for the card alone is not enough, since a second tap made before taps are back on
    // would be lost.
    return game.WaitUntil([&] { return Up(r) && Windows().gameInteractionEnabled; },
                          "the card turned up", 3);
  }
  // Looks at the card, chooses it and waits for the next word.
  void Choose(const Robot* r) {
    // A failed ASSERT ends only this helper, not the test that called it.
    ASSERT_TRUE(Look(r));
    ASSERT_TRUE(TapRobot(r));
    ASSERT_TRUE(WaitForQuestion());
  }
};

TEST_F(DoubleTapTest, CardsAreDealtFaceDownAndTheFirstWordIsAskedWithoutATurn) {
  ASSERT_TRUE(Open(3));
  ASSERT_TRUE(WaitForQuestion());
  ASSERT_EQ(Robots().size(), 5u);
  EXPECT_EQ(controller->CardsOnScreen().size(), 5u);
  // A second is left for any card that might turn up by itself to do so before the check.
  game.Seconds(1);
  EXPECT_TRUE(AllDown());
  // The pictures are already set behind the face-down cards.
  for (const Robot* r : Robots()) EXPECT_NE(r->picObj->sprite, nullptr) << r->Owner().Name();
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(controller->TappedChar().Get(), nullptr);
}

TEST_F(DoubleTapTest, AFirstTapTurnsTheCardUpAndTapsWaitForTheTurn) {
  ASSERT_TRUE(Open(1));
  ASSERT_TRUE(WaitForQuestion());
  Robot* a = Robots()[0];
  Robot* b = Robots()[1];
  ASSERT_TRUE(TapRobot(a));
  // This is checked right after the tap, with no wait between, to catch the time while the card is
  // still turning.
  EXPECT_FALSE(Windows().gameInteractionEnabled) << "taps are off while the card turns";
  EXPECT_FALSE(a->picIsHidden);
  // The assert says only that the tap was delivered; that the game ignored it shows below, where b
  // is still down after a's turn.
  ASSERT_TRUE(TapRobot(b));  // lost, not queued
  ASSERT_TRUE(game.WaitUntil([&] { return Windows().gameInteractionEnabled; }, "the turn's end"));
  EXPECT_TRUE(Up(a));
  EXPECT_TRUE(Down(b));
  EXPECT_EQ(controller->TappedChar().Get(), a);
  EXPECT_EQ(controller->CurrentScore(), 0);
}

TEST_F(DoubleTapTest, TappingABAShowsOneCardAtATimeAndAnswersNothing) {
  ASSERT_TRUE(Open(1));
  ASSERT_TRUE(WaitForQuestion());
  Robot* a = Robots()[0];
  Robot* b = Robots()[1];
  ASSERT_TRUE(Look(a));
  ASSERT_TRUE(Look(b));
  EXPECT_TRUE(Down(a));
  EXPECT_TRUE(a->picIsHidden);
  ASSERT_TRUE(Look(a));
  // Look waits only for the card that rises, so b gets half a second to finish going down.
  game.Seconds(0.5);
  EXPECT_TRUE(Down(b));
  EXPECT_TRUE(Up(a));
  EXPECT_EQ(controller->TappedChar().Get(), a);
  EXPECT_EQ(controller->CurrentScore(), 0);
  EXPECT_FALSE(controller->MistakeIsMade());
  EXPECT_TRUE(reports.empty());
}

TEST_F(DoubleTapTest, ASecondTapOnTheRightCardSmilesScoresAndTheCardGoesDownAndIsReplaced) {
  ASSERT_TRUE(Open(1));
  ASSERT_TRUE(WaitForQuestion());
  // The card and its robot are fetched before the taps, because the next question changes what
  // CurrentCard and RightRobot return.
  auto card = controller->CurrentCard();
  Robot* right = RightRobot();
  ASSERT_TRUE(Look(right));
  ASSERT_TRUE(TapRobot(right));
  ASSERT_TRUE(game.WaitUntil([&] { return right->charAnimator->CurrentStateName() == "smile"; },
                             "the smile"));
  EXPECT_EQ(controller->CurrentScore(), 2);
  EXPECT_EQ(card->correctTimes, 1);
  ASSERT_TRUE(game.WaitUntil([&] { return controller->ReplacementPending(); }, "the wait"));
  // A tap during the wait before the replacement is not taken.
  ASSERT_TRUE(TapRobot(right));
  ASSERT_TRUE(WaitForQuestion());
  // One report and an unchanged score of 2 prove that the tap during the wait was not counted as
  // another answer.
  EXPECT_EQ(reports, std::vector<std::string>{"correct"});
  EXPECT_EQ(controller->CurrentScore(), 2);
  // The answered card no longer belongs to a robot, as the robot has been given a replacement.
  EXPECT_EQ(card->characterHoldingThis.Get(), nullptr);
  EXPECT_TRUE(right->picIsHidden);
  game.Seconds(0.6);
  EXPECT_TRUE(AllDown());
}

TEST_F(DoubleTapTest, AWrongChoiceGrimacesThenTheRightCardIsShownWhileItsRobotWhistles) {
  ASSERT_TRUE(Open(1));
  ASSERT_TRUE(WaitForQuestion());
  // Both robots are picked while this question stands; `right` is needed later, when the game
  // shows the answer on it.
  Robot* right = RightRobot();
  Robot* wrong = WrongRobot();
  ASSERT_TRUE(Look(wrong));
  ASSERT_TRUE(TapRobot(wrong));
  ASSERT_TRUE(game.WaitUntil([&] { return wrong->charAnimator->CurrentStateName() == "grimace"; },
                             "the grimace"));
  EXPECT_TRUE(controller->MistakeIsMade());
  ASSERT_TRUE(game.WaitUntil([&] { return right->charAnimator->CurrentStateName() == "whistle"; },
                             "the whistle"));
  EXPECT_TRUE(wrong->picIsHidden) << "the wrong card goes down when its grimace ends";
  ASSERT_TRUE(game.WaitUntil([&] { return Up(right); }, "the right card up"));
  ASSERT_TRUE(WaitForQuestion());
  // The whistle is reported as a step of its own after the wrong answer, and the next question
  // follows it.
  EXPECT_EQ(reports, (std::vector<std::string>{"wrong", "whistle"}));
  EXPECT_EQ(controller->CurrentScore(), 0);
  game.Seconds(0.6);
  EXPECT_TRUE(AllDown());
}

TEST_F(DoubleTapTest, APauseAtEachStepLosesNeitherATurnNorTheNextWord) {
  ASSERT_TRUE(Open(2));
  ASSERT_TRUE(WaitForQuestion());
  // While the card turns up: the taps come back after the resume.
  Robot* right = RightRobot();
  ASSERT_TRUE(TapRobot(right));
  ASSERT_TRUE(Pause());
  // The pause is left to run for seconds so that a turn or timer still running under it would
  // show.
  game.Seconds(2);
  ASSERT_TRUE(Resume());
  ASSERT_TRUE(game.WaitUntil([&] { return Windows().gameInteractionEnabled && Up(right); },
                             "taps after the turn"));

  // During the smile, then during the wait before the replacement.
  std::size_t asked = Asks();
  ASSERT_TRUE(TapRobot(right));
  // A few frames let the answer begin, so the pause falls inside the smile and not before it.
  game.Frames(3);
  ASSERT_TRUE(Pause());
  game.Seconds(3);
  EXPECT_EQ(Asks(), asked);
  ASSERT_TRUE(Resume());
  ASSERT_TRUE(game.WaitUntil([&] { return controller->ReplacementPending(); }, "the wait"));
  ASSERT_TRUE(Pause());
  game.Seconds(3);
  EXPECT_EQ(Asks(), asked) << "a word was asked while paused";
  ASSERT_TRUE(Resume());
  ASSERT_TRUE(WaitForQuestionAfter(asked));
  game.Seconds(0.6);
  EXPECT_TRUE(AllDown());

  // During the grimace: the wrong card still goes down and the whistle follows.
  right = RightRobot();
  Robot* wrong = WrongRobot();
  ASSERT_TRUE(Look(wrong));
  asked = Asks();
  ASSERT_TRUE(TapRobot(wrong));
  game.Frames(3);
  ASSERT_TRUE(Pause());
  game.Seconds(3);
  ASSERT_TRUE(Resume());
  ASSERT_TRUE(game.WaitUntil([&] { return right->charAnimator->CurrentStateName() == "whistle"; },
                             "the whistle"));
  EXPECT_TRUE(wrong->picIsHidden);
  // During the whistle.
  ASSERT_TRUE(Pause());
  game.Seconds(3);
  EXPECT_EQ(Asks(), asked);
  ASSERT_TRUE(Resume());
  ASSERT_TRUE(WaitForQuestionAfter(asked));
  game.Seconds(0.6);
  EXPECT_TRUE(AllDown()) << "a card was left up for the next word";
  // Each answer is reported exactly once, so no pause dropped a step or made it run twice.
  EXPECT_EQ(reports, (std::vector<std::string>{"correct", "wrong", "whistle"}));
}

TEST_F(DoubleTapTest, AWrongCardLeftUpIsTurnedDownWhenTheNextWordIsAsked) {
  ASSERT_TRUE(Open(1));
  ASSERT_TRUE(WaitForQuestion());
  Robot* wrong = WrongRobot();
  ASSERT_TRUE(Look(wrong));
  // As a whistle reported before the grimace's card went down would leave it.
  controller->AskQuestion();
  EXPECT_TRUE(wrong->picIsHidden);
  EXPECT_EQ(controller->TappedChar().Get(), nullptr);
  game.Seconds(1);
  EXPECT_TRUE(AllDown());
}

TEST_F(DoubleTapTest, ReplayOpensTheGameAgain) {
  ASSERT_TRUE(Open(1));
  ASSERT_TRUE(WaitForQuestion());
  ASSERT_TRUE(Pause());
  game.Seconds(1);
  // Taken before the tap on replay, so that Attach can tell the new game from the one already
  // open.
  const std::size_t opened = Opened();
  ASSERT_TRUE(game.Tap("PauseCanvas/PausePopup/ReplayButton"));
  ASSERT_TRUE(Attach(opened));
  ASSERT_TRUE(WaitForQuestion());
  EXPECT_EQ(controller->CurrentScore(), 0);
  // Stage 1 deals three robots, against five at stage 3.
  EXPECT_EQ(Robots().size(), 3u);
}

TEST_F(DoubleTapTest, StagesOneToThreeArePlayedThroughWithTheSaveFileReadBack) {
  // The player has come as far as this unit on the map.
  Record().currentUnit = 3;
  Record().currentStage = 1;
  for (int stage = 1; stage <= 3; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    ASSERT_TRUE(Open(stage));
    ASSERT_TRUE(WaitForQuestion());
    // One wrong choice in each stage keeps the achievement checked at the end of the loop at 0.
    Choose(WrongRobot());
    // The limit of 40 rounds ends the loop if the goal is never reached, and the assert after it
    // then fails.
    for (int i = 0; i < 40 && !controller->HasEnded(); ++i) {
      Robot* right = RightRobot();
      ASSERT_NE(right, nullptr);
      ASSERT_TRUE(Look(right));
      ASSERT_TRUE(TapRobot(right));
      ASSERT_TRUE(
          game.WaitUntil([&] { return controller->HasEnded() || Windows().gameInteractionEnabled; },
                         "the next word or the end", 10));
    }
    ASSERT_TRUE(controller->HasEnded());
    EXPECT_EQ(controller->CurrentScore(), controller->CurrentGoal());
    controller->OnNextGame();
    game.Frames(2);
    const UserData saved = Saved();
    // Stages 1 and 2 only move the stage on, for example from 1 to 2 with the unit still 3. Stage
    // 3 completes the unit: entry 2 of the zero-based list stands for unit 3, and the player moves
    // on to unit 4.
    if (stage < 3) {
      EXPECT_EQ(saved.currentStage, stage + 1);
      EXPECT_EQ(saved.currentUnit, 3);
    } else {
      EXPECT_EQ((*saved.completedUnits)[2], 1);
      EXPECT_EQ(saved.currentUnit, 4);
    }
    EXPECT_EQ((*saved.achievements)[1], 0) << "a mistake was made";
  }
}

// ---------------------------------------------------------------- the look

class DoubleTapLook : public DoubleTapTest {
 protected:
  DoubleTapLook() : DoubleTapTest(true) {}
};

TEST_F(DoubleTapLook, ShotsOfEachStage) {
  const char* folder = std::getenv("WW_TAP_SHOTS");
  // An unset or empty variable skips the test, so ordinary runs write no pictures.
  if (!folder || !*folder) GTEST_SKIP() << "set WW_TAP_SHOTS to a folder for the pictures";
  const std::filesystem::path root(folder);
  std::filesystem::create_directories(root);
  for (int stage = 1; stage <= 3; ++stage) {
    const std::string name = "double_stage" + std::to_string(stage);
    ASSERT_TRUE(Open(stage));
    ASSERT_TRUE(WaitForQuestion());
    game.Seconds(1);
    ASSERT_TRUE(game.Screenshot((root / (name + ".png")).string()));
    ASSERT_TRUE(Look(WrongRobot()));
    ASSERT_TRUE(game.Screenshot((root / (name + "_look.png")).string()));
    Robot* right = RightRobot();
    // This counts as the choice only because it taps the robot already looked at above; another
    // robot would just swap the card shown.
    ASSERT_TRUE(TapRobot(WrongRobot()));
    ASSERT_TRUE(game.WaitUntil([&] { return right->charAnimator->CurrentStateName() == "whistle"; },
                               "the whistle"));
    game.Seconds(0.5);
    ASSERT_TRUE(game.Screenshot((root / (name + "_whistle.png")).string()));
  }
}

}  // namespace
