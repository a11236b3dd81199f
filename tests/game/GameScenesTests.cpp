// The four game scenes as shipped, played with the kx1 book the way a child
// plays them: opened from the game state's selection, answered by taps on the
// robots, paused and resumed, and left by the end popups' buttons into
// the next scene or towards the map, the save file read back after each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/DoubleTapPlayer.h"
#include "autoplay/DragPlayer.h"
#include "autoplay/SingleTapPlayer.h"
#include "core/CustomFadeTransition.h"
#include "core/GameManager.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioSource.h"
#include "engine/events/NotificationCenter.h"
#include "engine/object/RectTransform.h"
#include "engine/object/SceneObject.h"
#include "engine/ui/Image.h"
#include "game/Bonus.h"
#include "game/GameEndPopup.h"
#include "game/PausePopup.h"
#include "game/ReviewEndPopup.h"
#include "game/Timer.h"
#include "minigames/DragAndDropGame.h"
#include "minigames/ReviewGame.h"
#include "minigames/TapGame.h"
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

constexpr const char* kPauseButton = "Canvas/PauseButton";
constexpr const char* kPausePopup = "PauseCanvas/PausePopup";
constexpr const char* kEndPopup = "GameEndPopup/Popup";
constexpr const char* kClearPopup = "StageClearPopup/Popup";
constexpr const char* kReviewPopup = "ReviewEndPopup/Popup";

HarnessOptions Kx1(int width, int height) {
  HarnessOptions options;
  options.book = "kx1";
  options.screenWidth = width;
  options.screenHeight = height;
  return options;
}

class GameScenesTest : public ::testing::Test {
 protected:
  explicit GameScenesTest(int width = 1920, int height = 1080) : game(Kx1(width, height)) {}

  void SetUp() override {
    game.Boot();
    ASSERT_TRUE(game.WaitForScene("Intro"));
    ASSERT_TRUE(SceneChangeDone());
    ASSERT_NE(Record(), nullptr);
    std::fill(Record()->tutorialStatus->begin(), Record()->tutorialStatus->end(), 1);
  }

  static GameManager& Manager() { return *GameManager::Instance(); }
  static UserData* Record() {
    UserDataManager* users = UserDataManager::Instance();
    return users && users->currentUser ? &*users->currentUser : nullptr;
  }

  // The save file as it is on disk now.
  static UserData Saved() { return game::test::GameHarness::Saved(); }

  ::testing::AssertionResult SceneChangeDone() {
    return game.WaitUntil([this] { return !game.App().GetTransition().IsRunning(); },
                          "the end of the scene change");
  }

  // The map's way into a game: the selection, then the scene of its unit type.
  ::testing::AssertionResult OpenFromMap(int unit, int stage, int type) {
    Manager().selectedUnit = unit;
    Manager().selectedDifficulty = stage;
    Manager().currentUnitType = type;
    Manager().isReloading = false;
    const Scenes scene = static_cast<Scenes>(static_cast<int>(Scenes::game1) + type - 1);
    WindowManager::ChangeScene(scene);
    if (auto r = game.WaitForScene(WindowManager::SceneName(static_cast<std::int32_t>(scene))); !r)
      return r;
    return SceneChangeDone();
  }

  // An object at `path` that shows (active in its hierarchy).
  bool Shown(const std::string& path) const {
    const engine::SceneObject* object = game.Find(path);
    return object && object->ActiveInHierarchy();
  }

  // The review's own state; none in the other games.
  ReviewGame* Review() const { return dynamic_cast<ReviewGame*>(Controller()); }

  BaseGame* Controller() const {
    engine::SceneObject* object = game.Find("Controller");
    return object ? object->GetComponent<BaseGame>() : nullptr;
  }
  // The robots' games (single tap, double tap); none elsewhere.
  TapGame* Robots() const { return dynamic_cast<TapGame*>(Controller()); }

