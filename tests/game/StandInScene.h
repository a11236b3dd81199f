// A game scene built in code around the stand-in game (a test fixture), as a scene file would
// lay it out: the camera with the music source, a canvas with the three
// answer buttons, the tutorial picture and the overlays, the meters, the
// bars, the speaker and the popups. The booted fixture book gives the level
// list, the settings and the player record; scene changes are recorded.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/TouchDispatcher.h"
#include "core/WindowManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Bonus.h"
#include "game/GameEndPopup.h"
#include "game/PausePopup.h"
#include "game/ReviewEndPopup.h"
#include "game/RoundTimer.h"
#include "game/Score.h"
#include "game/Speaker.h"
#include "game/Timer.h"
#include "progress/SerialiseHelper.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "tests/fixtures/harness/GameHarness.h"
#include "tests/fixtures/harness/StandInGame.h"

namespace standin {

using SpritePtr = std::shared_ptr<const engine::Sprite>;

// A 4 by 4 texture with every channel full. Texture and sprite share the name, so sprites that
// look alike can still be told apart.
inline SpritePtr MakeSprite(const std::string& name) {
  return engine::Sprite::FromTexture(engine::Texture::Solid(4, 4, 0xffffffffu, name), name);
}

// The stand-in with its scene changes written down instead of made: the
// fixture's bundle holds no game or map scenes.
class RecordingGame : public StandInGame {
  ENGINE_COMPONENT(RecordingGame)

 public:
  // Names in the order the changes were asked for. Each Build() adds a new controller, so the list
  // starts empty with every scene.
  std::vector<std::string> scenes;

 protected:
  void ChangeSceneTo(WindowManager::GameScenes scene) override {
    scenes.push_back(WindowManager::SceneName(static_cast<std::int32_t>(scene)));
  }
};

// Where a game starts: the game state's selection and the player's place.
struct Selection {
  // The defaults open the first stage of unit 1. Select() copies these values into the game state,
  // where `stage` becomes selectedDifficulty and `type` becomes currentUnitType.
  int unit = 1;
  int stage = 1;
  int type = 1;
  bool reloading = true;      // straight in, no wipe-out
  bool tutorialsSeen = true;  // no tutorial in the way
};

// The constructor boots the fixture book once, and Open() then builds a scene by hand as often as
// a test needs. The raw pointers below are set by Build() and belong to the latest scene, so one
// kept from an earlier scene must not be used.
class StandInTest : public ::testing::Test {
 protected:
  // Fatal assertions cannot be used in a constructor, so the result is kept in `booted` for
  // SetUp() to check.
  StandInTest() {
    game.Boot();
    booted = game.WaitForScene("Intro");
  }

  void SetUp() override {
    ASSERT_TRUE(booted);
    ASSERT_NE(Record(), nullptr);
    // Pins the size of the fixture's level list, so a changed book fails here first and not
    // somewhere inside a test.
    ASSERT_EQ(Manager().LevelData().size(), 7u);
  }

  static GameManager& Manager() { return *GameManager::Instance(); }
  // Null when there is no user manager or no current user. The pointer leads into the manager's
  // own record, so changes through it are changes to the live record; Saved() reads the disk
  // instead.
  static UserData* Record() {
    UserDataManager* users = UserDataManager::Instance();
    return users && users->currentUser ? &*users->currentUser : nullptr;
  }
  static WindowManager& Windows() { return *WindowManager::Instance(); }

  // The save file as it is on disk now.
  static UserData Saved() { return game::test::GameHarness::Saved(); }

  // Closes the scene shown and opens a new stand-in scene; the game starts on
  // the next frame.
  RecordingGame& Open(const Selection& at) {
    // The selection has to come first, because Build() already runs the frame in which the
    // controller starts.
    Select(at);
    return Build();
  }

  // Needs a loaded player record when tutorialsSeen is set. Clearing that flag does not reset
  // anything: tutorials marked as seen by an earlier call stay seen. Nothing is saved to disk
  // here.
  void Select(const Selection& at) {
    Manager().selectedUnit = at.unit;
    Manager().selectedDifficulty = at.stage;
    Manager().currentUnitType = at.type;
    Manager().isReloading = at.reloading;
    if (at.tutorialsSeen)
      std::fill(Record()->tutorialStatus->begin(), Record()->tutorialStatus->end(), 1);
  }

