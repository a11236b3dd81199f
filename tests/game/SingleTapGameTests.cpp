// The single-tap game on its shipped scene and the demo book: the girders'
// arrival, right and wrong taps, a pause at each step, a replay, the robots
// chosen from the templates that loaded, and stages 1 to 3 played through
// with the save file read back. Pictures of each stage when asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Transform.h"
#include "minigames/SingleTapGame.h"
#include "runtime/GameRuntime.h"
#include "tests/game/TapGameScene.h"

namespace {

using tapgame::Robot;
using tapgame::Scenes;

class SingleTapTest : public tapgame::TapGameTest<SingleTapGame> {
 protected:
  explicit SingleTapTest(bool screen = false, int width = 1920, int height = 1080)
      : TapGameTest(Scenes::game1, "SingleTapGame", 1, screen, width, height) {}

  // A right answer: tap, smile, replacement, the next word.
  void AnswerRight() {
    Robot* right = RightRobot();
    ASSERT_NE(right, nullptr);
    ASSERT_TRUE(TapRobot(right));
    ASSERT_TRUE(WaitForQuestion());
  }
  void AnswerWrong() {
    Robot* wrong = WrongRobot();
    ASSERT_NE(wrong, nullptr);
    ASSERT_TRUE(TapRobot(wrong));
    ASSERT_TRUE(WaitForQuestion());
  }
};

TEST_F(SingleTapTest, EachStageShowsItsNumberOfRobotsOnTheGirdersCardsUp) {
  for (const auto& [stage, robots] : std::vector<std::pair<int, int>>{{1, 3}, {2, 4}, {3, 5}}) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    ASSERT_TRUE(Open(stage));
    ASSERT_TRUE(WaitForQuestion());
    EXPECT_EQ(controller->DisplayNum(), robots);
    const std::vector<Robot*> shown = Robots();
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(robots));
    EXPECT_EQ(controller->CardsOnScreen().size(), static_cast<std::size_t>(robots));
    std::set<std::string> names;
    for (Robot* r : shown) {
      names.insert(r->Owner().Name());
      EXPECT_TRUE(r->Owner().ActiveInHierarchy());
      EXPECT_FALSE(r->picIsHidden);
    }
    EXPECT_EQ(names.size(), shown.size()) << "a template used twice";
    // Every card on screen is held by one robot of this game.
    std::set<const Robot*> holders;
    for (const auto& card : controller->CardsOnScreen())
      holders.insert(dynamic_cast<const Robot*>(card->characterHoldingThis.Get()));
    EXPECT_EQ(holders.size(), shown.size());
    EXPECT_EQ(holders.count(nullptr), 0u);
    game.Seconds(1);
    for (Robot* r : shown) {
      EXPECT_EQ(r->cardAnimator->CurrentStateName(), "up");
      EXPECT_NE(r->picObj->sprite, nullptr) << r->Owner().Name() << " shows no picture";
    }
  }
}

// On a small window, so a width in pixels would differ from the canvas's.
class SingleTapSmallWindow : public SingleTapTest {
 protected:
  SingleTapSmallWindow() : SingleTapTest(true, 1280, 720) {}
};

TEST_F(SingleTapSmallWindow, TheGirdersComeInFromOneCanvasWidthAwayAndLandBeforeTheFirstWord) {
  ASSERT_TRUE(Open(1));
  std::vector<float> destinations;
  for (const auto& g : controller->platforms)
    destinations.push_back(g->GetTransform().LocalPosition().x);
  ASSERT_EQ(destinations.size(), 5u);
  // The intro starts at once on a reloaded scene: girders 1 to 4 off to their sides.
  game.Frames(2);
  const std::vector<float> sides = {0, -1, 1, -1, 1};
  for (std::size_t i = 1; i < 5; ++i) {
    const float x = controller->platforms[i]->GetTransform().LocalPosition().x;
    if (i == 1) {
      EXPECT_LT(x, controller->GirderDestination(i)) << "girder 1 comes from the left";
      continue;
    }
    // The others wait for their delays one canvas width away.
    EXPECT_NEAR(x, controller->GirderDestination(i) + sides[i] * 1920, 1) << "girder " << i;
  }
  EXPECT_NEAR(controller->platforms[0]->GetTransform().LocalScale().x, 0, 0.05);
  EXPECT_EQ(Asks(), 0u);
  ASSERT_TRUE(WaitForQuestion());
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(controller->platforms[i]->GetTransform().LocalPosition().x,
                controller->GirderDestination(i), 0.5)
        << "girder " << i;
    EXPECT_NEAR(controller->platforms[i]->GetTransform().LocalScale().x, 1, 0.01);
  }
  EXPECT_FALSE(controller->levelAlertOverlay->Owner().ActiveSelf());
}

