// The scene switcher: the interaction flags saved and restored around a
// popup, the scene names, a real scene change behind the loading screen,
// and the small components of the loading screen and the camera.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetLoadingManager.h"
#include "core/CameraFitScreen.h"
#include "core/CustomFadeTransition.h"
#include "core/DontDeleteOnLoad.h"
#include "core/GameComponents.h"
#include "core/GameManager.h"
#include "core/GearLoader.h"
#include "core/TouchDispatcher.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/base/CaptureLogSink.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/input/Input.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/BoxHitArea.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "runtime/GameRuntime.h"
#include "tests/fixtures/bundles/BundleFixtures.h"
#include "tests/fixtures/harness/GameHarness.h"

namespace {

using engine::test::BuildWithLibzip;
using engine::test::ToBytes;
using Scenes = WindowManager::GameScenes;

const char* kTrophy = R"({"format":2,"kind":"scene","name":"Trophy","objects":[
  {"name":"Main Camera","components":[{"type":"Camera","fields":{"isMain":true}}]},
  {"name":"Cups"}]})";
const char* kIntro = R"({"format":2,"kind":"scene","name":"Intro","objects":[
  {"name":"Main Camera","components":[{"type":"Camera","fields":{"isMain":true}}]}]})";

// The level map's controller as far as a node tap goes: it hears "OnUnitTap".
class MapProbe : public engine::Behaviour {
  ENGINE_COMPONENT(MapProbe)

 public:
  void Listen(std::function<void()> onUnitTap) {
    Observe("OnUnitTap", [onUnitTap](const engine::Notification&) { onUnitTap(); });
  }
};

struct WindowManagerTest : ::testing::Test {
  WindowManagerTest() {
    BuildWithLibzip(folder.Path() / "common",
                    {{"Scenes/Trophy.scene.json", ToBytes(kTrophy), false},
                     {"Scenes/Intro.scene.json", ToBytes(kIntro), false}});
    splash = &game.CreateScene("Splash");
    splash->CreateObject("Main Camera").AddComponent<engine::Camera>();
  }

  // The loading screen as the boot scene sets it up: a persistent canvas
  // with a gear, hidden until a scene change shows it.
  engine::SceneObject& MakeLoader() {
    engine::SceneObject& loader = splash->CreateObject("Loader");
    loader.AddComponent<engine::Canvas>();
    loader.AddComponent<DontDeleteOnLoad>();
    loader.AddComponent<GearLoader>().gear = &loader.CreateChild("Gear");
    loader.SetActive(false);
    WindowManager::Instance()->gearLoader = &loader;
    return loader;
  }

  // Plays frames until `name` is the active scene; fails naming it when it never is.
  ::testing::AssertionResult StepUntilActive(const std::string& name, int maxFrames = 120) {
    return game.WaitForScene(name, maxFrames / app->FrameRate());
  }

  // A map node: a button whose tap changes the scene; counts its taps.
  void MakeSceneButton(Scenes target) {
    engine::SceneObject& canvas = splash->CreateObject("Map", nullptr, true);
    canvas.AddComponent<engine::Canvas>();
    engine::SceneObject& node = splash->CreateObject("Node", &canvas, true);
    node.GetRectTransform()->sizeDelta = {200, 200};
    node.AddComponent<engine::Image>();
    auto& button = node.AddComponent<engine::Button>();
    button.SetOnClick(button, [this, target] {
      ++taps;
      WindowManager::ChangeScene(target);
    });
  }
  // A map node: a world object whose touch dispatcher posts "OnUnitTap" to
  // a controller that changes the scene; counts the taps it hears.
  void MakeMapNode(Scenes target) {
    engine::SceneObject& node = splash->CreateObject("Node");
    node.AddComponent<engine::BoxHitArea>().size = {200, 200};
    node.AddComponent<TouchDispatcher>().touchUpEventToDispatch = "OnUnitTap";
    splash->CreateObject("Map").AddComponent<MapProbe>().Listen([this, target] {
      ++taps;
      WindowManager::ChangeScene(target);
    });
  }
  // Taps the middle of the screen `count` times within one frame's input.
  void TapFrame(int count) {
    for (int i = 0; i < count; ++i) {
      app->GetInput().PointerDown({960, 540});
      app->GetInput().PointerUp({960, 540});
    }
    app->Step();
  }
  std::size_t LinesStartingWith(const std::string& start) const {
    std::size_t n = 0;
    for (const std::string& line : game.LogLines())
      if (line.rfind(start, 0) == 0) ++n;
    return n;
  }

