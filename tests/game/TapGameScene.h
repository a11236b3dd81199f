// The tap games as the built bundles ship them, opened the way the map opens
// them, on the demo book (pictures, and units of seven cards). Shared by the
// single-tap and double-tap tests: opening a stage, the robots on screen,
// their reports, the save file read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/events/NotificationCenter.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "minigames/TapGame.h"
#include "minigames/ZB_AnimatedCharacter2020.h"
#include "progress/SerialiseHelper.h"
#include "progress/UserData.h"
#include "progress/UserDataManager.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace tapgame {

using game::test::GameHarness;
using Robot = ZB_AnimatedCharacter2020;
using Scenes = WindowManager::GameScenes;

inline game::test::HarnessOptions DemoBook(bool screen, int width = 1920, int height = 1080) {
  game::test::HarnessOptions options;
  options.book = "kx1";
  options.screen = screen;
  options.screenWidth = width;
  options.screenHeight = height;
  return options;
}

template <class Game>
class TapGameTest : public ::testing::Test {
 protected:
  TapGameTest(Scenes scene, std::string sceneName, int unit, bool screen = false, int width = 1920,
              int height = 1080)
      : game(DemoBook(screen, width, height)),
        scene_(scene),
        sceneName_(std::move(sceneName)),
        unit_(unit) {
    game.Boot();
    booted = game.WaitForScene("Intro");
  }

  void SetUp() override { ASSERT_TRUE(booted); }

  static GameManager& Manager() { return *GameManager::Instance(); }
  static UserData& Record() { return *UserDataManager::Instance()->currentUser; }
  static WindowManager& Windows() { return *WindowManager::Instance(); }

  // Opens the game at `stage` straight in (no wipe, tutorials seen); the
  // controller then plays the girders' intro.
  ::testing::AssertionResult Open(int stage, bool tutorialsSeen = true) {
    if (auto r = game.WaitUntil([&] { return !game.App().GetTransition().IsRunning(); },
                                "the end of the last scene change");
        !r)
      return r;
    Manager().selectedUnit = unit_;
    Manager().selectedDifficulty = stage;
    Manager().currentUnitType = scene_ == Scenes::game1 ? 1 : 3;
    Manager().isReloading = true;
    if (tutorialsSeen)
      std::fill(Record().tutorialStatus->begin(), Record().tutorialStatus->end(), 1);
    reports.clear();
    const std::size_t opened = Opened();
    WindowManager::ChangeScene(scene_);
    return Attach(opened);
  }

  // How often the game's scene was opened so far.
  std::size_t Opened() const {
    const auto lines = game.LogLines();
    return static_cast<std::size_t>(
        std::count(lines.begin(), lines.end(), "Valid path found!" + sceneName_ + ".scene.json"));
  }

  // Waits for the scene opened after `opened` openings and finds its controller.
  ::testing::AssertionResult Attach(std::size_t opened) {
    if (auto r = game.WaitUntil([&] { return Opened() > opened; }, "the scene to open"); !r)
      return r;
    if (auto r = game.WaitForScene(sceneName_); !r) return r;
    controller = game.Find("Controller")->template GetComponent<Game>();
    if (!controller) return ::testing::AssertionFailure() << "no controller";
    // Its own listener: an observer of the controller's would replace the game's.
    engine::SceneObject& ear = controller->Owner().GetScene()->CreateObject("Ear");
    game.App().GetNotifications().AddObserver(
        ear.GetTransform(), "OnCharacterAnimEnd", [this](const engine::Notification& note) {
          // The answers' movements; the turns of the cards and "" are the game's own business.
          const std::string anim = note.Get("anim");
          if (anim == "correct" || anim == "wrong" || anim == "whistle") reports.push_back(anim);
        });
    return ::testing::AssertionSuccess();
  }

  // Waits for the next word; the question's card and its robot are then known.
  ::testing::AssertionResult WaitForQuestion(double timeout = 10) {
    return WaitForQuestionAfter(Asks(), timeout);
  }
  // The same, for a word asked after the first `asked` words (one asked already counts).
  ::testing::AssertionResult WaitForQuestionAfter(std::size_t asked, double timeout = 10) {
    ::testing::AssertionResult r =
        game.WaitUntil([&] { return Asks() > asked && Windows().gameInteractionEnabled; },
                       "the next word", timeout);
    if (!r) {
      const auto lines = game.LogLines();
      const std::size_t from = lines.size() > 25 ? lines.size() - 25 : 0;
      for (std::size_t i = from; i < lines.size(); ++i) r << "\n  log: " << lines[i];
    }
    return r;
  }
  std::size_t Asks() const {
    const auto lines = game.LogLines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), "ask"));
  }

  std::vector<Robot*> Robots() const {
    std::vector<Robot*> out;
    for (const auto& h : controller->Characters())
      if (Robot* r = h.Get()) out.push_back(r);
    return out;
  }
  Robot* RightRobot() const {
    return controller->CurrentCard()
               ? dynamic_cast<Robot*>(controller->CurrentCard()->characterHoldingThis.Get())
               : nullptr;
  }
  Robot* WrongRobot() const {
    for (Robot* r : Robots())
      if (r != RightRobot()) return r;
    return nullptr;
  }
  std::string PathOf(const Robot* r) const { return r->Owner().Path(); }

  ::testing::AssertionResult TapRobot(const Robot* r) { return game.Tap(PathOf(r)); }

  // Taps the pause button, then the popup's resume button.
  ::testing::AssertionResult Pause() { return game.Tap("Canvas/PauseButton"); }
  ::testing::AssertionResult Resume() {
    if (auto r = game.Tap("PauseCanvas/PausePopup/ResumeButton"); !r) return r;
    return game.WaitUntil([&] { return !controller->IsPaused(); }, "the resume", 3);
  }

  // The save file as it is on disk now.
  static UserData Saved() { return game::test::GameHarness::Saved(); }

  GameHarness game;
  bool booted = false;
  Game* controller = nullptr;
  std::vector<std::string> reports;

 private:
  Scenes scene_;
  std::string sceneName_;
  int unit_;
};

}  // namespace tapgame