TEST_F(SingleTapTest, ARightTapSmilesScoresTwoThenOneAndAsksTheNextWord) {
  ASSERT_TRUE(Open(1));
  ASSERT_TRUE(WaitForQuestion());
  auto card = controller->CurrentCard();
  Robot* right = RightRobot();
  ASSERT_TRUE(TapRobot(right));
  EXPECT_FALSE(Windows().gameInteractionEnabled);
  ASSERT_TRUE(game.WaitUntil([&] { return right->charAnimator->CurrentStateName() == "smile"; },
                             "the smile"));
  EXPECT_EQ(controller->CurrentScore(), 2);
  EXPECT_EQ(card->correctTimes, 1);
  ASSERT_TRUE(WaitForQuestion());
  EXPECT_EQ(reports, std::vector<std::string>{"correct"});
  EXPECT_FALSE(right->picIsHidden) << "the replaced card stays face up";
  EXPECT_EQ(controller->ConsecutiveHit(), 1);
  // The same card answered again in this game is worth 1.
  for (int i = 0; i < 30 && controller->CurrentCard() != card; ++i) AnswerRight();
  ASSERT_EQ(controller->CurrentCard(), card);
  const int before = controller->CurrentScore();
  AnswerRight();
  EXPECT_EQ(controller->CurrentScore(), before + 1);
}

TEST_F(SingleTapTest, AWrongTapGrimacesThenTheRightRobotWhistlesAndItsCardIsReplaced) {
  ASSERT_TRUE(Open(1));
  ASSERT_TRUE(WaitForQuestion());
  std::vector<AnsweredWord> answers;
  GameRuntime::Answered().Listen([&](const AnsweredWord& a) { answers.push_back(a); });
  auto card = controller->CurrentCard();
  Robot* right = RightRobot();
  Robot* wrong = WrongRobot();
  game.Seconds(3);
  ASSERT_TRUE(TapRobot(wrong));
  ASSERT_TRUE(game.WaitUntil([&] { return wrong->charAnimator->CurrentStateName() == "grimace"; },
                             "the grimace"));
  // A second tap while the first is answered is not taken.
  ASSERT_TRUE(TapRobot(right));
  ASSERT_TRUE(game.WaitUntil([&] { return right->charAnimator->CurrentStateName() == "whistle"; },
                             "the whistle"));
  EXPECT_EQ(wrong->charAnimator->CurrentStateName(), "idle");
  ASSERT_TRUE(WaitForQuestion());
  EXPECT_EQ(reports, (std::vector<std::string>{"wrong", "whistle"}));
  EXPECT_EQ(controller->CurrentScore(), 0);
  EXPECT_TRUE(controller->MistakeIsMade());
  EXPECT_EQ(controller->ConsecutiveHit(), 0);
  EXPECT_EQ(card->correctTimes, 0);
  EXPECT_EQ(card->characterHoldingThis.Get(), nullptr) << "the asked card went back to the deck";
  // The whistling robot holds the deck's next card; the asked one is back on the deck.
  EXPECT_EQ(controller->CardsOnScreen().size(), 3u);
  EXPECT_EQ(std::count_if(controller->CardsOnScreen().begin(), controller->CardsOnScreen().end(),
                          [&](const auto& c) { return c->characterHoldingThis.Get() == right; }),
            1);
  EXPECT_EQ(
      std::count(controller->CardsOnDeck().begin(), controller->CardsOnDeck().end(), card) +
          std::count(controller->CardsOnScreen().begin(), controller->CardsOnScreen().end(), card),
      1);
  // One answer told, with the asked word and the time the child took; the
  // second tap while it was answered is not an answer.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].right);
  EXPECT_EQ(answers[0].wordKey, card->key);
  EXPECT_EQ(answers[0].book, "kx1");
  EXPECT_EQ(answers[0].unit, 1);
  EXPECT_EQ(answers[0].unitType, 1);
  EXPECT_EQ(answers[0].stage, 1);
  EXPECT_NEAR(answers[0].seconds, 3.0, 0.2);
}