  // Words asked so far: a tap game logs each.
  int Asked() const {
    const std::vector<std::string> lines = game.LogLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), "ask"));
  }

  ::testing::AssertionResult QuestionOpen() {
    return game.WaitUntil(
        [this] {
          const TapGame* t = Robots();
          return t && t->IsRunning() && t->CurrentCard() && Asked() > answeredAt_ &&
                 WindowManager::Instance()->gameInteractionEnabled;
        },
        "an open question", 10);
  }

  // The speaker's last word said.
  std::string LastSaid() const {
    const std::vector<std::string> lines = game.LogLines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      const std::size_t at = it->find("Saying ");
      if (at != std::string::npos) return it->substr(at + 7);
    }
    return "";
  }

  // A tap game's answer: a tap on the robot with the card asked for or on
  // another; in the double-tap game the first tap turns its card up.
  void AnswerByRobot(TapGame& t, bool right) {
    ZB_AnimatedCharacter2020* chosen = nullptr;
    for (const auto& handle : t.Characters()) {
      ZB_AnimatedCharacter2020* robot = handle.Get();
      if (robot && (t.CurrentCard()->characterHoldingThis.Get() == robot) == right) chosen = robot;
    }
    ASSERT_NE(chosen, nullptr);
    answeredAt_ = Asked();
    if (t.UnitType() == 3) {
      ASSERT_TRUE(game.Tap(chosen->Owner().Path()));
      ASSERT_TRUE(game.WaitUntil([] { return WindowManager::Instance()->gameInteractionEnabled; },
                                 "the card turned up", 3));
    }
    ASSERT_TRUE(game.Tap(chosen->Owner().Path()));
    EXPECT_FALSE(WindowManager::Instance()->gameInteractionEnabled)
        << "the tap did not reach the robot";
  }

  // Answers the open question by a tap; the speaker must have said its word.
  void Answer(bool right) {
    ASSERT_TRUE(QuestionOpen());
    if (TapGame* t = Robots()) {
      EXPECT_EQ(LastSaid(), t->CurrentCard()->key);
      AnswerByRobot(*t, right);
      return;
    }
    ADD_FAILURE() << "this scene runs no tap game";
  }

  // Right answers until the target is reached and the game has ended; the
  // number of taps.
  int PlayToTheEnd() {
    int taps = 0;
    BaseGame* g = Controller();
    while (!g->GameWon() && taps < 40) {
      Answer(true);
      if (::testing::Test::HasFatalFailure()) return taps;
      ++taps;
      game.Seconds(0.2);
    }
    EXPECT_TRUE(game.WaitUntil([g] { return g->HasEnded(); }, "the end after the target", 3));
    return taps;
  }

  // Pauses by the pause button, flips both switches off and on again, and resumes.
  void PauseAndResume() {
    BaseGame* g = Controller();
    ASSERT_TRUE(game.Tap(kPauseButton));
    ASSERT_TRUE(g->IsPaused());
    ASSERT_TRUE(game.WaitForObject(kPausePopup));
    game.Seconds(0.6);  // the popup has grown to its size
    auto* popup = game.Find(kPausePopup)->GetComponent<PausePopup>();
    const auto shows = [&](const char* part) {
      return game.Find(std::string(kPausePopup) + "/" + part)
          ->GetComponent<engine::Image>()
          ->sprite;
    };
    for (const bool on : {false, true}) {
      ASSERT_TRUE(game.Tap(std::string(kPausePopup) + "/MusicButton"));
      ASSERT_TRUE(game.Tap(std::string(kPausePopup) + "/SoundButton"));
      EXPECT_EQ(Record()->isMusicEnabled, on);
      EXPECT_EQ(Record()->isSoundEnabled, on);
      EXPECT_EQ(shows("MusicButton"), popup->spritesToToggle[on ? 2 : 3]);
      EXPECT_EQ(shows("SoundButton"), popup->spritesToToggle[on ? 0 : 1]);
      EXPECT_EQ(shows("MusicLabel"), popup->spritesToToggle[on ? 4 : 5]);
      auto* music = game.Find("Main Camera")->GetComponent<engine::AudioSource>();
      EXPECT_EQ(music->IsPlaying(), on);
    }
    // Nothing is asked while paused.
    const int asked = Asked();
    game.Seconds(2);
    EXPECT_EQ(Asked(), asked);
    ASSERT_TRUE(game.Tap(std::string(kPausePopup) + "/ResumeButton"));
    ASSERT_TRUE(game.WaitUntil([&] { return !g->IsPaused(); }, "the resume"));
    ASSERT_TRUE(game.WaitUntil([&] { return !Shown(kPausePopup); }, "the popup to close", 2));
    EXPECT_TRUE(Saved().isMusicEnabled);
  }

  // Taps a button of an open end popup once it has grown.
  void TapPopupButton(const std::string& popup, const char* button) {
    ASSERT_TRUE(game.WaitForObject(popup));
    game.Seconds(1);
    const std::string path = popup + "/Buttons/" + button;
    ASSERT_NE(game.Find(path), nullptr) << path;
    EXPECT_TRUE(game.Driver().TapReaches(*game.Find(path))) << path << " is covered";
    ASSERT_TRUE(game.Tap(path));
  }

  // How often a scene of that name has been loaded.
  int Loads(const std::string& scene) const {
    const std::vector<std::string> lines = game.LogLines();
    return static_cast<int>(
        std::count(lines.begin(), lines.end(), "Valid path found!" + scene + ".scene.json"));
  }

  // Waits for the scene change the last button started, into a new `scene`
  // (loaded `before` times until then) with a game not yet over.
  void ArriveIn(const std::string& scene, int before) {
    ASSERT_TRUE(game.WaitUntil([&] { return Loads(scene) > before; }, "a load of " + scene, 3));
    ASSERT_TRUE(SceneChangeDone());
    ASSERT_TRUE(game.WaitForScene(scene));
    ASSERT_TRUE(game.WaitUntil(
        [this] {
          const auto* g =
              game.Find("Controller") ? game.Find("Controller")->GetComponent<BaseGame>() : nullptr;
          return g && !g->HasEnded();
        },
        "the new scene's game", 1));
  }

  // No error logged but the map's own absence (its scene is not built yet).
  void ExpectNoErrors() const {
    for (const std::string& line : game.LogLines(engine::LogLevel::Error))
      if (line.find("\"LevelSelection\"") == std::string::npos) ADD_FAILURE() << line;
  }

  static std::vector<std::int32_t> Completed(std::initializer_list<int> units) {
    std::vector<std::int32_t> out(Record()->completedUnits->size(), 0);
    for (int u : units) out[static_cast<std::size_t>(u - 1)] = 1;
    return out;
  }

  GameHarness game;
  int answeredAt_ = -1;  // words asked before the last answer of a tap game
};

