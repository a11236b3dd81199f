// The game controller on a stand-in game scene: the deck and its order, the
// stage read from the game state, the opening with and without the wipe-out,
// the tutorial choice, pause and resume with the held-back step, the bonus
// button, late pictures, small units and the back key.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/GrownUpGate.h"
#include "engine/app/Application.h"
#include "engine/events/NotificationCenter.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/CardHolder.h"
#include "game/ZB_Card.h"
#include "tests/game/GameStateProbe.h"
#include "tests/game/StandInScene.h"

namespace {

using standin::MakeSprite;
using standin::RecordingGame;
using standin::Selection;
using standin::SpritePtr;

// Keeps the picture last handed to it, so a test can ask whether a card passed its picture on to
// the holder it points at.
class Holder : public CardHolder {
  ENGINE_COMPONENT(Holder)

 public:
  void ShowCardPicture(const SpritePtr& picture) override { shown = picture; }
  SpritePtr shown;
};

class BaseGameTest : public standin::StandInTest {
 protected:
  // Copies the keys in list order, so comparing two results checks the order of the cards as well
  // as which cards are there. The pointers are followed unchecked, so the list must hold no null
  // card.
  std::vector<std::string> Keys(const std::vector<BaseGame::CardPtr>& cards) const {
    std::vector<std::string> keys;
    for (const auto& card : cards) keys.push_back(card->key);
    return keys;
  }
  // Counts matching lines, not matches: a line that holds the text twice adds one. The end-of-game
  // test uses it to tell "logged once" from "logged at all", which LogContains cannot do.
  int Count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : game.LogLines())
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }
  // Fires a notification by name without going through a button, so a test can reach a handler
  // even while the interaction flags would keep a tap from arriving.
  void Post(const std::string& name) { game.App().GetNotifications().Post(nullptr, name); }
};

TEST(BaseGameRegistry, TheStandInCarriesTheControllerFieldsFirstInOrder) {
  // The lambda runs on the spot, so the harness gets its finished options in the constructor and
  // can be built in one declaration.
  game::test::GameHarness game{[] {
    game::test::HarnessOptions o;
    o.screen = false;
    o.standInGame = true;
    return o;
  }()};
  const engine::ComponentType* type = game.App().GetComponents().Find("StandInGame");
  ASSERT_NE(type, nullptr);
  std::vector<std::string> names;
  for (const engine::FieldInfo& f : type->Fields()) names.push_back(f.name);
  // Whole lists are compared below, so a field added, dropped, renamed or moved fails the test,
  // and so does an extra field after the last one named here.
  const std::vector<std::string> expected = {
      "bonusScript",       "scoreScript",       "timerScript",
      "roundTimerScript",  "speakerScript",     "transitionIn",
      "levelAlertSprites", "levelAlertOverlay", "disablerOverlay",
      "tutorialRenderer",  "tutorialHand",      "tutorialLines",
      "mainMusic",         "aSource",           "pausePopup",
      "gameEndPopup",      "stageClearPopup",   "allAchievementSprites",
      "clickSnd",          "answerButtons",     "answerImages",
      "reviewEndPopup",    "questionPause",     "reviewQuestionCount",
      "reviewQuestionTime"};
  EXPECT_EQ(names, expected);
  // The derived type alone is registered; the controller's fields reach the registry through it,
  // not under a name of their own.
  EXPECT_EQ(game.App().GetComponents().Find("BaseGame"), nullptr);
}

// ---------------------------------------------------------------- the deck