  // A scene for whatever the game state holds now.
  RecordingGame& Build() {
    engine::World& world = game.App().GetWorld();
    if (engine::Scene* shown = world.ActiveScene()) world.UnloadScene(*shown);
    game.Frames(1);
    engine::Scene& scene = game.CreateScene("StandIn");
    engine::SceneObject& camera = scene.CreateObject("Main Camera");
    camera.AddComponent<engine::Camera>();
    camera.AddComponent<AudioManager>();
    music = &camera.AddComponent<engine::AudioSource>();
    // Keeps the source from playing by itself; it is handed to the controller as aSource below.
    music->playOnAwake = false;

    engine::SceneObject& canvas = scene.CreateObject("Canvas", nullptr, true);
    canvas.AddComponent<engine::Canvas>();
    canvas.GetRectTransform()->sizeDelta = {1920, 1080};
    // A test may build more than one scene, and without this the lists would still hold the old
    // scene's buttons and images in front.
    buttons.clear();
    images.clear();
    for (int i = 0; i < 3; ++i) {
      engine::SceneObject& answer = canvas.CreateChild("Answer" + std::to_string(i), true);
      answer.GetRectTransform()->sizeDelta = {360, 360};
      // The centres lie at x = -520, 0 and 520. With a width of 360 that leaves a gap of 160
      // between neighbours, so a tap on one answer cannot land on another.
      answer.GetTransform().SetLocalPosition({-520.0f + 520.0f * static_cast<float>(i), -120, 0});
      images.push_back(&answer.AddComponent<engine::Image>());
      buttons.push_back(&answer.AddComponent<engine::Button>());
    }
    // As large as the canvas; the controller gets it as its transitionIn.
    engine::SceneObject& wipe = canvas.CreateChild("TransitionIn", true);
    wipe.GetRectTransform()->sizeDelta = {1920, 1080};
    engine::SceneObject& disabler = canvas.CreateChild("Disabler", true);
    disabler.GetRectTransform()->sizeDelta = {100, 100};
    engine::SceneObject& alert = canvas.CreateChild("LevelAlert", true);
    alertImage = &alert.AddComponent<engine::Image>();

    engine::SceneObject& bar = canvas.CreateChild("Timer", true);
    timer = &bar.AddComponent<Timer>();
    engine::SceneObject& barFill = bar.CreateChild("Liquid", true);
    timer->liquid = &barFill.AddComponent<engine::Image>();
    timer->liquid->type = engine::ImageType::Filled;
    // The round timer below posts a different name, so the run-outs of the two bars can be told
    // apart.
    timer->timerUpNotificationName = "OnTimerUp";
    engine::SceneObject& roundBar = canvas.CreateChild("RoundTimer", true);
    round = &roundBar.AddComponent<RoundTimer>();
    round->liquid = &roundBar.CreateChild("Liquid", true).AddComponent<engine::Image>();
    round->scoreText = &roundBar.CreateChild("Points", true).AddComponent<engine::Text>();
    round->timerUpNotificationName = "OnRoundTimerUp";
    engine::SceneObject& meter = canvas.CreateChild("Score", true);
    scoreMeter = &meter.AddComponent<Score>();
    scoreMeter->scoreAchieveNotificationName = "OnScoreAchieved";
    engine::SceneObject& bonusMeter = canvas.CreateChild("Bonus", true);
    bonus = &bonusMeter.AddComponent<Bonus>();
    bonus->purpleButton = &bonusMeter.CreateChild("Spend", true);
    speaker = &canvas.CreateChild("Speaker", true).AddComponent<Speaker>();
    pause = &canvas.CreateChild("PausePopup", true).AddComponent<PausePopup>();
    endPopup = &canvas.CreateChild("GameEndPopup", true).AddComponent<GameEndPopup>();
    // Same component type as the end popup, but a separate object, so a test can see which of the
    // two the game used.
    clearPopup = &canvas.CreateChild("StageClearPopup", true).AddComponent<GameEndPopup>();
    reviewPopup = &canvas.CreateChild("ReviewEndPopup", true).AddComponent<ReviewEndPopup>();

    // Over everything else, as the tutorial picture is.
    engine::SceneObject& tutorial = canvas.CreateChild("Tutorial", true);
    tutorial.GetRectTransform()->sizeDelta = {800, 600};
    tutorialImage = &tutorial.AddComponent<engine::Image>();
    auto& dispatcher = tutorial.AddComponent<TouchDispatcher>();
    // Releasing a touch on the picture sends this name, which is how a tap reaches the game.
    dispatcher.touchUpEventToDispatch = "OnTutorialTap";

    // Added last, when all the objects it refers to exist, and wired up before the next frame
    // runs.
    controller = &scene.CreateObject("Controller").AddComponent<RecordingGame>();
    RecordingGame& g = *controller;
    g.bonusScript = bonus;
    g.scoreScript = scoreMeter;
    g.timerScript = timer;
    g.roundTimerScript = round;
    g.speakerScript = speaker;
    g.transitionIn = &wipe;
    g.levelAlertSprites = {MakeSprite("stage1"), MakeSprite("stage2"), MakeSprite("stage3")};
    g.levelAlertOverlay = alertImage;
    g.disablerOverlay = &disabler;
    g.tutorialRenderer = tutorialImage;
    g.aSource = music;
    g.pausePopup = pause;
    g.gameEndPopup = endPopup;
    g.stageClearPopup = clearPopup;
    g.allAchievementSprites = achievementSprites;
    // Buttons and images are added in the same order, so index i means the same answer in both
    // lists and in the object name.
    for (engine::Button* b : buttons) g.answerButtons.emplace_back(b);
    for (engine::Image* i : images) g.answerImages.emplace_back(i);
    g.reviewEndPopup = reviewPopup;
    // Runs the controller's first frame with every reference set. Moving it above the assignments
    // would start the game on empty fields.
    game.Frames(1);
    return g;
  }