// Unit 1 from the map through its three stages, each next button reloading
// the scene without the wipe, and stage 3's next opening unit 2's game.
TEST_F(GameScenesTest, UnitOnePlayedThroughItsStagesIntoTheNextGame) {
  Record()->currentUnit = 1;
  Record()->currentStage = 1;
  std::fill(Record()->achievements->begin(), Record()->achievements->end(), 0);
  ASSERT_TRUE(OpenFromMap(1, 1, 1));
  // From the map the white wipe sweeps off first; the game waits for it.
  EXPECT_FALSE(Controller()->IsRunning());
  for (const char* popup : {kPausePopup, kEndPopup, kClearPopup})
    EXPECT_FALSE(Shown(popup)) << popup << " shows at the start";
  ASSERT_TRUE(QuestionOpen());

  for (int stage = 1; stage <= 3; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    BaseGame* g = Controller();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->CurrentDifficulty(), stage);
    EXPECT_EQ(g->IsReview(), false);
    const bool timed = stage >= 2;
    EXPECT_EQ(Shown("Canvas/Hud/TimerBar"), timed);
    EXPECT_EQ(Shown("Canvas/Hud/BonusMeter"), timed);
    if (timed) {
      EXPECT_TRUE(game.Find("Canvas/Hud/TimerBar")->GetComponent<Timer>()->timerStarted);
    }
    EXPECT_TRUE(game.Driver().TapReaches(*game.Find(kPauseButton)));

    // A wrong answer in stages 1 and 2; stage 3 is played without a mistake.
    if (stage < 3) {
      Answer(false);
      game.Seconds(1.1);
    }
    if (stage == 1) {
      ASSERT_NO_FATAL_FAILURE(PauseAndResume());
    }
    const int taps = PlayToTheEnd();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(g->HasEnded());
    EXPECT_TRUE(g->GameWon());
    EXPECT_EQ(g->CurrentScore(), g->CurrentGoal());
    // Seven cards, each worth two at its first right answer and one after.
    EXPECT_GE(taps, g->CurrentGoal() - 7);
    EXPECT_LT(taps, g->CurrentGoal());
    const char* popup = stage == 3 ? kClearPopup : kEndPopup;
    ASSERT_TRUE(game.WaitForObject(popup));
    // Stage 1 earns nothing; stage 2 no bonus used and half the time left
    // (not "no mistake"); stage 3 no mistake. Each is saved as it is earned.
    const std::vector<std::int32_t> earned = *Saved().achievements;
    if (stage == 1) {
      EXPECT_TRUE(g->RuntimeAchievements().empty());
      EXPECT_EQ(std::count(earned.begin(), earned.end(), 1), 0);
    }
    if (stage == 2) {
      EXPECT_EQ(earned[1], 0);
      EXPECT_EQ(earned[2], 1);
      EXPECT_EQ(earned[3], 1);
      EXPECT_NE(std::find(g->RuntimeAchievements().begin(), g->RuntimeAchievements().end(),
                          g->allAchievementSprites[2]),
                g->RuntimeAchievements().end());
    }
    if (stage == 3) {
      EXPECT_EQ(earned[1], 1);
      EXPECT_EQ(*Saved().completedUnits, Completed({1}));
      EXPECT_NE(std::find(g->RuntimeAchievements().begin(), g->RuntimeAchievements().end(),
                          g->allAchievementSprites[1]),
                g->RuntimeAchievements().end());
    }
    EXPECT_EQ(earned, *Record()->achievements);

    const int singleLoads = Loads("SingleTapGame");
    const int dragLoads = Loads("DragAndDropGame");
    TapPopupButton(popup, "Next");
    ASSERT_FALSE(HasFatalFailure());
    const UserData saved = Saved();
    if (stage < 3) {
      EXPECT_EQ(saved.currentUnit, 1);
      EXPECT_EQ(saved.currentStage, stage + 1);
      EXPECT_TRUE(Manager().isReloading);
      ArriveIn("SingleTapGame", singleLoads);
      ASSERT_FALSE(HasFatalFailure());
      // A reload skips the wipe: the game runs at once, or after its girders come in.
      ASSERT_TRUE(game.WaitUntil([this] { return Controller() && Controller()->IsRunning(); },
                                 "the reloaded game to run", 3));
      EXPECT_FALSE(Manager().isReloading);
    } else {
      EXPECT_EQ(saved.currentUnit, 2);
      EXPECT_EQ(saved.currentStage, 1);
      EXPECT_EQ(*saved.completedUnits, Completed({1}));
      ArriveIn("DragAndDropGame", dragLoads);
      ASSERT_FALSE(HasFatalFailure());
      EXPECT_EQ(Manager().selectedUnit, 2);
      EXPECT_EQ(Manager().selectedDifficulty, 1);
      auto* next = dynamic_cast<DragAndDropGame*>(Controller());
      ASSERT_NE(next, nullptr);
      ASSERT_TRUE(game.WaitUntil([next] { return next->IsRunning() && next->CurrentCard(); },
                                 "the first word of the drag-and-drop game", 10));
      EXPECT_EQ(next->CurrentUnit(), 2);
      EXPECT_EQ(next->CurrentDifficulty(), 1);
      // Unit 2's cards.
      EXPECT_EQ(next->OverallCards().size(), 8u);
      EXPECT_EQ(LastSaid(), next->CurrentCard()->key);
    }
  }
  ExpectNoErrors();
}

