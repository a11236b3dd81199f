// CustomFadeTransition: the scene change the screen-transition facility
// runs. Once the screen is covered it shows the loading screen, starts the
// load of the next scene and hides the loading screen when that scene is
// the active one. A scene that cannot be loaded leaves the loading screen
// up for good with the plain message in place of the gear. The facility's own
// default shader and full-screen quad serve it, and the screenshot covers
// the screen (no picture of its own).
#pragma once

#include <cstdint>
#include <string>

#include "engine/app/ScreenTransition.h"
#include "engine/app/Transition.h"
#include "engine/base/Color.h"
#include "engine/object/Handle.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Routine.h"
#include "engine/ui/Canvas.h"

class CustomFadeTransition : public engine::Transition {
 public:
  engine::Handle<engine::Canvas> loaderCanvas;
  // Empty: no scene is loaded.
  std::string nextSceneName;
  engine::Color fadeToColor = engine::Color::Black();
  float duration = 0.1f;        // not used by this transition
  float fadedDelay = 0;         // seconds to wait after the load has started
  std::int32_t nextScene = -1;  // not used by this transition

  engine::Routine OnScreenObscured(engine::ScreenTransition& facility) override;
  // The facility went mid-change: the loading screen must not stay up for good.
  void OnAbandoned() override;
  // Ends in the first frame in which the active scene is nextSceneName, or
  // in which its load has failed.
  engine::Routine WaitForLevelToLoadByName();

 private:
  // Says on the loading screen that the scene cannot be loaded, and why.
  void ShowLoadFailure(const std::string& why);

  engine::Awaited<engine::SceneLoadOutcome> load_;
  bool failed_ = false;
};
