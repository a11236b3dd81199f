// The review as shipped, played with the kx1 book: robots on one or two
// belts, words asked against the round timer, points by the time left, the
// doubling, the speed-ups, the lives, the achievements, pauses, and the end
// popup with the save file read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioSource.h"
#include "engine/events/NotificationCenter.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Clock.h"
#include "engine/ui/Image.h"
#include "game/ReviewEndPopup.h"
#include "game/RoundTimer.h"
#include "minigames/ReviewGame.h"
#include "progress/SerialiseHelper.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"
#include "tests/fixtures/harness/GameHarness.h"
#include "tests/game/GameStateProbe.h"

namespace {

using game::test::GameHarness;
using game::test::HarnessOptions;
using Scenes = WindowManager::GameScenes;
using Robot = ZB_AnimatedCharacter2020;

constexpr const char* kPauseButton = "Canvas/PauseButton";
constexpr const char* kPausePopup = "PauseCanvas/PausePopup";
constexpr const char* kReviewPopup = "ReviewEndPopup/Popup";
constexpr int kReview1 = 4;
constexpr int kFinalReview = 12;

HarnessOptions Kx1() {
  HarnessOptions options;
  options.book = "kx1";
  options.screenWidth = 1920;
  options.screenHeight = 1080;
  return options;
}

class ReviewGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.Boot();
    ASSERT_TRUE(game.WaitForScene("Intro"));
    ASSERT_TRUE(SceneChangeDone());
    ASSERT_NE(Record(), nullptr);
    std::fill(Record()->tutorialStatus->begin(), Record()->tutorialStatus->end(), 1);
    std::fill(Record()->achievements->begin(), Record()->achievements->end(), 0);
  }

  static GameManager& Manager() { return *GameManager::Instance(); }
  static UserData* Record() {
    UserDataManager* users = UserDataManager::Instance();
    return users && users->currentUser ? &*users->currentUser : nullptr;
  }
  static UserData Saved() { return game::test::GameHarness::Saved(); }

  ::testing::AssertionResult SceneChangeDone() {
    return game.WaitUntil([this] { return !game.App().GetTransition().IsRunning(); },
                          "the end of the scene change");
  }

  ::testing::AssertionResult Open(int unit) {
    const int before = Request(unit);
    // The review may be open already: wait for its new load, not the old scene.
    if (auto r = Loaded(before); !r) return r;
    if (auto r = game.WaitForScene("ReviewGame"); !r) return r;
    if (auto r = SceneChangeDone(); !r) return r;
    return game.WaitUntil([this] { return G() && !G()->HasEnded(); }, "the new review", 2);
  }
  // Asks for the review of `unit`; the count of its loads before, to wait for the new one.
  int Request(int unit) {
    Record()->currentUnit = unit;
    Record()->currentStage = 1;
    Manager().selectedUnit = unit;
    Manager().selectedDifficulty = 1;
    Manager().currentUnitType = 4;
    Manager().isReloading = false;
    const int before = Loads();
    WindowManager::ChangeScene(Scenes::game4);
    return before;
  }
  ::testing::AssertionResult Loaded(int before) {
    return game.WaitUntil([&] { return Loads() > before; }, "a load of the review");
  }

  int Loads() const {
    const std::vector<std::string> lines = game.LogLines();
    return static_cast<int>(
        std::count(lines.begin(), lines.end(), "Valid path found!ReviewGame.scene.json"));
  }

  ReviewGame* G() const {
    engine::SceneObject* object = game.Find("Controller");
    return object ? object->GetComponent<ReviewGame>() : nullptr;
  }

  ::testing::AssertionResult Asked(double timeout = 40) {
    return game.WaitUntil([this] { return G() && G()->QuestionOpen() && G()->IsRunning(); },
                          "a word asked", timeout);
  }

  Robot* Holder() const {
    return G()->CurrentCard() ? dynamic_cast<Robot*>(G()->CurrentCard()->characterHoldingThis.Get())
                              : nullptr;
  }
  Robot* Other() const {
    for (const auto& h : G()->CharactersInScene())
      if (h.Get() && h.Get() != Holder()) return h.Get();
    return nullptr;
  }

  // A robot's tap as its touch dispatcher posts it.
  void TapRobot(Robot* robot) {
    ASSERT_NE(robot, nullptr);
    game.App().GetNotifications().Post(robot->Owner(), "OnCharacterTap");
  }

  // A right answer after `wait` seconds of the question; the points it scored.
  int AnswerRight(double wait = 0.2) {
    EXPECT_TRUE(Asked());
    game.Seconds(wait);
    const int before = G()->CurrentScore();
    TapRobot(Holder());
    return G()->CurrentScore() - before;
  }
  void AnswerWrong() {
    EXPECT_TRUE(Asked());
    TapRobot(Other());
  }
  // Waits for the next question or the end.
  ::testing::AssertionResult Next() {
    return game.WaitUntil([this] { return G()->QuestionOpen() || G()->HasEnded(); },
                          "the next question", 12);
  }

  int Lost() const { return ReviewGame::kLifeCount - G()->Life(); }
  std::vector<bool> LivesShown() const {
    std::vector<bool> out;
    for (const auto& icon : G()->lifeIcons) out.push_back(icon->sprite == G()->lifeSprites[0]);
    return out;
  }

  void PauseNow() {
    ASSERT_TRUE(game.Tap(kPauseButton));
    ASSERT_TRUE(G()->IsPaused());
  }
  void Resume() {
    ASSERT_TRUE(game.WaitForObject(kPausePopup));
    game.Seconds(0.6);
    ASSERT_TRUE(game.Tap(std::string(kPausePopup) + "/ResumeButton"));
    ASSERT_TRUE(game.WaitUntil([this] { return !G()->IsPaused(); }, "the resume"));
  }

  int Count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : game.LogLines())
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }

  int Asks() const {
    int n = 0;
    for (const std::string& line : game.LogLines())
      if (line == "ask" || (line.size() > 4 && line.ends_with(" ask"))) ++n;
    return n;
  }

  GameHarness game{Kx1()};
};

// ---------------------------------------------------------------- the belts