// A new player sees the game's tutorial played on the scene the first time,
// and the stage tutorial at the first timed stage; a tap starts the game.
TEST_F(GameScenesTest, TheTutorialsShowOnceAndATapStartsTheGame) {
  struct Case {
    int stage;
    int entry;  // the tutorial entry shown
    const char* what;
  };
  for (const Case& c : {Case{1, 1, "the game's"}, Case{2, 0, "the stage's"}}) {
    SCOPED_TRACE(c.what);
    if (c.stage == 1)
      std::fill(Record()->tutorialStatus->begin(), Record()->tutorialStatus->end(), 0);
    Record()->currentUnit = 1;
    Record()->currentStage = c.stage;
    ASSERT_TRUE(OpenFromMap(1, c.stage, 1));
    const std::string tutorial = "Canvas/Hud/TutorialRenderer";
    ASSERT_TRUE(game.WaitForObject(tutorial));
    // The wipe sweeps off first, then the tutorial waits above the blocker.
    const engine::SceneObject* wipe = game.Find("Canvas/Hud/TransitionIn");
    ASSERT_TRUE(game.WaitUntil(
        [wipe] { return wipe->GetTransform().LocalPosition().y <= -BaseGame::kTransitionY; },
        "the wipe to go", 3));
    game.Frames(1);
    EXPECT_EQ(Controller()->TutorialPlaying(), c.entry);
    EXPECT_TRUE(Controller()->tutorialHand->IsPlaying());
    EXPECT_TRUE(Shown("Canvas/Hud/DisablerOverlay"));
    EXPECT_FALSE(Controller()->IsRunning());
    EXPECT_FALSE(game.Driver().TapReaches(*game.Find(kPauseButton)));
    ASSERT_TRUE(game.Tap(tutorial));
    ASSERT_TRUE(QuestionOpen());
    EXPECT_FALSE(Shown(tutorial));
    EXPECT_FALSE(Shown("Canvas/Hud/TutorialHand"));
    EXPECT_FALSE(Shown("Canvas/Hud/DisablerOverlay"));
    EXPECT_EQ((*Saved().tutorialStatus)[static_cast<std::size_t>(c.entry)], 1);
  }
}

// The pause popup's replay opens the same stage again at once, without the
// wipe, the player's place unchanged; the end popup's replay does the same.
TEST_F(GameScenesTest, ReplayFromThePauseAndTheEndPopupsOpensTheStageAgain) {
  Record()->currentUnit = 1;
  Record()->currentStage = 2;
  ASSERT_TRUE(OpenFromMap(1, 2, 1));
  Answer(true);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(game.Tap(kPauseButton));
  ASSERT_TRUE(game.WaitForObject(kPausePopup));
  game.Seconds(0.6);
  int loads = Loads("SingleTapGame");
  ASSERT_TRUE(game.Tap(std::string(kPausePopup) + "/ReplayButton"));
  ArriveIn("SingleTapGame", loads);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(game.WaitUntil([this] { return Controller()->IsRunning(); }, "the replay", 3));
  EXPECT_EQ(Controller()->CurrentDifficulty(), 2);
  EXPECT_EQ(Controller()->CurrentScore(), 0);
  EXPECT_FALSE(Shown(kPausePopup));

  PlayToTheEnd();
  ASSERT_FALSE(HasFatalFailure());
  loads = Loads("SingleTapGame");
  TapPopupButton(kEndPopup, "Replay");
  ASSERT_FALSE(HasFatalFailure());
  ArriveIn("SingleTapGame", loads);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Controller()->CurrentDifficulty(), 2);
  const UserData saved = Saved();
  EXPECT_EQ(saved.currentUnit, 1);
  EXPECT_EQ(saved.currentStage, 2);
  ExpectNoErrors();
}

