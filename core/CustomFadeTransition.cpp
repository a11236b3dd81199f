#include "core/CustomFadeTransition.h"

#include "assets/AssetLoadingManager.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "runtime/GameRuntime.h"

namespace {

// The active scene's main camera; while the old scene is still being torn
// down the world's first main camera could be the old one.
engine::Camera* MainCameraOfActiveScene(const engine::World& world) {
  if (const engine::Scene* scene = world.ActiveScene())
    for (engine::Camera* camera : scene->FindAll<engine::Camera>(false))
      if (camera->isMain) return camera;
  return engine::Camera::Main(world);
}

}  // namespace

engine::Routine CustomFadeTransition::OnScreenObscured(engine::ScreenTransition& facility) {
  engine::World* world = GameRuntime::World();

  if (engine::Canvas* canvas = loaderCanvas.Get()) {
    canvas->Owner().SetActive(true);
    canvas->worldCamera = world ? engine::Camera::Main(*world) : nullptr;
  }
  facility.SetCameraClear(engine::CameraClearFlags::Nothing);
  facility.SetOverlayColor(fadeToColor);
  if (!nextSceneName.empty())
    if (AssetLoadingManager* loader = AssetLoadingManager::Instance())
      load_ = loader->LoadLevel(nextSceneName);
  // The loading screen shows through from here on.
  facility.MakeTextureClear();
  if (fadedDelay > 0) co_await engine::WaitSeconds{fadedDelay};
  if (!nextSceneName.empty()) {
    const engine::RoutineHandle wait = facility.StartRoutine(WaitForLevelToLoadByName());
    co_await wait;
    engine::Application* app = GameRuntime::Application();
    if (app && app->GetScenes().ActiveSceneName() != nextSceneName && load_.Done() &&
        !load_.Value().loaded) {
      // The current scene stays under the message, which stays up, and no
      // tap reaches what it covers: nothing here can mend the content.
      ShowLoadFailure(load_.Value().error);
      for (;;) co_await engine::WaitSeconds{3600};
    }
  }
  if (engine::Canvas* canvas = loaderCanvas.Get()) {
    world = GameRuntime::World();
    canvas->worldCamera = world ? MainCameraOfActiveScene(*world) : nullptr;
    canvas->Owner().SetActive(false);
  }
}

void CustomFadeTransition::OnAbandoned() {
  if (failed_) return;  // the message stays
  if (engine::Canvas* canvas = loaderCanvas.Get()) canvas->Owner().SetActive(false);
}

engine::Routine CustomFadeTransition::WaitForLevelToLoadByName() {
  // Checked before the first wait too, so a replay of the current scene ends at once.
  for (;;) {
    engine::Application* app = GameRuntime::Application();
    if (!app || app->GetScenes().ActiveSceneName() == nextSceneName) co_return;
    // Without this the gear would turn for good over a scene that never comes.
    if (load_.Done() && !load_.Value().loaded) co_return;
    co_await engine::WaitFrames{1};
  }
}

void CustomFadeTransition::ShowLoadFailure(const std::string& why) {
  failed_ = true;
  engine::Application* app = GameRuntime::Application();
  const bool booting =
      app && app->GetScenes().ActiveSceneName() == app->GetScenes().BootSceneName();
  const std::string message =
      std::string(booting ? "The game cannot start" : "The game cannot go on") + ": the scene \"" +
      nextSceneName +
      "\" is missing or damaged. Please reinstall the game to repair its "
      "content.";
  WindowManager::ReportStop(message + (why.empty() ? "" : " (" + why + ")"));
  engine::Canvas* canvas = loaderCanvas.Get();
  if (!canvas) return;
  engine::SceneObject& screen = canvas->Owner();
  screen.SetActive(true);
  if (engine::SceneObject* gear = screen.Find("Gear")) gear->SetActive(false);
  if (engine::SceneObject* label = screen.Find("Message")) {
    if (auto* text = label->GetComponent<engine::Text>()) text->text = message;
    label->SetActive(true);
  }
}