TEST_F(ReviewGameTest, BeltsRobotsAndTheFirstWordByBookAndUnit) {
  struct Case {
    const char* book;
    int unit;
    bool twoBelts;
    std::size_t robots;
    std::size_t onBeltsAtFirstWord;
  };
  for (const Case c : {Case{"kx1", kReview1, false, 7, 4}, Case{"kx1", kFinalReview, true, 14, 7},
                       Case{"zz1", kReview1, true, 14, 7}}) {
    SCOPED_TRACE(std::string(c.book) + " unit " + std::to_string(c.unit));
    Record()->bookId = c.book;
    ASSERT_TRUE(Open(c.unit));
    ReviewGame* g = G();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->HasMultipleBelts(), c.twoBelts);
    ASSERT_TRUE(game.WaitUntil([g] { return g->PoolBuilt(); }, "the pool"));
    EXPECT_EQ(g->CharacterPool().size() + g->CharactersInScene().size(), c.robots);
    // The belts open carrying the first word's robots, with no word asked yet
    // (with two belts the other belt may have taken its robot in the last step).
    EXPECT_GE(g->CharactersInScene().size(), c.onBeltsAtFirstWord);
    EXPECT_FALSE(g->CurrentCard());
    ASSERT_TRUE(Asked());
    EXPECT_GE(g->CharactersInScene().size(), c.onBeltsAtFirstWord);
    EXPECT_LE(g->CharactersInScene().size(), c.onBeltsAtFirstWord + (c.twoBelts ? 1 : 0));
    // The lower belt's surface shows only with two belts.
    EXPECT_EQ(g->contraptions[6]->ActiveInHierarchy(), c.twoBelts);
    // Each robot on a belt holds one card, that card is on screen and knows it.
    EXPECT_EQ(g->CardsOnScreen().size(), g->CharactersInScene().size());
    for (const auto& h : g->CharactersInScene()) {
      ASSERT_TRUE(h->cardHeld);
      EXPECT_EQ(h->cardHeld->characterHoldingThis.Get(), h.Get());
      EXPECT_NE(std::find(g->CardsOnScreen().begin(), g->CardsOnScreen().end(), h->cardHeld),
                g->CardsOnScreen().end());
      const float y = h->Owner().GetTransform().LocalPosition().y;
      EXPECT_EQ(y >= 0, !c.twoBelts || y >= 0) << "one belt: every robot on the upper";
    }
    for (const auto& h : g->CharacterPool()) {
      EXPECT_FALSE(h->Owner().ActiveSelf());
      EXPECT_FALSE(h->cardHeld);
    }
  }
}

// A child who has tapped the tutorial away is asked a word within a few
// seconds: the belts open already filled, not filling while the child waits.
// From the tutorial tap, or from the scene's load when no tutorial shows.
TEST_F(ReviewGameTest, TheFirstWordComesSoonOnOneBeltAndTwoWithAndWithoutTheTutorial) {
  constexpr double kMostWait = 4;
  struct Case {
    int unit;
    bool twoBelts;
    bool tutorial;
  };
  for (const Case c : {Case{kReview1, false, true}, Case{kFinalReview, true, true},
                       Case{kReview1, false, false}, Case{kFinalReview, true, false}}) {
    SCOPED_TRACE("unit " + std::to_string(c.unit) + (c.tutorial ? " tutorial" : ""));
    (*Record()->tutorialStatus)[4] = c.tutorial ? 0 : 1;
    const int before = Request(c.unit);
    ASSERT_TRUE(Loaded(before));
    double from = game.App().GetClock().Time();
    ASSERT_TRUE(game.WaitForScene("ReviewGame"));
    ReviewGame* g = G();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->HasMultipleBelts(), c.twoBelts);
    if (c.tutorial) {
      ASSERT_TRUE(game.WaitUntil(
          [] { return WindowManager::Instance()->gamePopupInteractionEnabled; }, "the tutorial"));
      engine::SceneObject* tutorial = game.Find("Canvas/Hud/TutorialRenderer");
      ASSERT_NE(tutorial, nullptr);
      from = game.App().GetClock().Time();
      game.App().GetNotifications().Post(*tutorial, "OnTutorialTap");
    }
    ASSERT_TRUE(Asked(30));
    const double wait = game.App().GetClock().Time() - from;
    std::cout << "first word " << wait << " s after the " << (c.tutorial ? "tutorial tap" : "load")
              << "\n";
    EXPECT_LT(wait, kMostWait);
    // The belts carry the robots they would have once filled, spaced as they enter.
    EXPECT_GE(static_cast<int>(g->CharactersInScene().size()), g->StartCount());
    std::vector<float> upper;
    for (const auto& h : g->CharactersInScene()) {
      const engine::Vector3 at = h->Owner().GetTransform().LocalPosition();
      if (at.y >= 0) upper.push_back(at.x);
    }
    std::sort(upper.begin(), upper.end());
    ASSERT_GE(upper.size(), 2u);
    for (std::size_t k = 1; k < upper.size(); ++k)
      EXPECT_NEAR(upper[k] - upper[k - 1], g->CharacterPadding(), 2) << k;
  }
}