// At a timed stage every unit game pours one fifth of the bonus gauge in
// for each right answer: five in a row earn a bonus. Answered as the bot
// answers, by its taps and drags.
TEST_F(GameScenesTest, EachRightAnswerFillsAFifthOfTheBonusGauge) {
  struct Case {
    const char* game;
    int unit;
    int type;
    std::unique_ptr<GamePlayer> player;
  };
  Case cases[] = {{"single tap", 1, 1, std::make_unique<SingleTapPlayer>()},
                  {"drag and drop", 2, 2, std::make_unique<DragPlayer>()},
                  {"double tap", 3, 3, std::make_unique<DoubleTapPlayer>()}};
  engine::Random random(7);
  for (Case& c : cases) {
    SCOPED_TRACE(c.game);
    Record()->currentBonus = 0;
    ASSERT_TRUE(OpenFromMap(c.unit, 2, c.type));
    BaseGame* g = Controller();
    ASSERT_NE(g, nullptr);
    const Bonus* bonus = g->bonusScript.Get();
    ASSERT_NE(bonus, nullptr);
    for (const int expected : {20, 40}) {
      ASSERT_TRUE(game.WaitUntil([&] { return c.player->Ready(*g); }, "a word to answer", 10));
      std::string error;
      ASSERT_TRUE(c.player->Answer(*g, true, game.Driver(), random, error)) << error;
      EXPECT_EQ(bonus->liquidLevel, expected);
    }
    EXPECT_EQ(Record()->currentBonus, 0) << "no bonus stored before the gauge is full";
  }
}

// A game that cannot put a card on screen (no robot templates loaded, or a
// level line without card keys) tells the grown-up in plain words and goes
// back to the map, instead of showing an empty stage for ever.
TEST_F(GameScenesTest, AGameThatCannotDealTellsTheGrownUpAndGoesToTheMap) {
  const auto robots = Manager().AllCharacters;
  struct Case {
    const char* what;
    int unit;
    int type;
    bool noRobots;
  };
  for (const Case& c :
       {Case{"single tap without robots", 1, 1, true},
        Case{"single tap without cards", 1, 1, false},
        Case{"double tap without robots", 3, 3, true}, Case{"review without robots", 4, 4, true},
        Case{"review without cards", 4, 4, false}}) {
    SCOPED_TRACE(c.what);
    Manager().AllCharacters = robots;
    if (c.noRobots) Manager().AllCharacters.fill(nullptr);
    const std::vector<std::string> kept = Manager().LevelData();
    std::vector<std::string> lines = kept;
    std::string& line = lines[static_cast<std::size_t>(c.unit)];
    if (!c.noRobots) line = line.substr(0, line.rfind(',') + 1);
    Manager().SetLevelData(lines);
    const auto count = [this](const std::string& text) {
      const std::vector<std::string> lines = game.LogLines();
      return std::count(lines.begin(), lines.end(), text);
    };
    const auto asked = count("ask");
    const auto maps = count("Change scene to LevelSelection");
    ASSERT_TRUE(OpenFromMap(c.unit, 1, c.type));
    EXPECT_TRUE(game.WaitUntil([&] { return count("Change scene to LevelSelection") > maps; },
                               "the way to the map", 15));
    EXPECT_TRUE(game.LogContains("This game cannot be played: "));
    bool told = false;
    for (const auto& notice : GameRuntime::Notices().All())
      told = told || notice.reason == "cannot-deal";
    EXPECT_TRUE(told);
    EXPECT_EQ(count("ask"), asked) << "a word was asked with nothing on screen";
    ASSERT_TRUE(game.WaitForScene("LevelSelection"));
    ASSERT_TRUE(SceneChangeDone());
    Manager().SetLevelData(kept);
  }
  Manager().AllCharacters = robots;
}