  engine::test::TempFolder folder;
  game::test::GameHarness game{[this] {
    game::test::HarnessOptions o;
    o.content = folder.Path().string();
    return o;
  }()};
  engine::Application* app = &game.App();
  engine::Scene* splash = nullptr;
  int taps = 0;
};

TEST_F(WindowManagerTest, ShowPopupThenRevertRestoresEveryCombinationOfFlags) {
  WindowManager* wm = WindowManager::Instance();
  ASSERT_NE(wm, nullptr);
  struct Flags {
    bool game, ui, popup;
  };
  const Flags cases[] = {{false, false, false}, {false, false, true}, {false, true, false},
                         {false, true, true},   {true, false, false}, {true, false, true},
                         {true, true, false},   {true, true, true}};
  for (const Flags& f : cases) {
    SCOPED_TRACE(testing::Message() << "game " << f.game << " ui " << f.ui << " popup " << f.popup);
    wm->gameInteractionEnabled = f.game;
    wm->gameUIInteractionEnabled = f.ui;
    wm->gamePopupInteractionEnabled = f.popup;
    wm->ShowPopup();
    EXPECT_FALSE(wm->gameInteractionEnabled);
    EXPECT_FALSE(wm->gameUIInteractionEnabled);
    EXPECT_TRUE(wm->gamePopupInteractionEnabled);
    // x the game flag, y the popup flag, z the UI flag.
    EXPECT_EQ(wm->stateFlags,
              (engine::Vector3{f.game ? 1.f : 0.f, f.popup ? 1.f : 0.f, f.ui ? 1.f : 0.f}));
    wm->RevertInteractionState();
    EXPECT_EQ(wm->gameInteractionEnabled, f.game);
    EXPECT_EQ(wm->gameUIInteractionEnabled, f.ui);
    EXPECT_EQ(wm->gamePopupInteractionEnabled, f.popup);
  }
}

TEST_F(WindowManagerTest, OnlyAnExactZeroTurnsAFlagOffAndToggleRestoresAtOnce) {
  WindowManager* wm = WindowManager::Instance();
  WindowManager::ToggleStateFlags({0.5f, 0, -1});
  EXPECT_TRUE(wm->gameInteractionEnabled);
  EXPECT_FALSE(wm->gamePopupInteractionEnabled);
  EXPECT_TRUE(wm->gameUIInteractionEnabled);
  EXPECT_EQ(wm->stateFlags, (engine::Vector3{0.5f, 0, -1}));

  wm->DisableInteractionState();
  EXPECT_FALSE(wm->gameInteractionEnabled || wm->gameUIInteractionEnabled ||
               wm->gamePopupInteractionEnabled);
}

TEST(WindowManagerSceneNames, EveryNumberNamesItsSceneAndAnyOtherTheSplash) {
  const struct {
    int number;
    const char* name;
  } cases[] = {{0, "Splash"},          {1, "Intro"},         {2, "LevelSelection"},
               {3, "Trophy"},          {4, "Practice"},      {5, "SingleTapGame"},
               {6, "DragAndDropGame"}, {7, "DoubleTapGame"}, {8, "ReviewGame"},
               {9, "ChildProgress"},   {10, "Splash"},       {-1, "Splash"},
               {1000, "Splash"}};
  for (const auto& c : cases) EXPECT_EQ(WindowManager::SceneName(c.number), c.name) << c.number;
  EXPECT_EQ(static_cast<int>(Scenes::game2), 6);
  EXPECT_EQ(static_cast<int>(Scenes::game4), 8);
}