TEST_F(ReviewGameTest, RobotsLeavingTheBeltsGoBackToThePoolAndTheAskedOneComesBack) {
  for (const int unit : {kReview1, kFinalReview}) {
    SCOPED_TRACE(unit);
    ASSERT_TRUE(Open(unit));
    ReviewGame* g = G();
    ASSERT_TRUE(Asked());
    const std::size_t robots = g->RobotCount();
    // Run the belts for a long while with the word left open; pause the round
    // timer so no life is lost meanwhile.
    g->roundTimerScript->PauseTimer();
    Robot* asked = Holder();
    ASSERT_NE(asked, nullptr);
    bool askedCameBack = false;
    bool someonePooled = false;
    for (int step = 0; step < 50 * 40; ++step) {
      const float before = asked->Owner().GetTransform().LocalPosition().x;
      g->MoveConveyor(0.02f);
      const float after = asked->Owner().GetTransform().LocalPosition().x;
      if (std::abs(after - before) > 100) askedCameBack = true;
      someonePooled |= !g->CharacterPool().empty();
      ASSERT_EQ(g->CharacterPool().size() + g->CharactersInScene().size(), robots);
      ASSERT_EQ(g->CardsOnScreen().size(), g->CharactersInScene().size());
      // Only the asked robot waits past an exit, until the next entry.
      for (const auto& h : g->CharactersInScene()) {
        const float x = h->Owner().GetTransform().LocalPosition().x;
        const float y = h->Owner().GetTransform().LocalPosition().y;
        const float wait = h.Get() == asked ? static_cast<float>(g->CharacterPadding()) : 0;
        if (y >= 0)
          ASSERT_GT(x, g->belt1DespawnPos.x - 20 - wait);
        else
          ASSERT_LT(x, g->belt2DespawnPos.x + 20 + wait);
      }
    }
    EXPECT_TRUE(askedCameBack) << "the asked robot went round to an entry";
    EXPECT_EQ(Holder(), asked) << "it kept its card";
    EXPECT_TRUE(someonePooled);
    EXPECT_EQ(g->OverallCards().size(), g->CardsOnDeck().size() + g->CardsOnScreen().size());
  }
}

// On two full belts, a finger on a robot's card reaches that robot and no
// other: the belts are far enough apart that no robot covers another.
TEST_F(ReviewGameTest, ATapOnACardReachesTheRobotHoldingIt) {
  ASSERT_TRUE(Open(kFinalReview));
  ReviewGame* g = G();
  ASSERT_TRUE(Asked());
  g->roundTimerScript->PauseTimer();
  game.Seconds(15);
  std::vector<Robot*> heard;
  engine::SceneObject& ear = game.Find("Controller")->CreateChild("Ear");
  game.App().GetNotifications().AddObserver(
      ear.GetTransform(), "OnCharacterTap",
      [&heard](const engine::Notification& note) { heard.push_back(Robot::Of(note)); });
  const float scale = g->canvas->GetTransform().LocalScale().x;
  int tried = 0;
  for (const auto& h : std::vector<ReviewGame::RobotHandle>(g->CharactersInScene())) {
    const engine::Vector3 at = h->Owner().GetTransform().LocalPosition();
    const engine::Vector2 card{at.x * scale, (at.y + 522) * scale};
    if (std::abs(card.x) > 860) continue;  // off or at the edge of the screen
    heard.clear();
    game.PressAt(card);
    game.ReleaseAt(card);
    ASSERT_EQ(heard.size(), 1u) << h->Owner().Name();
    EXPECT_EQ(heard[0], h.Get()) << h->Owner().Name() << " at " << card.x << ", " << card.y;
    ++tried;
  }
  EXPECT_GE(tried, 8) << "both belts full on screen";
}

TEST_F(ReviewGameTest, TheWheelsTickAndTheSurfacesScrollWithoutEnd) {
  Record()->bookId = "zz1";
  ASSERT_TRUE(Open(kReview1));
  ReviewGame* g = G();
  ASSERT_TRUE(game.WaitUntil([g] { return g->PoolBuilt(); }, "the pool"));
  GameStateProbe::ConveyorRunning(*g) = false;  // stepped by hand from here
  const auto angle = [g](std::size_t i) {
    return g->contraptions[i]->GetTransform().LocalEulerAngles().z;
  };
  GameStateProbe::TrackedGearTime(*g) = 0;
  const float tick = angle(1);
  g->MoveConveyor(0.02f);
  EXPECT_FLOAT_EQ(angle(1), tick + g->SlowRotateSpeed().z) << "ticks in the first step";
  for (int i = 0; i < 99; ++i) g->MoveConveyor(0.02f);
  EXPECT_FLOAT_EQ(angle(1), tick + g->SlowRotateSpeed().z) << "not again before 2 s";
  g->MoveConveyor(0.02f);
  EXPECT_FLOAT_EQ(angle(1), tick + 2 * g->SlowRotateSpeed().z);
  for (int i = 0; i < 3000; ++i) {
    g->MoveConveyor(0.02f);
    for (const std::size_t first : {4u, 6u}) {
      const float a = g->contraptions[first]->GetTransform().LocalPosition().x;
      const float b = g->contraptions[first + 1]->GetTransform().LocalPosition().x;
      ASSERT_NEAR(std::abs(a - b), ReviewGame::kBeltTile, 0.5f);
      ASSERT_LT(std::abs(std::min(a, b) + std::max(a, b)) / 2, ReviewGame::kBeltTile);
    }
  }
}

// The belts carry the robot the child looks for: a window that slowed them
// with the looping scenery showed them jumping a belt's width at a time; one
// that drew them at its frame rate spent most of a core under a software GL.
TEST_F(ReviewGameTest, AWindowDrawsRunningBeltsInEvenSmallStepsAndSlowsThemBehindTheEndPopup) {
  ASSERT_TRUE(Open(kReview1));
  ReviewGame* g = G();
  ASSERT_TRUE(game.WaitUntil([g] { return g->QuestionOpen(); }, "the first word"));
  engine::Application& app = game.App();
  const double frame = 1 / app.FrameRate();
  // Untouched for longer than the looping scenery stays at the frame rate.
  game.Seconds(engine::Application::kIdleAfterSeconds + 1);
  ASSERT_TRUE(g->IsRunning());
  const double next = app.SecondsToNextFrame();
  EXPECT_GT(next, frame) << "the belts' own speed sets the pace";
  EXPECT_LE((next - 0.001) * g->conveyorSpeed, engine::Application::kSmoothStepUnits + 1e-3)
      << "a step the eye would see";

  ASSERT_TRUE(game.WaitUntil([g] { return g->HasEnded(); }, "the lives run out", 60));
  game.Seconds(engine::Application::kAsleepAfterSeconds + 1);
  EXPECT_GT(app.SecondsToNextFrame(), frame) << "behind the end popup they are scenery";
}

// ---------------------------------------------------------------- answers