// A stage 2 that runs out of time: the popup without next, the map button
// asks for the level map and keeps the player's place.
TEST_F(GameScenesTest, ALostStageGoesToTheMapAndKeepsThePlace) {
  Record()->currentUnit = 1;
  Record()->currentStage = 2;
  ASSERT_TRUE(OpenFromMap(1, 2, 1));
  Answer(true);
  ASSERT_FALSE(HasFatalFailure());
  BaseGame* g = Controller();
  ASSERT_TRUE(game.WaitUntil([&] { return g->HasEnded(); }, "the bar to run out", 100));
  EXPECT_FALSE(g->GameWon());
  ASSERT_TRUE(game.WaitForObject(kEndPopup));
  EXPECT_FALSE(Shown(std::string(kEndPopup) + "/Buttons/Next"));
  TapPopupButton(kEndPopup, "Map");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(game.LogContains("Change scene to LevelSelection"));
  const UserData saved = Saved();
  EXPECT_EQ(saved.currentUnit, 1);
  EXPECT_EQ(saved.currentStage, 2);
  EXPECT_EQ(*saved.completedUnits, Completed({}));
}

// The review after unit 3: right answers, a wrong one, one left to run out,
// a pause; the popup keeps the trophy and the map moves the player on.
TEST_F(GameScenesTest, AReviewPlayedToItsEndAndLeftByTheMap) {
  Record()->currentUnit = 4;
  Record()->currentStage = 1;
  for (int u : {0, 1, 2}) (*Record()->completedUnits)[static_cast<std::size_t>(u)] = 1;
  ASSERT_TRUE(OpenFromMap(4, 1, 4));
  for (const char* popup : {kPausePopup, kReviewPopup})
    EXPECT_FALSE(Shown(popup)) << popup << " shows at the start";
  // The review scene has no unit popups.
  EXPECT_EQ(game.Find(kEndPopup), nullptr);
  EXPECT_EQ(game.Find(kClearPopup), nullptr);
  ReviewGame* g = Review();
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(g->IsReview());
  EXPECT_EQ(g->OverallCards().size(), 12u);
  int right = 0;
  int words = 0;
  while (!g->HasEnded() && words < 30) {
    ASSERT_TRUE(
        game.WaitUntil([g] { return g->QuestionOpen() || g->HasEnded(); }, "a word asked", 40));
    if (g->HasEnded()) break;
    EXPECT_EQ(LastSaid(), g->CurrentCard()->key);
    if (words == 2) {
      ASSERT_TRUE(game.Tap(kPauseButton));
      ASSERT_TRUE(g->IsPaused());
      ASSERT_TRUE(game.WaitForObject(kPausePopup));
      game.Seconds(0.6);
      ASSERT_TRUE(game.Tap(std::string(kPausePopup) + "/ResumeButton"));
      ASSERT_TRUE(game.WaitUntil([&] { return !g->IsPaused(); }, "the resume"));
    }
    // Right answers, then every third word one left to run out.
    auto* holder =
        dynamic_cast<ZB_AnimatedCharacter2020*>(g->CurrentCard()->characterHoldingThis.Get());
    ASSERT_NE(holder, nullptr);
    if (words % 3 == 2) {
      game.Seconds(8.2);
    } else {
      game.App().GetNotifications().Post(holder->Owner(), "OnCharacterTap");
      ++right;
    }
    ++words;
    ASSERT_TRUE(game.WaitUntil([g] { return !g->QuestionOpen(); }, "the answer", 1));
    ASSERT_TRUE(
        game.WaitUntil([g] { return g->QuestionOpen() || g->HasEnded(); }, "the next word", 12));
  }
  ASSERT_TRUE(g->HasEnded());
  EXPECT_EQ(words, 9);
  EXPECT_EQ(right, 6);
  EXPECT_GT(g->CurrentScore(), 0);
  ASSERT_TRUE(game.WaitForObject(kReviewPopup));
  UserData saved = Saved();
  EXPECT_EQ(*saved.completedUnits, Completed({1, 2, 3, 4}));
  EXPECT_EQ((*saved.trophies)[0], g->CurrentScore());
  TapPopupButton(kReviewPopup, "Map");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(game.LogContains("Change scene to LevelSelection"));
  saved = Saved();
  EXPECT_EQ(saved.currentUnit, 5);
  EXPECT_EQ(saved.currentStage, 1);
  ExpectNoErrors();
}