TEST_F(WindowManagerTest, ChangeSceneLoadsTheSceneBehindTheLoadingScreen) {
  engine::SceneObject& loader = MakeLoader();
  const engine::Handle<engine::SceneObject> loaderHandle(loader);
  auto* canvas = loader.GetComponent<engine::Canvas>();
  WindowManager* wm = WindowManager::Instance();
  GameManager::Instance()->isPaused = true;
  wm->DisableInteractionState();
  wm->gamePopupInteractionEnabled = true;
  wm->shownPopup = "PausePopup";

  WindowManager::ChangeScene(Scenes::trophy);
  // Reset at once, before the new scene has loaded.
  EXPECT_FALSE(GameManager::Instance()->isPaused);
  EXPECT_TRUE(wm->gameInteractionEnabled);
  EXPECT_TRUE(wm->gameUIInteractionEnabled);
  EXPECT_FALSE(wm->gamePopupInteractionEnabled);
  EXPECT_TRUE(wm->shownPopup.empty());
  EXPECT_EQ(app->GetScenes().ActiveSceneName(), "Splash");
  EXPECT_TRUE(app->GetTransition().IsRunning());

  // The loading screen comes up while the old scene is still the active one.
  bool shownOverSplash = false;
  for (int i = 0; i < 120 && app->GetScenes().ActiveSceneName() != "Trophy"; ++i) {
    app->Step();
    shownOverSplash =
        shownOverSplash || (loader.ActiveSelf() && app->GetScenes().ActiveSceneName() == "Splash");
  }
  EXPECT_TRUE(shownOverSplash);
  ASSERT_EQ(app->GetScenes().ActiveSceneName(), "Trophy");
  app->Step(3);

  ASSERT_TRUE(loaderHandle);  // survived the scene change
  EXPECT_FALSE(loader.ActiveSelf());
  EXPECT_FALSE(app->GetTransition().IsRunning());
  EXPECT_FALSE(app->GetTransition().Overlay());
  // The canvas follows the new scene's camera, not the destroyed one.
  ASSERT_TRUE(canvas->worldCamera);
  EXPECT_EQ(canvas->worldCamera.Get(), app->GetWorld().ActiveScene()->FindFirst<engine::Camera>());
  EXPECT_TRUE(app->GetWorld().ActiveScene()->Find("Cups"));
}

TEST_F(WindowManagerTest, AReplayOfTheCurrentSceneHidesTheLoadingScreenAtOnce) {
  engine::SceneObject& loader = MakeLoader();
  WindowManager::ChangeScene(Scenes::intro);
  ASSERT_TRUE(StepUntilActive("Intro"));
  app->Step(3);
  ASSERT_FALSE(app->GetTransition().IsRunning());

  WindowManager::ChangeScene(Scenes::intro);
  // Two frames: one to cover the screen, one to run the transition to its
  // end, which does not wait for the reload since the names already match.
  int frames = 0;
  for (; frames < 10 && app->GetTransition().IsRunning(); ++frames) app->Step();
  EXPECT_LE(frames, 2);
  EXPECT_FALSE(loader.ActiveSelf());
}