TEST_F(SingleTapTest, APauseAtEachStepHoldsItBackAndTheGameGoesOnAfterTheResume) {
  ASSERT_TRUE(Open(2));
  ASSERT_TRUE(WaitForQuestion());
  // During the smile: the replacement waits for the resume.
  ASSERT_TRUE(TapRobot(RightRobot()));
  game.Frames(3);
  ASSERT_TRUE(Pause());
  std::size_t asked = Asks();
  game.Seconds(3);
  EXPECT_EQ(reports, std::vector<std::string>{"correct"});
  EXPECT_EQ(Asks(), asked) << "a word was asked while paused";
  ASSERT_TRUE(Resume());
  ASSERT_TRUE(WaitForQuestionAfter(asked));

  // During the grimace: the whistle waits, then the replacement and the word follow.
  reports.clear();
  Robot* right = RightRobot();
  ASSERT_TRUE(TapRobot(WrongRobot()));
  game.Frames(3);
  ASSERT_TRUE(Pause());
  asked = Asks();
  game.Seconds(3);
  EXPECT_EQ(reports, std::vector<std::string>{"wrong"});
  EXPECT_EQ(right->charAnimator->CurrentStateName(), "idle");
  ASSERT_TRUE(Resume());
  ASSERT_TRUE(game.WaitUntil([&] { return right->charAnimator->CurrentStateName() == "whistle"; },
                             "the whistle"));
  ASSERT_TRUE(WaitForQuestion());

  // During the whistle.
  reports.clear();
  right = RightRobot();
  ASSERT_TRUE(TapRobot(WrongRobot()));
  ASSERT_TRUE(game.WaitUntil([&] { return right->charAnimator->CurrentStateName() == "whistle"; },
                             "the whistle"));
  ASSERT_TRUE(Pause());
  asked = Asks();
  game.Seconds(3);
  EXPECT_EQ(Asks(), asked) << "a word was asked while paused";
  ASSERT_TRUE(Resume());
  ASSERT_TRUE(WaitForQuestionAfter(asked));
  EXPECT_EQ(reports, (std::vector<std::string>{"wrong", "whistle"}));

  // While a word waits for its tap: the tap is not taken while paused.
  ASSERT_TRUE(Pause());
  const int score = controller->CurrentScore();
  ASSERT_TRUE(TapRobot(RightRobot()));
  game.Seconds(2);
  EXPECT_EQ(controller->CurrentScore(), score);
  ASSERT_TRUE(Resume());
  AnswerRight();
  EXPECT_GT(controller->CurrentScore(), score);
}

TEST_F(SingleTapTest, ReplayOpensTheGameAgainStraightIn) {
  ASSERT_TRUE(Open(1));
  ASSERT_TRUE(WaitForQuestion());
  ASSERT_TRUE(Pause());
  game.Seconds(1);
  const std::size_t opened = Opened();
  ASSERT_TRUE(game.Tap("PauseCanvas/PausePopup/ReplayButton"));
  ASSERT_TRUE(game.WaitForLog("Change scene to "));
  ASSERT_TRUE(Attach(opened));
  EXPECT_FALSE(GameManager::Instance()->isReloading) << "taken by the new game";
  EXPECT_EQ(controller->CurrentScore(), 0);
  ASSERT_TRUE(WaitForQuestion());
  EXPECT_EQ(Robots().size(), 3u);
}

TEST_F(SingleTapTest, AMissingTemplateIsLeftOutAndTooFewDealFewer) {
  // Two of the five did not load: stage 3 wants five robots, three come.
  auto kept = Manager().AllCharacters;
  Manager().AllCharacters[1] = nullptr;
  Manager().AllCharacters[3] = nullptr;
  ASSERT_TRUE(Open(3));
  ASSERT_TRUE(WaitForQuestion());
  EXPECT_EQ(controller->DisplayNum(), 3);
  EXPECT_EQ(Robots().size(), 3u);
  EXPECT_EQ(controller->CardsOnScreen().size(), 3u);
  EXPECT_TRUE(game.LogContains("Only 3 robot templates loaded"));
  AnswerRight();
  // None at all: no robot and no word; the grown-up is told and the map
  // opens, with no retry going round for ever.
  Manager().AllCharacters = {};
  const std::size_t asked = Asks();
  ASSERT_TRUE(Open(1));
  EXPECT_EQ(Robots().size(), 0u);
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
  EXPECT_EQ(Asks(), asked);
  EXPECT_TRUE(
      game.LogContains("This game cannot be played: no robot could be made to hold the cards"));
  const auto lines = game.LogLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("No card on screen to ask about")),
            0);
  Manager().AllCharacters = kept;
}

TEST_F(SingleTapTest, ACardDealtBeforeItsPictureCameGetsItWhenItComes) {
  ASSERT_TRUE(Open(1));
  ASSERT_TRUE(WaitForQuestion());
  // Every card of the deck loads its picture again, as a slow first load
  // would leave them: the next card is handed over without one.
  Robot* holder = RightRobot();
  for (const auto& card : controller->CardsOnDeck()) {
    card->cardSprite = nullptr;
    card->InitCard(*controller, card->key, {});
  }
  controller->ReplaceAndAsk();
  auto next = *std::find_if(controller->CardsOnScreen().begin(), controller->CardsOnScreen().end(),
                            [&](const auto& c) { return c->characterHoldingThis.Get() == holder; });
  ASSERT_EQ(next->cardSprite, nullptr) << "the picture came at once";
  EXPECT_EQ(holder->picObj->sprite, nullptr);
  ASSERT_TRUE(game.WaitUntil([&] { return holder->picObj->sprite != nullptr; }, "the picture"));
  EXPECT_EQ(holder->picObj->sprite->Name(), next->key) << "loaded by the card's key";
}