// The final review done completes the whole book: the course achievements
// are earned there, as the course ends with a review and not with a unit.
TEST_F(GameScenesTest, TheFinalReviewEarnsTheWholeBookAchievement) {
  const int last = static_cast<int>(Record()->completedUnits->size());
  Record()->currentUnit = last;
  Record()->currentStage = 1;
  std::fill(Record()->achievements->begin(), Record()->achievements->end(), 0);
  for (int u = 0; u < last - 1; ++u) (*Record()->completedUnits)[static_cast<std::size_t>(u)] = 1;
  ASSERT_TRUE(OpenFromMap(last, 1, 4));
  auto* g = dynamic_cast<ReviewGame*>(Controller());
  ASSERT_NE(g, nullptr);
  // A review ends when its three lives are lost: three taps on robots
  // without the asked card, as their touch dispatchers post them.
  for (int miss = 0; miss < ReviewGame::kLifeCount && !g->HasEnded(); ++miss) {
    ASSERT_TRUE(
        game.WaitUntil([g] { return g->QuestionOpen() || g->HasEnded(); }, "a word asked", 40));
    if (g->HasEnded()) break;
    const CardHolder* asked =
        g->CurrentCard() ? g->CurrentCard()->characterHoldingThis.Get() : nullptr;
    ReviewGame::Robot* other = nullptr;
    for (const auto& h : g->CharactersInScene())
      if (h.Get() && h.Get() != asked) other = h.Get();
    ASSERT_NE(other, nullptr);
    game.App().GetNotifications().Post(other->Owner(), "OnCharacterTap");
    ASSERT_TRUE(game.WaitUntil([g] { return !g->QuestionOpen(); }, "the wrong answer taken", 2));
  }
  ASSERT_TRUE(game.WaitUntil([g] { return g->HasEnded(); }, "the end of the review", 15));
  ASSERT_TRUE(game.WaitForObject(kReviewPopup));
  const UserData saved = Saved();
  EXPECT_EQ(std::count(saved.completedUnits->begin(), saved.completedUnits->end(), 1), last);
  EXPECT_EQ((*saved.achievements)[9], 1);
  EXPECT_EQ((*saved.achievements)[10], 1);
  EXPECT_NE(std::find(g->RuntimeAchievements().begin(), g->RuntimeAchievements().end(),
                      g->allAchievementSprites[10]),
            g->RuntimeAchievements().end());
}

// ---------------------------------------------------------------- pictures

// Pictures of the scenes for a person to look at, written only when
// WW_GAME_SCENE_SHOTS names a folder.
class GameScenesLook : public GameScenesTest {
 protected:
  explicit GameScenesLook(int width = 1920, int height = 1080) : GameScenesTest(width, height) {}

  void SetUp() override {
    const char* folder = std::getenv("WW_GAME_SCENE_SHOTS");
    if (!folder) GTEST_SKIP() << "set WW_GAME_SCENE_SHOTS to a folder for the pictures";
    folder_ = folder;
    std::filesystem::create_directories(folder_);
    GameScenesTest::SetUp();
  }

  void Shot(const std::string& name) {
    game.Frames(1);
    ASSERT_TRUE(game.Screenshot((folder_ / (name + ".png")).string()));
  }

  std::filesystem::path folder_;
};

TEST_F(GameScenesLook, EveryStageAndPopup) {
  Record()->currentUnit = 1;
  Record()->currentStage = 1;
  std::fill(Record()->achievements->begin(), Record()->achievements->end(), 0);
  Manager().selectedUnit = 1;
  Manager().selectedDifficulty = 1;
  Manager().currentUnitType = 1;
  // A new player: the game's tutorial now, the stage tutorial at stage 2.
  std::fill(Record()->tutorialStatus->begin(), Record()->tutorialStatus->end(), 0);
  WindowManager::ChangeScene(Scenes::game1);
  ASSERT_TRUE(game.WaitForScene("SingleTapGame"));
  ASSERT_TRUE(SceneChangeDone());
  game.Seconds(1.2);  // the wipe halfway
  Shot("stage1_wipe");
  ASSERT_TRUE(game.WaitForObject("Canvas/Hud/TutorialRenderer"));
  game.Seconds(1);
  Shot("stage1_tutorial");
  ASSERT_TRUE(game.Tap("Canvas/Hud/TutorialRenderer"));
  ASSERT_TRUE(QuestionOpen());
  game.Seconds(0.5);
  Shot("stage1_hud");
  ASSERT_TRUE(game.Tap(kPauseButton));
  game.Seconds(0.7);
  Shot("pause_on");
  ASSERT_TRUE(game.Tap(std::string(kPausePopup) + "/MusicButton"));
  ASSERT_TRUE(game.Tap(std::string(kPausePopup) + "/SoundButton"));
  Shot("pause_off");
  ASSERT_TRUE(game.Tap(std::string(kPausePopup) + "/MusicButton"));
  ASSERT_TRUE(game.Tap(std::string(kPausePopup) + "/SoundButton"));
  ASSERT_TRUE(game.Tap(std::string(kPausePopup) + "/ResumeButton"));
  ASSERT_TRUE(game.WaitUntil([this] { return !Controller()->IsPaused(); }, "the resume"));
  PlayToTheEnd();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(game.WaitForObject(kEndPopup));
  game.Seconds(1.2);
  Shot("stage1_won");

  for (int stage = 2; stage <= 3; ++stage) {
    const int loads = Loads("SingleTapGame");
    TapPopupButton(kEndPopup, "Next");
    ASSERT_FALSE(HasFatalFailure());
    ArriveIn("SingleTapGame", loads);
    ASSERT_FALSE(HasFatalFailure());
    if (stage == 2) {
      ASSERT_TRUE(game.WaitForObject("Canvas/Hud/TutorialRenderer"));
      Shot("stage2_tutorial");
      ASSERT_TRUE(game.Tap("Canvas/Hud/TutorialRenderer"));
    }
    ASSERT_TRUE(QuestionOpen());
    Answer(true);
    game.Seconds(1.1);
    Answer(true);
    game.Seconds(0.5);
    Shot("stage" + std::to_string(stage) + "_hud");
    // The speaker says the word again and spells it in its bubble.
    ASSERT_TRUE(QuestionOpen());
    ASSERT_TRUE(game.Tap("Canvas/SpeakerButton"));
    game.Seconds(0.6);
    Shot("stage" + std::to_string(stage) + "_speaker");
    if (stage == 2) {
      PlayToTheEnd();
      ASSERT_FALSE(HasFatalFailure());
      ASSERT_TRUE(game.WaitForObject(kEndPopup));
      game.Seconds(1.2);
      Shot("stage2_won_achievements");
    }
  }
  PlayToTheEnd();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(game.WaitForObject(kClearPopup));
  game.Seconds(1.2);
  Shot("stage3_clear");

  // A lost stage 2 with achievements: none used, bonus full.
  std::fill(Record()->achievements->begin(), Record()->achievements->end(), 0);
  ASSERT_TRUE(OpenFromMap(1, 2, 1));
  ASSERT_TRUE(QuestionOpen());
  BaseGame* g = Controller();
  ASSERT_TRUE(game.WaitUntil([&] { return g->HasEnded(); }, "the bar to run out", 100));
  game.Seconds(1.2);
  Shot("stage2_lost");
}