TEST_F(ReviewGameTest, ARightTapScoresAndAsksTheNextWordOnTheSameRobot) {
  ASSERT_TRUE(Open(kReview1));
  ASSERT_TRUE(Asked());
  Robot* holder = Holder();
  const auto card = G()->CurrentCard();
  // A real tap on the robot, once it is well on screen.
  ASSERT_TRUE(game.WaitUntil(
      [holder] { return std::abs(holder->Owner().GetTransform().LocalPosition().x) < 1300; },
      "the asked robot on screen", 20));
  G()->roundTimerScript->InitialiseTimerGUI(8);
  G()->roundTimerScript->StartTimer();
  std::vector<AnsweredWord> answers;
  GameRuntime::Answered().Listen([&](const AnsweredWord& a) { answers.push_back(a); });
  ASSERT_TRUE(game.Tap("Canvas/Belts/" + holder->Owner().Name()));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].right);
  EXPECT_EQ(answers[0].wordKey, card->key);
  EXPECT_EQ(G()->CurrentScore(), 140);
  EXPECT_EQ(card->correctTimes, 1);
  EXPECT_TRUE(card->isAnswered);
  EXPECT_FALSE(G()->roundTimerScript->timerStarted);
  ASSERT_TRUE(Next());
  EXPECT_NE(holder->cardHeld, card) << "the robot got a new card";
  EXPECT_EQ(Lost(), 0);
}