TEST_F(SingleTapTest, ACardDealtWithoutItsPictureIsLoadedByItsKeyNotItsSound) {
  ASSERT_TRUE(Open(1));
  // Before the deal: no picture yet, and a sound name that names no picture
  // (as a special word's does, "grey" said as "gray").
  ASSERT_TRUE(game.WaitUntil(
      [&] {
        return controller->OverallCards().size() == 7 &&
               std::all_of(controller->OverallCards().begin(), controller->OverallCards().end(),
                           [](const auto& c) { return c->cardSprite != nullptr; });
      },
      "the deck's own loads"));
  ASSERT_EQ(Asks(), 0u) << "dealt already";
  for (const auto& card : controller->OverallCards()) {
    card->cardSprite = nullptr;
    card->keySoundName = card->key + "_sound";
  }
  ASSERT_TRUE(WaitForQuestion());
  for (Robot* r : Robots()) {
    SCOPED_TRACE(r->Owner().Name());
    ASSERT_TRUE(game.WaitUntil([&] { return r->picObj->sprite != nullptr; }, "its picture"));
    const auto held =
        *std::find_if(controller->CardsOnScreen().begin(), controller->CardsOnScreen().end(),
                      [&](const auto& c) { return c->characterHoldingThis.Get() == r; });
    EXPECT_EQ(r->picObj->sprite->Name(), held->key);
  }
}

TEST_F(SingleTapTest, StagesOneToThreeArePlayedThroughWithTheSaveFileReadBack) {
  for (int stage = 1; stage <= 3; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    ASSERT_TRUE(Open(stage));
    ASSERT_TRUE(WaitForQuestion());
    AnswerWrong();
    for (int i = 0; i < 40 && !controller->HasEnded(); ++i) {
      Robot* right = RightRobot();
      ASSERT_NE(right, nullptr);
      ASSERT_TRUE(TapRobot(right));
      ASSERT_TRUE(
          game.WaitUntil([&] { return controller->HasEnded() || Windows().gameInteractionEnabled; },
                         "the next word or the end", 10));
    }
    ASSERT_TRUE(controller->HasEnded());
    EXPECT_EQ(controller->CurrentScore(), controller->CurrentGoal());
    const char* popup = stage == 3 ? "StageClearPopup/Popup" : "GameEndPopup/Popup";
    ASSERT_TRUE(game.WaitUntil([&] { return game.Find(popup)->ActiveInHierarchy(); }, popup));
    // On to the next stage, as the popup's next button does.
    controller->OnNextGame();
    game.Frames(2);
    const UserData saved = Saved();
    if (stage < 3) {
      EXPECT_EQ(saved.currentStage, stage + 1);
      EXPECT_EQ(saved.currentUnit, 1);
    } else {
      EXPECT_EQ((*saved.completedUnits)[0], 1);
      EXPECT_EQ(saved.currentUnit, 2);
    }
    EXPECT_EQ((*saved.achievements)[1], 0) << "a mistake was made";
  }
}

// ---------------------------------------------------------------- the look

class SingleTapLook : public SingleTapTest {
 protected:
  SingleTapLook() : SingleTapTest(true) {}
};

TEST_F(SingleTapLook, ShotsOfEachStage) {
  const char* folder = std::getenv("WW_TAP_SHOTS");
  if (!folder || !*folder) GTEST_SKIP() << "set WW_TAP_SHOTS to a folder for the pictures";
  const std::filesystem::path root(folder);
  std::filesystem::create_directories(root);
  for (int stage = 1; stage <= 3; ++stage) {
    ASSERT_TRUE(Open(stage));
    game.Seconds(0.8);
    ASSERT_TRUE(
        game.Screenshot((root / ("single_stage" + std::to_string(stage) + "_intro.png")).string()));
    ASSERT_TRUE(WaitForQuestion());
    game.Seconds(1);
    ASSERT_TRUE(
        game.Screenshot((root / ("single_stage" + std::to_string(stage) + ".png")).string()));
    ASSERT_TRUE(TapRobot(RightRobot()));
    game.Seconds(0.25);
    ASSERT_TRUE(game.Screenshot(
        (root / ("single_stage" + std::to_string(stage) + "_correct.png")).string()));
    ASSERT_TRUE(WaitForQuestion());
    Robot* right = RightRobot();
    ASSERT_TRUE(TapRobot(WrongRobot()));
    ASSERT_TRUE(game.WaitUntil([&] { return right->charAnimator->CurrentStateName() == "whistle"; },
                               "the whistle"));
    game.Seconds(0.4);
    ASSERT_TRUE(game.Screenshot(
        (root / ("single_stage" + std::to_string(stage) + "_whistle.png")).string()));
  }
}

}  // namespace