// A scene that never comes: the gear makes way for the plain message, which
// stays up over the old scene, and the run counts as stopped on its error.
TEST_F(WindowManagerTest, AnUnknownSceneStopsOnTheMessageInPlaceOfTheGear) {
  engine::SceneObject& loader = MakeLoader();
  engine::SceneObject& message = loader.CreateChild("Message");
  message.AddComponent<engine::Text>();
  message.SetActive(false);
  WindowManager::ChangeScene(Scenes::game3);  // "DoubleTapGame" is not in the bundle
  app->Step(60);
  EXPECT_EQ(app->GetScenes().ActiveSceneName(), "Splash");
  EXPECT_TRUE(loader.ActiveSelf());
  EXPECT_FALSE(loader.Find("Gear")->ActiveSelf());
  ASSERT_TRUE(message.ActiveSelf());
  const std::string& shown = message.GetComponent<engine::Text>()->text;
  EXPECT_NE(shown.find("\"DoubleTapGame\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("reinstall"), std::string::npos) << shown;
  EXPECT_EQ(LinesStartingWith("Error loading DoubleTapGame"), 1u);
  EXPECT_TRUE(app->StoppedOnError());
  // Nothing under the message takes a tap, and no second change starts.
  EXPECT_TRUE(app->GetEventSystem().IsBlocked());
  EXPECT_TRUE(app->GetTransition().IsRunning());
}

// Taps on a button that changes the scene, given as taps per frame: the first
// starts the change and no later one, in the same frame's input or after,
// reaches the old scene or starts a second change. The target is not in the
// bundle, so the old scene stays under the loading screen for good.
struct TapCase {
  const char* name;
  bool mapNode;  // a world object's touch dispatcher, else a UI button
  std::vector<int> tapsPerFrame;
};

class SceneChangeTaps : public WindowManagerTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(SceneChangeTaps, OnlyTheFirstTapReachesTheOldScene) {
  MakeLoader();
  if (GetParam().mapNode)
    MakeMapNode(Scenes::game3);
  else
    MakeSceneButton(Scenes::game3);
  app->Step();
  for (int count : GetParam().tapsPerFrame) TapFrame(count);
  app->Step(10);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(app->GetScenes().ActiveSceneName(), "Splash");
  EXPECT_EQ(LinesStartingWith("Error loading DoubleTapGame"), 1u);
}

TEST_F(WindowManagerTest, TheNewSceneTakesTapsOnceTheChangeIsOver) {
  MakeLoader();
  MakeSceneButton(Scenes::trophy);
  app->Step();
  TapFrame(2);
  ASSERT_TRUE(StepUntilActive("Trophy"));
  app->Step(3);
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(app->GetTransition().IsRunning());
  EXPECT_FALSE(app->GetEventSystem().IsBlocked());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneChangeTaps,
    ::testing::Values(TapCase{"TwoInOneFrame", false, {2}}, TapCase{"ThreeInOneFrame", false, {3}},
                      TapCase{"OneInTheNextFrame", false, {1, 1}},
                      TapCase{"OneWhileTheLoadingScreenIsUp", false, {1, 0, 0, 0, 0, 1}},
                      TapCase{"TwoInOneFrameOnAMapNode", true, {2}},
                      TapCase{"OneInTheNextFrameOnAMapNode", true, {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowManagerTest, ASecondChangeSceneWhileOneRunsIsIgnored) {
  MakeLoader();
  WindowManager::ChangeScene(Scenes::trophy);
  WindowManager::ChangeScene(Scenes::intro);
  EXPECT_TRUE(game.LogContains("ChangeScene to Intro ignored: a scene change is already running"));
  ASSERT_TRUE(StepUntilActive("Trophy"));
  app->Step(30);
  EXPECT_EQ(app->GetScenes().ActiveSceneName(), "Trophy");
  EXPECT_EQ(LinesStartingWith("Trophy was loaded successfully"), 1u);
  // Once the change is over the next one goes ahead.
  WindowManager::ChangeScene(Scenes::intro);
  EXPECT_TRUE(StepUntilActive("Intro"));
}

TEST_F(WindowManagerTest, ADestroyedTransitionFacilityEndsTheChangeCleanly) {
  engine::SceneObject& loader = MakeLoader();
  // No scene to load and a long hold: the change would not end by itself for a while.
  auto holding = std::make_unique<CustomFadeTransition>();
  holding->fadedDelay = 1000;
  holding->loaderCanvas = loader.GetComponent<engine::Canvas>();
  app->GetTransition().Begin(std::move(holding));
  app->Step(3);
  ASSERT_TRUE(loader.ActiveSelf());
  ASSERT_TRUE(app->GetEventSystem().IsBlocked());
  app->GetTransition().Owner().Destroy();
  app->Step(2);
  EXPECT_FALSE(loader.ActiveSelf());
  EXPECT_FALSE(app->GetEventSystem().IsBlocked());
  // A new facility takes over, with nothing covering the screen.
  EXPECT_FALSE(app->GetTransition().IsRunning());
  EXPECT_FALSE(app->GetTransition().Overlay());
  WindowManager::ChangeScene(Scenes::trophy);
  EXPECT_TRUE(StepUntilActive("Trophy"));
}

TEST_F(WindowManagerTest, FadedDelayHoldsTheLoadingScreenAfterTheLoad) {
  engine::SceneObject& loader = MakeLoader();
  auto transition = std::make_unique<CustomFadeTransition>();
  transition->nextSceneName = "Trophy";
  transition->fadedDelay = 1.0f;
  transition->loaderCanvas = loader.GetComponent<engine::Canvas>();
  app->GetTransition().Begin(std::move(transition));
  ASSERT_TRUE(StepUntilActive("Trophy"));
  app->Step(3);
  EXPECT_TRUE(loader.ActiveSelf());  // well inside the second of delay
  app->Advance(1.2);
  EXPECT_FALSE(loader.ActiveSelf());
  EXPECT_FALSE(app->GetTransition().IsRunning());
}

TEST_F(WindowManagerTest, TheGearTurnsByRotateSpeedEveryFrame) {
  engine::SceneObject& holder = splash->CreateObject("Loader");
  auto& gearLoader = holder.AddComponent<GearLoader>();
  engine::SceneObject& gear = holder.CreateChild("Gear");
  gearLoader.gear = &gear;
  EXPECT_EQ(gearLoader.RotateSpeed(), (engine::Vector3{0, 0, -0.5f}));
  app->Step();
  const engine::Vector3 before = gear.GetTransform().LocalEulerAngles();
  // Per frame, not per second: a slower frame rate turns it just as far per frame.
  app->SetFrameRate(20);
  app->Step(4);
  const engine::Vector3 after = gear.GetTransform().LocalEulerAngles();
  EXPECT_FLOAT_EQ(after.z - before.z, -2.0f);
  EXPECT_FLOAT_EQ(after.x, before.x);
  EXPECT_FLOAT_EQ(after.y, before.y);
}

TEST_F(WindowManagerTest, DontDeleteOnLoadKeepsItsObjectThroughASceneChange) {
  engine::SceneObject& kept = splash->CreateObject("Kept");
  engine::SceneObject& child = kept.CreateChild("Child");
  child.AddComponent<DontDeleteOnLoad>();  // keeps the whole tree it is part of
  const engine::Handle<engine::SceneObject> keptHandle(kept);
  const engine::Handle<engine::SceneObject> dropped(splash->CreateObject("Dropped"));

  AssetLoadingManager::Instance()->LoadLevel("Trophy");
  ASSERT_TRUE(StepUntilActive("Trophy"));
  app->Step(2);
  EXPECT_TRUE(keptHandle);
  EXPECT_FALSE(dropped);
  EXPECT_TRUE(app->GetWorld().PersistentScene().Find("Kept/Child"));
}

TEST_F(WindowManagerTest, CameraFitScreenSetsTheMainCameraToSixteenByNine) {
  auto* camera = engine::Camera::Main(app->GetWorld());
  ASSERT_NE(camera, nullptr);
  camera->aspect = 4.0f / 3.0f;
  splash->CreateObject("Fit").AddComponent<CameraFitScreen>();
  app->Step();
  EXPECT_FLOAT_EQ(camera->aspect, 1.7777778f);
}

TEST(WindowManagerRegistration, SceneFilesMayNameTheSceneSwitchersComponents) {
  engine::ComponentRegistry registry;
  RegisterGameComponents(registry);
  for (const char* name : {"WindowManager", "GearLoader", "DontDeleteOnLoad", "CameraFitScreen"})
    EXPECT_NE(registry.Find(name), nullptr) << name;
}

}  // namespace