TEST_F(ReviewGameTest, AWrongTapOrTheTimeRunningOutCostsALifeAfterTheWhistle) {
  ASSERT_TRUE(Open(kReview1));
  std::vector<AnsweredWord> answers;
  GameRuntime::Answered().Listen([&](const AnsweredWord& a) { answers.push_back(a); });
  // Wrong: a tap during the 2 s wait is not taken.
  AnswerWrong();
  EXPECT_EQ(G()->CurrentScore(), 0);
  game.Seconds(0.5);
  TapRobot(Holder());
  EXPECT_EQ(G()->CurrentScore(), 0) << "a tap in the wait";
  ASSERT_TRUE(Next());
  EXPECT_EQ(Lost(), 1);
  EXPECT_TRUE(game.LogContains("whistle just ended!"));
  // Timeout.
  ASSERT_TRUE(Asked());
  game.Seconds(8.2);
  EXPECT_TRUE(game.LogContains("Timer Up"));
  ASSERT_TRUE(Next());
  EXPECT_EQ(Lost(), 2);
  EXPECT_EQ(LivesShown(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(G()->CurrentScore(), 0);
  // Both are told as wrong answers of the review; the time-out after its full 8 s.
  ASSERT_EQ(answers.size(), 2u);
  for (const AnsweredWord& a : answers) {
    EXPECT_FALSE(a.right);
    EXPECT_EQ(a.unitType, 4);
    EXPECT_FALSE(a.wordKey.empty());
  }
  EXPECT_NEAR(answers[1].seconds, 8.0, 0.3);
}

TEST_F(ReviewGameTest, PointsByTheTimeLeftAtTheBandEdges) {
  ASSERT_TRUE(Open(kReview1));
  struct Band {
    double after;
    int points;
  };
  // Seconds of the 8 s timer used: 76 % left is 1.92 s, 50 % 4 s, 25 % 6 s.
  for (const Band b : {Band{1.9, 140}, Band{1.98, 70}, Band{3.98, 70}, Band{4.02, 40},
                       Band{5.98, 40}, Band{6.02, 20}}) {
    SCOPED_TRACE(b.after);
    GameStateProbe::ConsecutiveHit(*G()) = 0;
    ASSERT_TRUE(Asked());
    // The word was asked at the last frame: the wait starts there.
    EXPECT_EQ(AnswerRight(b.after - 0.01), b.points);
    ASSERT_TRUE(Next());
  }
}

TEST_F(ReviewGameTest, TheThirdFastAnswerInARowDoublesAndTheRunStartsAgain) {
  ASSERT_TRUE(Open(kReview1));
  struct Step {
    double wait;
    int points;
    bool badge;
  };
  // fast, slow (breaks the run), fast, fast, fast (doubles), fast (a new run)
  const std::vector<Step> steps = {{0.2, 140, false}, {2.5, 70, false}, {0.2, 140, false},
                                   {0.2, 140, false}, {0.2, 280, true}, {0.2, 140, false}};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(AnswerRight(steps[i].wait), steps[i].points);
    EXPECT_EQ(G()->multiplierSprite->Owner().ActiveSelf(), steps[i].badge);
    ASSERT_TRUE(Next());
  }
  EXPECT_EQ(G()->Multiplier(), 1);
  EXPECT_EQ(G()->CurrentScore(), 140 * 4 + 70 + 280);
  // A wrong answer breaks a run too.
  EXPECT_EQ(AnswerRight(), 140);
  ASSERT_TRUE(Next());
  AnswerWrong();
  ASSERT_TRUE(Next());
  EXPECT_EQ(G()->ConsecutiveHit(), 0);
}

TEST_F(ReviewGameTest, EveryFifthRightAnswerSpeedsTheBeltsAndTheMusicUp) {
  ASSERT_TRUE(Open(kReview1));
  ReviewGame* g = G();
  auto* music = game.Find("Main Camera")->GetComponent<engine::AudioSource>();
  const float speed = g->conveyorSpeed;
  for (int right = 1; right <= 11; ++right) {
    SCOPED_TRACE(right);
    AnswerRight(2.5);  // slow: no doubling to get in the way
    EXPECT_EQ(g->CurrentSpeed(), right / 5);
    EXPECT_FLOAT_EQ(g->conveyorSpeed, speed + 5.0f * static_cast<float>(right / 5));
    if (right % 5 == 0) {
      EXPECT_EQ(music->Clip(), g->musicLoops[static_cast<std::size_t>(right / 5 - 1)]);
      game.Seconds(0.15);
      EXPECT_GT(g->contraptions[0]->GetTransform().LocalScale().x, 1.02f)
          << "the main wheel throbs";
    }
    if (right == 7) {
      // A wrong answer between does not count against the run to a speed-up.
      ASSERT_TRUE(Next());
      AnswerWrong();
    }
    ASSERT_TRUE(Next());
    if (right % 5 == 0) {
      game.Seconds(2.5);
      EXPECT_FLOAT_EQ(g->contraptions[0]->GetTransform().LocalScale().x, 1.0f);
    }
  }
  // At the top speed the belts still speed up, the music stays on the tenth loop.
  GameStateProbe::CurrentSpeed(*g) = 10;
  GameStateProbe::TrackedSpeedStage(*g) = 4;
  const float before = g->conveyorSpeed;
  AnswerRight(2.5);
  EXPECT_EQ(g->CurrentSpeed(), 10);
  EXPECT_FLOAT_EQ(g->conveyorSpeed, before + 5);
  EXPECT_EQ(music->Clip(), g->musicLoops[9]);
}

// ---------------------------------------------------------------- achievements

TEST_F(ReviewGameTest, AchievementsDuringPlayEachWithItsBanner) {
  ASSERT_TRUE(Open(kReview1));
  ReviewGame* g = G();
  const auto& defs = Manager().achievements;
  struct Case {
    int index;
    int alert;
    std::function<void()> meet;
  };
  const std::vector<Case> cases = {
      {4, 0, [g] { GameStateProbe::Multiplier(*g) = 2; }},
      {5, 1, [g, &defs] { GameStateProbe::CurrentSpeed(*g) = defs[5].speed; }},
      {6, 2, [g, &defs] { GameStateProbe::Score(*g) = defs[6].points; }},
      {7, 3, [g, &defs] { GameStateProbe::Score(*g) = defs[7].points; }},
      {8, 4, [g, &defs] { GameStateProbe::Score(*g) = defs[8].points; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    std::fill(Record()->achievements->begin(), Record()->achievements->end(), 0);
    GameStateProbe::Multiplier(*g) = 0;
    GameStateProbe::CurrentSpeed(*g) = 0;
    GameStateProbe::Score(*g) = 0;
    GameStateProbe::RuntimeAchievements(*g).clear();
    ASSERT_TRUE(Asked());
    // Just short of the condition: nothing.
    g->CheckInGameAchievements();
    EXPECT_EQ(g->RuntimeAchievements().size(), 0u);
    c.meet();
    g->CheckInGameAchievements();
    // A score reaches the lower score achievements on its way.
    for (int i = 4; i <= 8; ++i) {
      const bool earned = i == c.index || (c.index >= 6 && i >= 6 && i < c.index);
      EXPECT_EQ((*Record()->achievements)[static_cast<std::size_t>(i)], earned ? 1 : 0) << i;
    }
    EXPECT_EQ((*Saved().achievements)[static_cast<std::size_t>(c.index)], 1) << "saved at once";
    EXPECT_EQ(g->levelAlertOverlay->sprite,
              g->achievementAlerts[static_cast<std::size_t>(c.alert)]);
    EXPECT_EQ(g->achievementAlertSprite->sprite,
              g->allAchievementSprites[static_cast<std::size_t>(c.index)]);
    EXPECT_TRUE(g->achievementAlertSprite->Owner().ActiveSelf());
    // Earned once: the same condition again awards nothing more.
    const std::size_t earned = g->RuntimeAchievements().size();
    g->CheckInGameAchievements();
    EXPECT_EQ(g->RuntimeAchievements().size(), earned);
    game.Seconds(2.5);
    EXPECT_TRUE(game.LogContains("Fade Label"));
    EXPECT_FALSE(g->achievementAlertSprite->Owner().ActiveSelf()) << "the icon fades away";
  }
}

TEST_F(ReviewGameTest, TheSecondDoublingAwardsDoubleDouble) {
  ASSERT_TRUE(Open(kReview1));
  for (int i = 0; i < 6; ++i) {
    AnswerRight(0.2);
    if (i == 2) {
      EXPECT_EQ((*Record()->achievements)[4], 0) << "the first doubling gives none";
    }
    ASSERT_TRUE(Next());
  }
  EXPECT_EQ(G()->Multiplier(), 2);
  EXPECT_EQ((*Record()->achievements)[4], 1);
}

TEST_F(ReviewGameTest, EndAchievementsByCompletedPlaces) {
  const int complete9 = Manager().achievements[9].complete;
  const int complete10 = Manager().achievements[10].complete;
  struct Case {
    int alreadyDone;  // completed entries before this review's own mark
    bool nine;
    bool ten;
  };
  for (const Case c : {Case{complete9 - 2, false, false}, Case{complete9 - 1, true, false},
                       Case{complete10 - 1, true, false}, Case{complete10, true, true}}) {
    SCOPED_TRACE(c.alreadyDone);
    ASSERT_TRUE(Open(kReview1));
    std::fill(Record()->achievements->begin(), Record()->achievements->end(), 0);
    auto& done = *Record()->completedUnits;
    std::fill(done.begin(), done.end(), 0);
    for (int u = 0, n = 0; n < c.alreadyDone && u < static_cast<int>(done.size()); ++u)
      if (u != kReview1 - 1) {
        done[static_cast<std::size_t>(u)] = 1;
        ++n;
      }
    G()->CheckReviewEndGameAchievements();
    EXPECT_EQ(done[kReview1 - 1], 1);
    EXPECT_EQ((*Record()->achievements)[9], c.nine ? 1 : 0);
    EXPECT_EQ((*Record()->achievements)[10], c.ten ? 1 : 0);
  }
}

// ---------------------------------------------------------------- pauses

TEST_F(ReviewGameTest, APauseAtEachStepHoldsItBackAndResumesItOnce) {
  ASSERT_TRUE(Open(kReview1));
  ReviewGame* g = G();
  // During a question: the belts and the timer stand still, and go on after.
  ASSERT_TRUE(Asked());
  ASSERT_NO_FATAL_FAILURE(PauseNow());
  const float x = g->CharactersInScene()[0]->Owner().GetTransform().LocalPosition().x;
  const float left = g->roundTimerScript->liquidLevel;
  game.Seconds(3);
  EXPECT_FLOAT_EQ(g->CharactersInScene()[0]->Owner().GetTransform().LocalPosition().x, x);
  EXPECT_FLOAT_EQ(g->roundTimerScript->liquidLevel, left);
  ASSERT_NO_FATAL_FAILURE(Resume());
  EXPECT_TRUE(g->roundTimerScript->timerStarted);
  // During the right answer's animation, tapped late with the timer almost
  // run out: the resume leaves the stopped timer stopped, so it cannot run
  // out under the animation and take a life. One next word follows.
  const auto answered = G()->CurrentCard();
  AnswerRight(7.5);
  ASSERT_NO_FATAL_FAILURE(PauseNow());
  ASSERT_NO_FATAL_FAILURE(Resume());
  if (G()->CurrentCard() == answered) {
    EXPECT_FALSE(g->roundTimerScript->timerStarted) << "a timer stopped by the answer";
  }
  ASSERT_TRUE(Next());
  const int asks = Asks();
  game.Seconds(1.5);
  EXPECT_EQ(Asks(), asks) << "the word is asked once";
  EXPECT_EQ(Lost(), 0);
  EXPECT_FALSE(game.LogContains("Timer Up"));
  // Paused during the animation for a while: the next word comes at the resume.
  AnswerRight();
  ASSERT_NO_FATAL_FAILURE(PauseNow());
  game.Seconds(3);
  EXPECT_FALSE(g->QuestionOpen());
  ASSERT_NO_FATAL_FAILURE(Resume());
  ASSERT_TRUE(Next());
  EXPECT_EQ(Lost(), 0);
  // During the wrong answer's wait, then during the whistle.
  for (const double at : {0.5, 2.3}) {
    SCOPED_TRACE(at);
    const int lost = Lost();
    AnswerWrong();
    game.Seconds(at);
    ASSERT_NO_FATAL_FAILURE(PauseNow());
    game.Seconds(4);
    EXPECT_EQ(Lost(), lost) << "nothing taken while paused";
    ASSERT_NO_FATAL_FAILURE(Resume());
    ASSERT_TRUE(Next());
    EXPECT_EQ(Lost(), lost + 1);
  }
}

// ---------------------------------------------------------------- the end

TEST_F(ReviewGameTest, AReviewPlayedToItsLastLifeIsSavedAndTheMapMovesThePlayerOn) {
  for (int u = 0; u < 3; ++u) (*Record()->completedUnits)[static_cast<std::size_t>(u)] = 1;
  ASSERT_TRUE(Open(kReview1));
  ReviewGame* g = G();
  int expected = 0;
  // fast, fast, slow, wrong, fast, missed, very slow, fast, wrong (the last life)
  expected += AnswerRight(0.2);
  ASSERT_TRUE(Next());
  expected += AnswerRight(0.2);
  ASSERT_TRUE(Next());
  expected += AnswerRight(2.5);
  ASSERT_TRUE(Next());
  AnswerWrong();
  ASSERT_TRUE(Next());
  expected += AnswerRight(0.2);
  ASSERT_TRUE(Next());
  ASSERT_TRUE(Asked());
  game.Seconds(8.2);
  ASSERT_TRUE(Next());
  expected += AnswerRight(6.5);
  ASSERT_TRUE(Next());
  expected += AnswerRight(0.2);
  ASSERT_TRUE(Next());
  EXPECT_EQ(expected, 140 + 140 + 70 + 140 + 20 + 140);
  EXPECT_EQ(Lost(), 2);
  AnswerWrong();
  ASSERT_TRUE(game.WaitUntil([g] { return g->HasEnded(); }, "the end", 6));
  EXPECT_EQ(g->CurrentScore(), expected);
  ASSERT_TRUE(game.WaitForObject(kReviewPopup));
  // The belts still run behind the popup.
  const float x = g->CharactersInScene()[0]->Owner().GetTransform().LocalPosition().x;
  game.Seconds(0.5);
  EXPECT_NE(g->CharactersInScene()[0]->Owner().GetTransform().LocalPosition().x, x);
  UserData saved = Saved();
  EXPECT_EQ((*saved.completedUnits)[kReview1 - 1], 1);
  EXPECT_EQ((*saved.trophies)[0], expected);
  EXPECT_EQ((*saved.achievements)[6], 1);
  EXPECT_EQ((*saved.achievements)[9], 1) << "four places done";
  auto* popup = game.Find(kReviewPopup)->GetComponent<ReviewEndPopup>();
  EXPECT_EQ(popup->scoreText->text, std::to_string(expected));
  // The map button moves the player on as the next button would.
  game.Seconds(1);
  ASSERT_TRUE(game.Tap(std::string(kReviewPopup) + "/Buttons/Map"));
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
  saved = Saved();
  EXPECT_EQ(saved.currentUnit, kReview1 + 1);
}

TEST_F(ReviewGameTest, BadgeTiersFollowTheBookThresholds) {
  ASSERT_TRUE(Open(kReview1));
  auto* popup = game.Find(kReviewPopup)->GetComponent<ReviewEndPopup>();
  popup->Owner().SetActive(true);
  std::vector<int> thresholds;
  for (int i = 1; i <= 4; ++i)
    thresholds.push_back(*Manager().settings.at("review_score_tire" + std::to_string(i)).AsInt32());
  // The tiers mean something for a child: one fast answer earns no badge,
  // the top tier needs a long, quick review.
  EXPECT_GT(thresholds[0], 280);
  EXPECT_GE(thresholds[3], 140 * 25);
  for (std::size_t i = 0; i < 4; ++i) {
    for (const int score : {thresholds[i] - 1, thresholds[i]}) {
      SCOPED_TRACE(score);
      popup->UpdateReviewDisplay(score, "Review 1", {});
      game.Seconds(0.5);
      const int tier = score == thresholds[i] ? static_cast<int>(i) + 1 : static_cast<int>(i);
      if (tier == 0) {
        EXPECT_FALSE(popup->badge->Owner().ActiveSelf());
      } else {
        ASSERT_TRUE(popup->badge->sprite);
        EXPECT_EQ(popup->badge->sprite->Name(), "badge_1_" + std::to_string(tier));
      }
    }
  }
}

// ---------------------------------------------------------------- mends

TEST_F(ReviewGameTest, AShortCardListStartsWithWhatThereIsAndWaitsForCards) {
  // Review 1 with three cards only, fewer than its belt holds at once.
  std::vector<std::string> lines = Manager().LevelData();
  std::string& line = lines[kReview1];
  line = line.substr(0, line.rfind(',') + 1) + "cat;dog;pig";
  Manager().SetLevelData(lines);
  ASSERT_TRUE(Open(kReview1));
  ReviewGame* g = G();
  EXPECT_EQ(g->StartCount(), 3);
  ASSERT_TRUE(Asked());
  EXPECT_EQ(g->CharactersInScene().size(), 3u);
  g->roundTimerScript->PauseTimer();
  game.Seconds(6);
  EXPECT_EQ(g->CharactersInScene().size(), 3u) << "no robot without a card";
  EXPECT_EQ(Count("No card on the deck"), 1) << "told once";
  EXPECT_EQ(Count("No card left on the deck"), 0);
  // Playing on, the cards come back and go out again.
  for (int i = 0; i < 4; ++i) {
    g->roundTimerScript->InitialiseTimerGUI(8);
    g->roundTimerScript->StartTimer();
    AnswerRight();
    ASSERT_TRUE(Next());
  }
  EXPECT_LE(g->CharactersInScene().size(), 3u);
}

TEST_F(ReviewGameTest, TwoTutorialTapsInOneFrameBuildOnePool) {
  (*Record()->tutorialStatus)[4] = 0;
  ASSERT_TRUE(Open(kReview1));
  ReviewGame* g = G();
  ASSERT_TRUE(game.WaitUntil([] { return WindowManager::Instance()->gamePopupInteractionEnabled; },
                             "the tutorial"));
  // The tutorial puts the robots on the belts to show the game on them.
  EXPECT_TRUE(g->PoolBuilt());
  engine::SceneObject* tutorial = game.Find("Canvas/Hud/TutorialRenderer");
  game.App().GetNotifications().Post(*tutorial, "OnTutorialTap");
  game.App().GetNotifications().Post(*tutorial, "OnTutorialTap");
  game.Frames(2);
  EXPECT_TRUE(g->PoolBuilt());
  EXPECT_EQ(Count("Pool initialised with "), 1);
  EXPECT_EQ(g->CharacterPool().size() + g->CharactersInScene().size(), 7u);
  EXPECT_EQ((*Saved().tutorialStatus)[4], 1);
}

TEST_F(ReviewGameTest, AResumeLeavesATimerStoppedByTheAnswerStopped) {
  ASSERT_TRUE(Open(kReview1));
  ReviewGame* g = G();
  // A right answer with half a second left, paused and resumed at once:
  // the resume comes before the smile ends (1.2 s), with the bar still low.
  const auto answered = (Asked(), g->CurrentCard());
  EXPECT_EQ(AnswerRight(7.5), 20);
  g->PauseGame();
  ASSERT_TRUE(g->IsPaused());
  g->OnResumeGame();
  game.Seconds(0.65);
  ASSERT_FALSE(g->IsPaused());
  ASSERT_EQ(g->CurrentCard(), answered) << "the smile is still on";
  EXPECT_FALSE(g->roundTimerScript->timerStarted);
  ASSERT_TRUE(Next());
  game.Seconds(1);
  EXPECT_EQ(Lost(), 0);
  EXPECT_FALSE(game.LogContains("Timer Up"));
}

TEST_F(ReviewGameTest, MissingRobotTemplatesAreSkippedNotWaitedFor) {
  auto kept = Manager().AllCharacters;
  Manager().AllCharacters[1] = nullptr;
  ASSERT_TRUE(Open(kReview1));
  ReviewGame* g = G();
  ASSERT_TRUE(game.WaitUntil([g] { return g->PoolBuilt(); }, "the pool", 5));
  EXPECT_EQ(g->CharacterPool().size() + g->CharactersInScene().size(), 7u);
  EXPECT_TRUE(game.LogContains("robot templates are missing"));
  ASSERT_TRUE(Asked());
  // None at all: nothing can ride the belts, so the grown-up is told and the
  // map opens instead of an empty factory.
  Manager().AllCharacters = {};
  ASSERT_TRUE(Open(kReview1));
  ASSERT_TRUE(game.WaitForScene("LevelSelection"));
  EXPECT_TRUE(game.LogContains("No robot templates"));
  EXPECT_TRUE(
      game.LogContains("This game cannot be played: no robot could be made to ride the belts"));
  EXPECT_EQ(Count("Nothing in pool "), 0) << "no belt waited for a robot";
  Manager().AllCharacters = kept;
}

TEST_F(ReviewGameTest, ABeltWithoutALastRobotTakesOneAtTheNextStep) {
  Record()->bookId = "zz1";
  ASSERT_TRUE(Open(kReview1));
  ReviewGame* g = G();
  ASSERT_TRUE(game.WaitUntil([g] { return g->PoolBuilt(); }, "the pool"));
  GameStateProbe::LastItemOnRight(*g) = nullptr;
  GameStateProbe::LastItemOnLeft(*g) = nullptr;
  const std::size_t before = g->CharactersInScene().size();
  g->MoveConveyor(0.02f);
  EXPECT_EQ(g->CharactersInScene().size(), before + 2);
  EXPECT_TRUE(g->LastItemOnRight());
  EXPECT_TRUE(g->LastItemOnLeft());
}

TEST_F(ReviewGameTest, NothingInPoolIsToldWhenItStartsNotAtEveryStep) {
  ASSERT_TRUE(Open(kReview1));
  ReviewGame* g = G();
  ASSERT_TRUE(Asked());
  g->roundTimerScript->PauseTimer();
  // Crowd the belt: robots enter closer than they leave.
  GameStateProbe::CharacterPadding(*g) = 10;
  game.Seconds(3);
  const int told = Count("Nothing in pool ");
  EXPECT_GE(told, 1);
  EXPECT_LE(told, 3) << "once per time the pool ran dry, not fifty times a second";
}

TEST_F(ReviewGameTest, PicturesGoOnTheRobotsByKeyAlsoWhenTheyComeLate) {
  ASSERT_TRUE(Open(kReview1));
  ReviewGame* g = G();
  ASSERT_TRUE(Asked());
  ASSERT_TRUE(game.WaitUntil(
      [g] {
        return std::all_of(g->CharactersInScene().begin(), g->CharactersInScene().end(),
                           [](const auto& h) { return h->picObj->sprite != nullptr; });
      },
      "every robot's picture", 3));
  for (const auto& h : g->CharactersInScene())
    EXPECT_EQ(h->picObj->sprite->Name(), h->cardHeld->key);
  // A card whose picture is not here: the robot loads it by the card's key.
  Robot* robot = g->CharactersInScene()[0].Get();
  auto card = robot->cardHeld;
  auto picture = card->cardSprite;
  card->cardSprite = nullptr;
  robot->SetCardTexture(nullptr);
  g->ReplaceCardBack(*robot);
  card->characterHoldingThis = robot;
  robot->cardHeld = card;
  GameStateProbe::CardsOnScreen(*g).push_back(card);
  std::erase(GameStateProbe::CardsOnDeck(*g), card);
  robot->InitialiseCard(card->key);
  ASSERT_TRUE(
      game.WaitUntil([robot] { return robot->picObj->sprite != nullptr; }, "the late picture", 3));
  EXPECT_EQ(robot->picObj->sprite->Name(), card->key);
  // And the game's own late-load call fills a blank card from its card.
  robot->SetCardTexture(nullptr);
  card->cardSprite = picture;
  g->OnCardSpriteLoad();
  EXPECT_EQ(robot->picObj->sprite, picture);
}

TEST_F(ReviewGameTest, TheShippedSceneHasEveryPieceTheReviewIndexes) {
  ASSERT_TRUE(Open(kReview1));
  ReviewGame* g = G();
  EXPECT_EQ(g->musicLoops.size(), 10u);
  EXPECT_EQ(g->achievementAlerts.size(), 5u);
  EXPECT_EQ(g->lifeIcons.size(), 3u);
  EXPECT_EQ(g->lifeSprites.size(), 2u);
  ASSERT_GE(g->contraptions.size(), 8u);
  EXPECT_GE(g->allAchievementSprites.size(), 11u);
  for (const auto& c : g->musicLoops) EXPECT_TRUE(c);
  for (const auto& s : g->achievementAlerts) EXPECT_TRUE(s);
  for (const auto& s : g->allAchievementSprites) EXPECT_TRUE(s);
  for (const auto& o : g->contraptions) EXPECT_TRUE(o);
  for (const auto& i : g->lifeIcons) EXPECT_TRUE(i);
  EXPECT_TRUE(g->multiplierSprite);
  EXPECT_TRUE(g->achievementAlertSprite);
  EXPECT_TRUE(g->reviewEndPopup);
  EXPECT_TRUE(g->lifeLostSnd);
  EXPECT_TRUE(g->multiplierSnd);
  EXPECT_TRUE(g->speedUpSnd);
  EXPECT_TRUE(g->achievementSnd);
  EXPECT_TRUE(g->canvas);
  // Past the end of the arrays: told, not read.
  g->musicLoops.resize(2);
  GameStateProbe::CurrentSpeed(*g) = 2;
  GameStateProbe::TrackedSpeedStage(*g) = 4;
  ASSERT_TRUE(Asked());
  AnswerRight(2.5);
  EXPECT_TRUE(game.LogContains("No music loop for speed 3"));
  g->achievementAlerts.clear();
  g->PlayAchievementAnim(3, 7);
  EXPECT_TRUE(game.LogContains("No banner for achievement alert 3"));
  for (const std::string& line : game.LogLines(engine::LogLevel::Error))
    if (line.find("No music loop") == std::string::npos &&
        line.find("No banner") == std::string::npos &&
        line.find("\"LevelSelection\"") == std::string::npos)
      ADD_FAILURE() << line;
}

// ---------------------------------------------------------------- pictures

// Pictures of the review for a person to look at, in the temp folder.
TEST_F(ReviewGameTest, PicturesOfTheFactory) {
  const auto folder = std::filesystem::temp_directory_path() / "wordworks-review";
  std::filesystem::create_directories(folder);
  const auto shot = [&](const std::string& name) {
    EXPECT_TRUE(game.Screenshot((folder / (name + ".png")).string())) << name;
  };
  ASSERT_TRUE(Open(kReview1));
  game.Seconds(2.5);
  shot("one_belt_intro");
  ASSERT_TRUE(Asked());
  game.Seconds(6);
  shot("one_belt");
  ASSERT_TRUE(Open(kFinalReview));
  ASSERT_TRUE(Asked());
  game.Seconds(6);
  shot("two_belts");
  ReviewGame* g = G();
  // The open word has waited; then two fast answers, and the third doubles:
  // the badge slides in.
  AnswerRight(0.2);
  ASSERT_TRUE(Next());
  for (int i = 0; i < 2; ++i) {
    AnswerRight(0.2);
    ASSERT_TRUE(Next());
  }
  AnswerRight(0.2);
  game.Seconds(0.35);
  EXPECT_TRUE(g->multiplierSprite->Owner().ActiveInHierarchy());
  shot("multiplier_badge");
  ASSERT_TRUE(Next());
  // A speed-up: the main wheel throbs.
  GameStateProbe::TrackedSpeedStage(*g) = 4;
  AnswerRight(2.5);
  game.Seconds(0.45);
  shot("speed_up");
  ASSERT_TRUE(Next());
  // An achievement banner at its biggest: the score achievements again.
  std::fill(Record()->achievements->begin(), Record()->achievements->end(), 0);
  g->CheckInGameAchievements();
  game.Seconds(0.9);
  shot("achievement_banner");
  game.Seconds(2);
  // The end: the last life.
  GameStateProbe::Life(*g) = 1;
  ASSERT_TRUE(Asked());
  AnswerWrong();
  ASSERT_TRUE(game.WaitUntil([g] { return g->HasEnded(); }, "the end", 6));
  game.Seconds(1.5);
  shot("end_popup");
}

}  // namespace