TEST_F(BaseGameTest, TheDeckHoldsTheUnitsKeysInLevelListOrder) {
  // With reloading off the game waits for the wipe-out before its first question. No card has been
  // dealt when the lists are read, so the deck still equals the full list of four.
  RecordingGame& g = Open({.unit = 2, .stage = 1, .type = 1, .reloading = false});
  EXPECT_EQ(Keys(g.OverallCards()), (std::vector<std::string>{"red", "blue", "green", "pink"}));
  EXPECT_EQ(Keys(g.CardsOnDeck()), Keys(g.OverallCards()));
  EXPECT_TRUE(g.CardsOnScreen().empty());
  EXPECT_EQ(g.CardsToLoad(), 4);
  EXPECT_TRUE(game.LogContains("currentUnit 2"));
  EXPECT_TRUE(game.LogContains("c2l 4"));
  // The last key of a line is whole: the level list keeps no line end.
  EXPECT_EQ(g.OverallCards().back()->key, "pink");
  for (const auto& card : g.OverallCards()) {
    EXPECT_EQ(card->displayedTimes, 0);
    // An unanswered card is worth the first-answer points. The value drops after a right answer,
    // as the scoring test further down follows from 2 to 1.
    EXPECT_EQ(card->value(), ZB_Card::kFirstCorrectPts);
  }
}

// One row of the draw-order table. The state rows follow the unit's key order and are matched by
// index, so there must be four of them; the third number is read as a yes or no. The order lists
// the keys as they should be drawn.
struct DeckCase {
  const char* name;
  // Per card of unit 1 (cat, dog, sun, moon): shown, answered, high priority.
  std::vector<std::array<int, 3>> state;
  std::vector<std::string> order;
};

