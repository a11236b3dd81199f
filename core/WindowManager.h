// WindowManager: the scene switcher every scene change goes through, and the
// owner of the three interaction flags that decide whether taps on the game
// area, on the game's own buttons and on an open popup are accepted.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Vector3.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "runtime/Singleton.h"

class WindowManager : public Singleton<WindowManager> {
  ENGINE_COMPONENT(WindowManager)

 public:
  enum class GameScenes : std::int32_t {
    splash = 0,
    intro = 1,
    levelselection = 2,
    trophy = 3,
    practice = 4,
    game1 = 5,
    game2 = 6,
    game3 = 7,
    game4 = 8,
    childprogress = 9,  // a child's progress page in the grown-ups' corner
  };

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("gameInteractionEnabled", &WindowManager::gameInteractionEnabled)
        .Field("gameUIInteractionEnabled", &WindowManager::gameUIInteractionEnabled)
        .Field("gamePopupInteractionEnabled", &WindowManager::gamePopupInteractionEnabled)
        .Field("gearLoader", &WindowManager::gearLoader)
        .Field("stateFlags", &WindowManager::stateFlags)
        .Field("shownPopup", &WindowManager::shownPopup)
        .Field("sceneToChange", &WindowManager::sceneToChange);
  }

  bool gameInteractionEnabled = true;
  bool gameUIInteractionEnabled = true;
  bool gamePopupInteractionEnabled = false;
  // The loading screen (a canvas with the gear); shown during every change.
  engine::Handle<engine::SceneObject> gearLoader;
  // Saved flags: x the game flag, y the popup flag, z the UI flag; 1 on, 0 off.
  engine::Vector3 stateFlags{0, 0, 0};
  std::string shownPopup;
  GameScenes sceneToChange = GameScenes::splash;

  // The scene that ChangeScene loads for a number; "Splash" for any unknown one.
  static std::string SceneName(std::int32_t nextScene);

  // Resets the flags and starts the fade to the scene; pointer input is off
  // from this call until the loading screen is gone. Ignored (with a
  // warning) while a scene change is still running.
  static void ChangeScene(std::int32_t nextScene);
  static void ChangeScene(GameScenes nextScene) {
    ChangeScene(static_cast<std::int32_t>(nextScene));
  }

  // The game cannot go on (content it cannot use): logs `message` as an
  // error and marks the run as stopped on its error screen, which the caller
  // shows. The executable then ends with its own status.
  static void ReportStop(const std::string& message);

  void ShowPopup();
  void DefaultInteractionState();
  void DisableInteractionState();
  void SaveInteractionState();
  void RevertInteractionState();
  static void ToggleStateFlags(engine::Vector3 newFlags);
};