TEST_F(GameScenesLook, TheReviewAndItsBadges) {
  Record()->currentUnit = 4;
  ASSERT_TRUE(OpenFromMap(4, 1, 4));
  ReviewGame* g = Review();
  ASSERT_TRUE(game.WaitUntil([g] { return g->QuestionOpen(); }, "a word asked", 40));
  auto* holder =
      dynamic_cast<ZB_AnimatedCharacter2020*>(g->CurrentCard()->characterHoldingThis.Get());
  game.App().GetNotifications().Post(holder->Owner(), "OnCharacterTap");
  game.Seconds(0.5);
  Shot("review_hud");
  ASSERT_TRUE(game.WaitUntil([g] { return g->QuestionOpen(); }, "the next word", 12));
  ASSERT_TRUE(game.Tap(kPauseButton));
  game.Seconds(0.7);
  Shot("review_pause");
  ASSERT_TRUE(game.Tap(std::string(kPausePopup) + "/ResumeButton"));
  ASSERT_TRUE(game.WaitUntil([&] { return !g->IsPaused(); }, "the resume"));
  // The game's own end (its last life), then the popup filled again at each
  // of kx1's thresholds.
  GameStateProbe::Life(*g) = 1;
  ASSERT_TRUE(game.WaitUntil([g] { return g->QuestionOpen(); }, "a word asked", 12));
  game.Seconds(8.2);
  ASSERT_TRUE(game.WaitForObject(kReviewPopup, 8));
  auto* popup = game.Find(kReviewPopup)->GetComponent<ReviewEndPopup>();
  const std::vector<std::shared_ptr<const engine::Sprite>> earned = {g->allAchievementSprites[1],
                                                                     g->allAchievementSprites[9]};
  for (const int score : {0, 500, 1500, 3000, 5000}) {
    popup->UpdateReviewDisplay(score, "Review 1", score == 5000 ? earned : decltype(earned){});
    game.Seconds(1.2);
    Shot("review_score_" + std::to_string(score));
  }
}

class GameScenesNarrowLook : public GameScenesLook {
 protected:
  GameScenesNarrowLook() : GameScenesLook(1440, 1080) {}
};

TEST_F(GameScenesNarrowLook, StageTwoAndItsPopupAtFourByThree) {
  Record()->currentUnit = 1;
  Record()->currentStage = 2;
  ASSERT_TRUE(OpenFromMap(1, 2, 1));
  ASSERT_TRUE(QuestionOpen());
  Answer(true);
  game.Seconds(0.5);
  Shot("narrow_stage2_hud");
  ASSERT_TRUE(game.Tap(kPauseButton));
  game.Seconds(0.7);
  Shot("narrow_pause");
  ASSERT_TRUE(game.Tap(std::string(kPausePopup) + "/ResumeButton"));
  ASSERT_TRUE(game.WaitUntil([this] { return !Controller()->IsPaused(); }, "the resume"));
  PlayToTheEnd();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(game.WaitForObject(kEndPopup));
  game.Seconds(1.2);
  Shot("narrow_stage2_won");
}

}  // namespace