  // The answer button that shows the asked card, or another.
  int Slot(bool right) const {
    // Returns the first match. With shown cards dog, cat, sun and cat asked, Slot(true) is 1 and
    // Slot(false) is 0. The result is -1 if no card fits, and a scene must have been built before
    // the call.
    for (std::size_t i = 0; i < controller->shownCards.size(); ++i)
      if ((controller->shownCards[i] == controller->CurrentCard()) == right)
        return static_cast<int>(i);
    return -1;
  }
  // Relies on the object names given in Build(). A slot of -1 would give "Canvas/Answer-1", which
  // names no object there.
  std::string SlotPath(bool right) const { return "Canvas/Answer" + std::to_string(Slot(right)); }

  std::vector<SpritePtr> MakeAchievementSprites() {
    std::vector<SpritePtr> out;
    // The names run from achievement_0 to achievement_10.
    for (int i = 0; i < 11; ++i) out.push_back(MakeSprite("achievement_" + std::to_string(i)));
    return out;
  }

  // Static because it supplies the initialiser of `game`, before the rest of the fixture has been
  // constructed.
  static game::test::HarnessOptions WithStandIn() {
    game::test::HarnessOptions options;
    options.standInGame = true;
    return options;
  }

  game::test::GameHarness game{WithStandIn()};
  bool booted = false;
  // Made once per test and handed to each scene, so the sprites stay the same objects when Build()
  // runs again.
  std::vector<SpritePtr> achievementSprites = MakeAchievementSprites();
  // Null until the first Build(); Slot() and SlotPath() read through it.
  RecordingGame* controller = nullptr;
  engine::AudioSource* music = nullptr;
  std::vector<engine::Button*> buttons;
  std::vector<engine::Image*> images;
  engine::Image* tutorialImage = nullptr;
  engine::Image* alertImage = nullptr;
  Timer* timer = nullptr;
  RoundTimer* round = nullptr;
  Score* scoreMeter = nullptr;
  Bonus* bonus = nullptr;
  Speaker* speaker = nullptr;
  PausePopup* pause = nullptr;
  GameEndPopup* endPopup = nullptr;
  GameEndPopup* clearPopup = nullptr;
  ReviewEndPopup* reviewPopup = nullptr;
};

}  // namespace standin
