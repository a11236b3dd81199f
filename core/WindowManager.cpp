#include "core/WindowManager.h"

#include <array>
#include <memory>
#include <string_view>

#include "core/CustomFadeTransition.h"
#include "core/GameManager.h"
#include "engine/app/Application.h"
#include "engine/ui/Canvas.h"
#include "runtime/GameRuntime.h"

std::string WindowManager::SceneName(std::int32_t nextScene) {
  static constexpr std::array<std::string_view, 10> kNames = {
      "Splash",        "Intro",           "LevelSelection", "Trophy",     "Practice",
      "SingleTapGame", "DragAndDropGame", "DoubleTapGame",  "ReviewGame", "ChildProgress"};
  if (nextScene < 0 || nextScene >= static_cast<std::int32_t>(kNames.size())) return "Splash";
  return std::string(kNames[static_cast<std::size_t>(nextScene)]);
}

void WindowManager::ChangeScene(std::int32_t nextScene) {
  const std::string sceneName = SceneName(nextScene);
  // Unloading unreferenced assets is a no-op here: our assets are shared
  // pointers and go as soon as the last holder lets go.
  WindowManager* self = Instance();
  engine::Application* app = GameRuntime::Application();
  if (!self || !app) return;  // the game is quitting
  // One change at a time: a second tap or timer while the screen is covered
  // must not start a second load behind the first.
  if (app->GetTransition().IsRunning()) {
    self->GetLog().Warning("ChangeScene to " + sceneName +
                           " ignored: a scene change is already running");
    return;
  }
  self->shownPopup.clear();
  if (GameManager* game = GameManager::Instance()) game->isPaused = false;
  self->DefaultInteractionState();

  auto transition = std::make_unique<CustomFadeTransition>();
  transition->nextSceneName = sceneName;
  transition->fadeToColor = engine::Color::White();
  if (engine::SceneObject* loader = self->gearLoader.Get())
    transition->loaderCanvas = loader->GetComponent<engine::Canvas>();
  // From here until the loading screen is gone no tap reaches any scene.
  app->GetTransition().Begin(std::move(transition));
}

void WindowManager::ReportStop(const std::string& message) {
  engine::Application* app = GameRuntime::Application();
  if (!app) return;
  app->GetLog().Error(message);
  app->ReportStoppedOnError();
}

void WindowManager::ShowPopup() {
  SaveInteractionState();
  gamePopupInteractionEnabled = true;
  gameInteractionEnabled = false;
  gameUIInteractionEnabled = false;
}

void WindowManager::DefaultInteractionState() {
  gameInteractionEnabled = true;
  gameUIInteractionEnabled = true;
  gamePopupInteractionEnabled = false;
}

void WindowManager::DisableInteractionState() {
  gameInteractionEnabled = false;
  gameUIInteractionEnabled = false;
  gamePopupInteractionEnabled = false;
}

void WindowManager::SaveInteractionState() {
  stateFlags = {1, 1, 1};
  if (!gameInteractionEnabled) stateFlags.x = 0;
  if (!gamePopupInteractionEnabled) stateFlags.y = 0;
  if (!gameUIInteractionEnabled) stateFlags.z = 0;
}

void WindowManager::RevertInteractionState() {
  gameInteractionEnabled = true;
  gameUIInteractionEnabled = true;
  gamePopupInteractionEnabled = true;
  // Exactly 0 means off; any other value (even a stray 0.5) means on.
  if (stateFlags.x == 0) gameInteractionEnabled = false;
  if (stateFlags.y == 0) gamePopupInteractionEnabled = false;
  if (stateFlags.z == 0) gameUIInteractionEnabled = false;
}

void WindowManager::ToggleStateFlags(engine::Vector3 newFlags) {
  WindowManager* self = Instance();
  if (!self) return;
  self->stateFlags = newFlags;
  self->RevertInteractionState();
}