// The weight is the showings plus three for each right answer, and ties go to the card standing
// earlier. In the last case the weights are 3, 2, 1 and 3: sun comes first, then dog, then cat
// before moon, because one right answer weighs as much as cat's three showings. High priority goes
// before weight: moon is drawn first with 5 showings and 2 right answers, a weight of 11.
TEST_F(BaseGameTest, CardsComeLightestFirst) {
  const std::vector<DeckCase> cases = {
      {"equal weights keep their order",
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
       {"cat", "dog", "sun", "moon"}},
      // Answered once and shown once weighs 4; three shown once weigh 1.
      {"a right answer counts three showings",
       {{1, 1, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}},
       {"dog", "sun", "moon", "cat"}},
      {"high priority first",
       {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}, {5, 2, 1}},
       {"moon", "cat", "sun", "dog"}},
      {"fewest showings first",
       {{3, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {"sun", "dog", "cat", "moon"}},
  };
  for (const DeckCase& c : cases) {
    // The scene is opened anew for each case, because the draws empty the deck and raise the
    // counters of the cards.
    RecordingGame& g = Open({.unit = 1, .stage = 1, .type = 1, .reloading = false});
    ASSERT_EQ(g.CardsOnDeck().size(), 4u) << c.name;
    std::vector<int> shownBefore;
    for (std::size_t i = 0; i < 4; ++i) {
      // The counters must be set before the first draw: until then deck index i is still the
      // unit's card i, which is what the state rows rely on.
      g.CardsOnDeck()[i]->displayedTimes = c.state[i][0];
      g.CardsOnDeck()[i]->correctTimes = c.state[i][1];
      g.CardsOnDeck()[i]->isHighPriority = c.state[i][2] != 0;
    }
    std::vector<std::string> drawn;
    // A draw moves the card from the deck to the end of the on-screen list, so after each one the
    // last card on screen has to be the very object returned. Four draws leave the deck empty and
    // four cards on screen.
    for (int i = 0; i < 4; ++i) {
      BaseGame::CardPtr card = g.GetSortedCardByWeight();
      ASSERT_NE(card, nullptr) << c.name;
      drawn.push_back(card->key);
      EXPECT_EQ(g.CardsOnScreen().back(), card) << c.name;
    }
    EXPECT_EQ(drawn, c.order) << c.name;
    EXPECT_TRUE(g.CardsOnDeck().empty()) << c.name;
    EXPECT_EQ(g.CardsOnScreen().size(), 4u) << c.name;
    // Each draw counts a showing.
    EXPECT_EQ(g.OverallCards()[0]->displayedTimes, c.state[0][0] + 1) << c.name;
  }
}

TEST_F(BaseGameTest, AnEmptyDeckGivesNoCardAndSaysSo) {
  RecordingGame& g = Open({.unit = 1, .stage = 1, .type = 1, .reloading = false});
  // Unit 1 has four cards, so these draws use up the deck and the next call is the first to find
  // it empty.
  for (int i = 0; i < 4; ++i) ASSERT_NE(g.GetSortedCardByWeight(), nullptr);
  EXPECT_EQ(g.GetSortedCardByWeight(), nullptr);
  EXPECT_TRUE(game.LogContains("No card left on the deck of unit 1"));
  // The failed draw must add nothing to the screen list; a fifth entry here would be a null card.
  EXPECT_EQ(g.CardsOnScreen().size(), 4u);
}

TEST_F(BaseGameTest, ACardIsWorthTwoPointsFirstThenOne) {
  RecordingGame& g = Open({.unit = 1, .stage = 1, .type = 1});
  ASSERT_TRUE(g.IsRunning());
  BaseGame::CardPtr asked = g.CurrentCard();
  ASSERT_NE(asked, nullptr);
  ASSERT_TRUE(game.Tap(SlotPath(true)));
  // A first right answer pays 2 points and lowers the card's value to 1. The meter has to show the
  // same total as the game.
  EXPECT_EQ(g.CurrentScore(), 2);
  EXPECT_TRUE(asked->isAnswered);
  EXPECT_EQ(asked->correctTimes, 1);
  EXPECT_EQ(asked->value(), 1);
  EXPECT_EQ(scoreMeter->currentScore, 2);
  // The same card asked again earns one point: put it in as the next
  // question's card, on the button of a wrong one.
  game.Seconds(1.1);
  ASSERT_NE(g.CurrentCard(), asked);
  const int slot = Slot(false);
  // A negative slot means no wrong button was found. It must be ruled out here, since the cast to
  // an unsigned index below would turn it into a huge number.
  ASSERT_GE(slot, 0);
  // Both writes are needed: the button's card and the card being asked have to be the same object,
  // or the tap below would not count as right for the planted card. Its value is now 1, so the
  // score goes from 2 to 3.
  g.shownCards[static_cast<std::size_t>(slot)] = asked;
  GameStateProbe::CurrentCard(g) = asked;
  ASSERT_TRUE(game.Tap(SlotPath(true)));
  EXPECT_EQ(g.CurrentScore(), 3);
}

TEST_F(BaseGameTest, AnAnswerOfAnotherCardIsWrongAndCostsTheStreak) {
  RecordingGame& g = Open({.unit = 1, .stage = 2, .type = 1});
  // The meter starts at 40 so that its fall to 0 after the wrong answer can be seen; from an empty
  // meter the check would prove nothing.
  bonus->liquidLevel = 40;
  ASSERT_TRUE(game.Tap(SlotPath(false)));
  EXPECT_TRUE(g.MistakeIsMade());
  EXPECT_EQ(g.CurrentScore(), 0);
  EXPECT_EQ(bonus->liquidLevel, 0);
  // A second tap on the same question counts nothing.
  ASSERT_TRUE(game.Tap(SlotPath(true)));
  EXPECT_EQ(g.CurrentScore(), 0);
}

// A picture that arrives after the card was dealt is told and shown where the card is.
TEST_F(BaseGameTest, ALatePictureIsLoggedAndGoesToItsHolder) {
  RecordingGame& g = Open({.unit = 1, .stage = 1, .type = 1});
  Holder& holder = g.Owner().AddComponent<Holder>();
  const BaseGame::CardPtr card = g.CurrentCard();
  ASSERT_NE(card, nullptr);
  // This pointer is what makes the picture late: the card is already held by someone when it
  // arrives. The deck card further down has no holder, so the same call on it logs nothing.
  card->characterHoldingThis = &holder;
  const SpritePtr picture = MakeSprite("late");
  card->OnSpriteLoad(picture);
  EXPECT_EQ(card->cardSprite, picture);
  EXPECT_EQ(holder.shown, picture);
  EXPECT_TRUE(game.LogContains("Late load " + card->key));
  // The stand-in's own button shows it too.
  EXPECT_EQ(images[static_cast<std::size_t>(Slot(true))]->sprite, picture);
  // A card no holder shows is no late load.
  const BaseGame::CardPtr other = g.CardsOnDeck().front();
  other->OnSpriteLoad(MakeSprite("early"));
  EXPECT_FALSE(game.LogContains("Late load " + other->key));
}

TEST_F(BaseGameTest, ASpecialWordKeepsItsKeyAndCarriesItsSound) {
  // The entry must be in place before the scene opens, because the cards are built then. Sun is
  // the third key of unit 1, hence index 2 in the checks below.
  Manager().specialWords.push_back(
      {.key = "sun", .book = "fixture", .spell = "Sun", .sound = "sun_sound"});
  RecordingGame& g = Open({.unit = 1, .stage = 1, .type = 1, .reloading = false});
  EXPECT_EQ(g.OverallCards()[2]->key, "sun");
  EXPECT_EQ(g.OverallCards()[2]->keySoundName, "sun_sound");
  // A key without a special entry uses the key itself as its sound name.
  EXPECT_EQ(g.OverallCards()[1]->keySoundName, "dog");
}

// A level line as it stands in the list, and how many cards can be dealt from it. The keys come
// after the fifth comma, split by semicolons.
struct SmallUnitCase {
  const char* line;
  std::size_t shown;
};

// Fewer cards than the game shows: told at the start, and what there is is dealt.
TEST_F(BaseGameTest, AUnitWithTooFewCardsDealsWhatThereIs) {
  // The cases run from two keys to one, then to an empty key field, then to a line that ends
  // before the field. The empty field must give no card at all, not one card with an empty key.
  for (const SmallUnitCase& c :
       {SmallUnitCase{"0,Unit 1,1,1,2,cat;dog", 2}, SmallUnitCase{"0,Unit 1,1,1,2,cat", 1},
        SmallUnitCase{"0,Unit 1,1,1,2,", 0}, SmallUnitCase{"0,Unit 1", 0}}) {
    // The whole list is copied, the line of unit 1 replaced and the list put back before the scene
    // opens, since the deck is built from it. Other units keep their lines.
    std::vector<std::string> lines = Manager().LevelData();
    lines[1] = c.line;
    Manager().SetLevelData(lines);
    RecordingGame& g = Open({.unit = 1, .stage = 1, .type = 1});
    EXPECT_TRUE(
        game.LogContains("Unit 1 has " + std::to_string(c.shown) + " cards; this game shows 3"))
        << c.line;
    EXPECT_EQ(g.shownCards.size(), c.shown) << c.line;
    // Buttons past the last card are switched off. With one key, button 0 stays on and buttons 1
    // and 2 go dark.
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(buttons[i]->Owner().ActiveSelf(), i < c.shown) << c.line << " button " << i;
    // Even a unit of one card must reach its second question, so a short deck may not stop the
    // game after the first answer.
    if (c.shown > 0) {
      ASSERT_TRUE(game.Tap(SlotPath(true))) << c.line;
      EXPECT_EQ(g.CurrentScore(), 2) << c.line;
      game.Seconds(1.1);
      EXPECT_EQ(g.questionsAsked, 2) << c.line;
    } else {
      EXPECT_EQ(g.CurrentCard(), nullptr);
      EXPECT_TRUE(game.LogContains("No card left on the deck of unit 1"));
    }
  }
  // A line cut short names no keys at all, and says so.
  EXPECT_TRUE(game.LogContains("Unit 1 has no card keys in its line"));
}

// ---------------------------------------------------------------- the start

struct StageCase {
  // The stage chosen before the game opens. It can differ from the stage played: 4 is out of range
  // here and falls back to stage 1.
  int selected;
  int stage, goal;
  // Zero stands for no time limit, and goes with a hidden countdown bar.
  float limit;
};

TEST_F(BaseGameTest, TheStageComesFromTheGameState) {
  for (const StageCase& c : {StageCase{1, 1, 20, 0}, StageCase{2, 2, 20, 60},
                             StageCase{3, 3, 25, 45}, StageCase{4, 1, 20, 0}}) {
    RecordingGame& g = Open({.unit = 1, .stage = c.selected, .type = 1});
    EXPECT_EQ(g.CurrentDifficulty(), c.stage) << c.selected;
    // The stage in use is written back to the manager, so after the fallback the selection reads 1
    // and no longer 4.
    EXPECT_EQ(Manager().selectedDifficulty, c.stage) << c.selected;
    EXPECT_EQ(g.CurrentGoal(), c.goal) << c.selected;
    EXPECT_FLOAT_EQ(g.GameTimeLimit(), c.limit) << c.selected;
    // Stages count from 1 and the alert pictures from 0, so stage 3 shows the picture at index 2.
    EXPECT_EQ(alertImage->sprite, g.levelAlertSprites[static_cast<std::size_t>(c.stage - 1)]);
    // The countdown bar and the bonus meter belong to stages 2 and 3.
    const bool timed = c.stage >= 2;
    EXPECT_EQ(timer->Owner().ActiveSelf(), timed) << c.selected;
    EXPECT_EQ(bonus->Owner().ActiveSelf(), timed) << c.selected;
    EXPECT_EQ(timer->timerStarted, timed) << c.selected;
    // The scene is opened four times on the same app, so an observer left over from an earlier
    // scene, or one registered twice, would show up as a wrong count.
    EXPECT_EQ(game.App().GetNotifications().ObserverCount("OnTimerUp"), timed ? 1u : 0u);
    EXPECT_EQ(game.App().GetNotifications().ObserverCount("OnBonusTap"), timed ? 1u : 0u);
    if (timed) {
      EXPECT_FLOAT_EQ(timer->totalTime, c.limit);
    }
    EXPECT_EQ(scoreMeter->targetScore, c.goal);
  }
}

// The wipe waits a second at height 1800, then travels to -1800. The checks fall at 0.9 seconds
// (not yet moving), 1.3 (between the two ends) and 1.8 (gone, with the first question asked).
TEST_F(BaseGameTest, TheSceneOpensWithTheWipeOutAfterASecond) {
  RecordingGame& g = Open({.unit = 1, .stage = 1, .type = 1, .reloading = false});
  engine::SceneObject& wipe = *g.transitionIn;
  EXPECT_FLOAT_EQ(wipe.GetTransform().LocalPosition().y, 1800);
  EXPECT_FALSE(Windows().gameInteractionEnabled);
  game.Seconds(0.9);
  EXPECT_FLOAT_EQ(wipe.GetTransform().LocalPosition().y, 1800);
  EXPECT_FALSE(g.IsRunning());
  game.Seconds(0.4);  // half way down
  EXPECT_LT(wipe.GetTransform().LocalPosition().y, 1800);
  EXPECT_GT(wipe.GetTransform().LocalPosition().y, -1800);
  game.Seconds(0.5);
  EXPECT_FALSE(wipe.ActiveSelf());
  EXPECT_TRUE(g.IsRunning());
  EXPECT_EQ(g.questionsAsked, 1);
}

TEST_F(BaseGameTest, AReloadSkipsTheWipeOutAndClearsTheFlag) {
  RecordingGame& g = Open({.unit = 1, .stage = 1, .type = 1, .reloading = true});
  // The game clears the flag itself; left on, it would make the next opening skip its wipe-out
  // too.
  EXPECT_FALSE(Manager().isReloading);
  // The wipe is put at the end of its path as well as switched off, the same place the full move
  // would lead to.
  EXPECT_FLOAT_EQ(g.transitionIn->GetTransform().LocalPosition().y, -1800);
  EXPECT_FALSE(g.transitionIn->ActiveSelf());
  EXPECT_TRUE(g.IsRunning());
  EXPECT_EQ(g.questionsAsked, 1);
  EXPECT_TRUE(Windows().gameInteractionEnabled);
}

// One opening of the game. The two seen marks go into the record's status list, stageSeen at index
// 0 and gameSeen at the index of the game type; the entry shown is an index into that same list.
struct TutorialCase {
  int type, stage;
  int stageSeen, gameSeen;
  int shown;  // the entry shown, -1 for none
};

// An unseen game tutorial goes first. If that one is seen, the stage tutorial at index 0 is due,
// but not in stage 1 and not in a review. Type 1, stage 2 with both unseen shows entry 1; with the
// game tutorial seen it shows entry 0.
TEST_F(BaseGameTest, TheTutorialChoiceAndItsTap) {
  const std::vector<TutorialCase>
      cases =
          {
              {1, 1, 0, 0, 1},  {1, 2, 0, 0, 1},  {1, 1, 0, 1, -1}, {1, 2, 0, 1, 0},
              {2, 3, 0, 1, 0},  {3, 2, 1, 1, -1}, {2, 1, 1, 0, 2},  {4, 1, 0, 0, 4},
              {4, 2, 0, 1, -1},  // a review never shows the stage tutorial
          };
  for (const TutorialCase& c : cases) {
    Select({.unit = c.type == 4 ? 4 : c.type, .stage = c.stage, .type = c.type});
    // Selecting and building are separate steps here because the marks must be set between them:
    // the record belongs to the selection, and the tutorial is chosen while the scene is built.
    std::vector<std::int32_t>& status = *Record()->tutorialStatus;
    // All entries start as seen, so just the two set below can bring up a tutorial.
    std::fill(status.begin(), status.end(), 1);
    status[0] = c.stageSeen;
    status[static_cast<std::size_t>(c.type)] = c.gameSeen;
    const std::vector<std::int32_t> before = status;
    RecordingGame& g = Build();
    const std::string name = "type " + std::to_string(c.type) + " stage " +
                             std::to_string(c.stage) + " seen " + std::to_string(c.stageSeen) +
                             std::to_string(c.gameSeen);
    const bool shown = c.shown >= 0;
    EXPECT_EQ(tutorialImage->Owner().ActiveSelf(), shown) << name;
    EXPECT_EQ(g.disablerOverlay->ActiveSelf(), shown) << name;
    EXPECT_EQ(g.IsRunning(), !shown) << name;
    if (!shown) continue;
    EXPECT_EQ(g.TutorialPlaying(), c.shown) << name;
    EXPECT_TRUE(Windows().gamePopupInteractionEnabled) << name;
    ASSERT_TRUE(game.Tap("Canvas/Tutorial")) << name;
    // One entry changes and the rest must not, so the full lists are compared, in the live record
    // and in the saved one.
    std::vector<std::int32_t> after = before;
    after[static_cast<std::size_t>(c.shown)] = 1;
    EXPECT_EQ(status, after) << name;
    EXPECT_EQ(Saved().tutorialStatus, after) << name;
    EXPECT_FALSE(tutorialImage->Owner().ActiveSelf()) << name;
    EXPECT_EQ(g.TutorialPlaying(), -1) << name;
    // One opening shows one tutorial: after the tap the game runs, even when the stage tutorial is
    // still unseen.
    EXPECT_TRUE(g.IsRunning()) << name;
    EXPECT_EQ(g.questionsAsked, 1) << name;
  }
}

// Two taps on the tutorial in one frame: the second finds no tutorial and
// must not mark the next one as seen, nor start the game twice.
TEST_F(BaseGameTest, ASecondTutorialTapInTheSameFrameMarksNothing) {
  Select({.unit = 1, .stage = 2, .type = 1});
  std::vector<std::int32_t>& status = *Record()->tutorialStatus;
  std::fill(status.begin(), status.end(), 0);
  RecordingGame& g = Build();
  ASSERT_EQ(g.TutorialPlaying(), 1);
  Post("OnTutorialTap");
  Post("OnTutorialTap");
  EXPECT_EQ(status[1], 1);
  EXPECT_EQ(status[0], 0);  // the stage tutorial is still to come
  EXPECT_EQ(g.questionsAsked, 1);
  // With no tutorial up, the handler answers false and leaves the marks alone.
  EXPECT_FALSE(g.OnTutorialTap());
  EXPECT_EQ(status[0], 0);
}

// ---------------------------------------------------------------- pause

TEST_F(BaseGameTest, PauseHoldsTheNextQuestionBackUntilTheResume) {
  RecordingGame& g = Open({.unit = 1, .stage = 2, .type = 1});
  // The right answer puts the next question on its way. Pausing straight after it is what gives
  // the game a step to hold back.
  ASSERT_TRUE(game.Tap(SlotPath(true)));
  g.PauseGame();
  EXPECT_FALSE(g.IsRunning());
  EXPECT_TRUE(pause->Owner().ActiveSelf());
  EXPECT_TRUE(g.disablerOverlay->ActiveSelf());
  EXPECT_TRUE(Windows().gamePopupInteractionEnabled);
  EXPECT_FALSE(Windows().gameInteractionEnabled);
  EXPECT_FALSE(timer->timerStarted);
  // Read after the pause, so that any draining during the two paused seconds would show as a
  // difference.
  const float used = timer->elapsedTime;
  game.Seconds(2);  // the next question's time comes while paused
  EXPECT_EQ(g.questionsAsked, 1);
  EXPECT_TRUE(g.HasHeldStep());
  EXPECT_FLOAT_EQ(timer->elapsedTime, used);
  Post("OnResumeGame");
  EXPECT_FALSE(g.disablerOverlay->ActiveSelf());
  game.Seconds(0.5);
  // The overlay goes at once, but the game waits a little before it runs again: not yet at 0.5
  // seconds, running at 0.7. The held question is asked at that point, not at the tap.
  EXPECT_FALSE(g.IsRunning());
  EXPECT_EQ(g.questionsAsked, 1);
  game.Seconds(0.2);
  EXPECT_TRUE(g.IsRunning());
  EXPECT_EQ(g.questionsAsked, 2);
  EXPECT_FALSE(g.HasHeldStep());
  EXPECT_TRUE(timer->timerStarted);
  EXPECT_TRUE(Windows().gameInteractionEnabled);
  // A second resume finds nothing held back and asks nothing.
  Post("OnResumeGame");
  game.Seconds(1);
  EXPECT_EQ(g.questionsAsked, 2);
}

TEST_F(BaseGameTest, PausingWhileNotRunningDoesNothing) {
  // Without the reload flag the game is still waiting for its wipe-out, so the pause comes before
  // anything runs.
  RecordingGame& g = Open({.unit = 1, .stage = 2, .type = 1, .reloading = false});
  g.PauseGame();
  EXPECT_FALSE(pause->Owner().ActiveSelf());
  EXPECT_FALSE(g.IsPaused());
}

// Resume starts only the bar that was draining when the game paused.
TEST_F(BaseGameTest, ResumeLeavesABarStoppedOnPurposeStopped) {
  for (const bool draining : {true, false}) {
    RecordingGame& g = Open({.unit = 1, .stage = 3, .type = 1});
    if (!draining) timer->PauseTimer();  // as the game does once it is won
    g.PauseGame();
    g.OnResumeGame();
    game.Seconds(0.7);
    ASSERT_TRUE(g.IsRunning()) << draining;
    EXPECT_EQ(timer->timerStarted, draining) << draining;
  }
  // The review's round timer: stopped by the child's answer, not restarted by a resume.
  Manager().selectedDifficulty = 1;
  RecordingGame& review = Open({.unit = 4, .stage = 1, .type = 4});
  // A pause of five seconds keeps the next question away while the resume is checked. If the round
  // timer ran 0.7 seconds after the resume, it could only be the resume that started it.
  review.questionPause = 5;
  ASSERT_TRUE(round->timerStarted);
  ASSERT_TRUE(game.Tap(SlotPath(true)));
  EXPECT_FALSE(round->timerStarted);
  review.PauseGame();
  review.OnResumeGame();
  game.Seconds(0.7);
  EXPECT_FALSE(round->timerStarted);
  game.Seconds(5);  // the next question runs its own round
  EXPECT_TRUE(round->timerStarted);
  EXPECT_EQ(review.questionsAsked, 2);
}

TEST_F(BaseGameTest, TheEndComesOnceAndTheTargetIsReachedOnce) {
  RecordingGame& g = Open({.unit = 1, .stage = 2, .type = 1});
  // Stage 2 has a goal of 20, so this update wins the game and the one after it goes past a goal
  // already reached.
  scoreMeter->UpdateScore(20);
  scoreMeter->UpdateScore(21);  // the meter tells again at every update
  EXPECT_EQ(Count("Target reached"), 1);
  EXPECT_TRUE(g.GameWon());
  EXPECT_FALSE(timer->timerStarted);
  // Time running out is told three times, twice by notification and once by a direct call. The
  // first one still ends the won game; the others must not open a second end popup.
  Post("OnTimerUp");
  Post("OnTimerUp");
  g.OnTimerUp();
  EXPECT_EQ(Count("Timer Up"), 1);
  EXPECT_EQ(Count("End popup GameEndPopup"), 1);
}

// ---------------------------------------------------------------- bonus

TEST_F(BaseGameTest, ABonusIsSpentOnlyWhenThereIsOneAndTheGameIsOn) {
  Record()->currentBonus = 0;
  RecordingGame& g = Open({.unit = 1, .stage = 2, .type = 1});
  // Uses up 20 seconds of the bar, so there is enough elapsed time for a bonus to give back in the
  // last check.
  game.Seconds(20);
  Post("OnBonusTap");
  EXPECT_FALSE(g.HasUsedBonus());
  EXPECT_FALSE(timer->tweening);

  Record()->currentBonus = 2;
  // Sets the win directly, without scoring, so the refusal can come from this flag alone now that
  // bonuses are there. It is cleared again below, or it would hide the reason for the next
  // refusal.
  GameStateProbe::GameWon(g) = true;
  Post("OnBonusTap");
  EXPECT_FALSE(g.HasUsedBonus());
  GameStateProbe::GameWon(g) = false;

  g.PauseGame();
  Windows().gameUIInteractionEnabled = true;  // even if the flag were on
  Post("OnBonusTap");
  EXPECT_FALSE(g.HasUsedBonus());
  g.OnResumeGame();
  game.Seconds(0.7);

  const float used = timer->elapsedTime;
  Post("OnBonusTap");
  EXPECT_TRUE(g.HasUsedBonus());
  EXPECT_EQ(Record()->currentBonus, 1);
  EXPECT_TRUE(timer->tweening);
  // Long enough for the bar to slide back by more than 15 seconds. The bonus count is read again
  // afterwards, so a second one taken during the slide would show.
  game.Seconds(1.6);
  EXPECT_LT(timer->elapsedTime, used - 15);
  EXPECT_EQ(Record()->currentBonus, 1);
}

// A child who presses the back key mid-game gets the pause popup, not the desktop.
TEST_F(BaseGameTest, TheBackKeyPausesInsteadOfQuitting) {
  RecordingGame& g = Open({.unit = 1, .stage = 1, .type = 1});
  // A pause is ignored while the game is not running, so without this check the key could seem to
  // fail for the wrong reason.
  ASSERT_TRUE(g.IsRunning());
  game.TapKey(engine::Key::Escape);
  game.Frames(2);
  EXPECT_FALSE(game.App().QuitRequested());
  EXPECT_TRUE(g.IsPaused());
  EXPECT_TRUE(pause->Owner().ActiveSelf());
  EXPECT_FALSE(GrownUpGate::IsOpenIn(game.App().GetWorld()));
}

}  // namespace
