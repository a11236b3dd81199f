#include "core/CustomFadeTransition.h"

#include "assets/AssetLoadingManager.h"
#include "engine/app/Application.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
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
      loader->LoadLevel(nextSceneName);
  // The loading screen shows through from here on.
  facility.MakeTextureClear();
  if (fadedDelay > 0) co_await engine::WaitSeconds{fadedDelay};
  if (!nextSceneName.empty()) {
    const engine::RoutineHandle wait = facility.StartRoutine(WaitForLevelToLoadByName());
    co_await wait;
  }
  if (engine::Canvas* canvas = loaderCanvas.Get()) {
    world = GameRuntime::World();
    canvas->worldCamera = world ? MainCameraOfActiveScene(*world) : nullptr;
    canvas->Owner().SetActive(false);
  }
}

void CustomFadeTransition::OnAbandoned() {
  if (engine::Canvas* canvas = loaderCanvas.Get()) canvas->Owner().SetActive(false);
}

engine::Routine CustomFadeTransition::WaitForLevelToLoadByName() {
  // Checked before the first wait too, so a replay of the current scene ends at once.
  for (;;) {
    engine::Application* app = GameRuntime::Application();
    if (!app || app->GetScenes().ActiveSceneName() == nextSceneName) co_return;
    co_await engine::WaitFrames{1};
  }
}
