// CameraFitScreen: fixes the main camera to the 16:9 picture the game's
// layouts are made for, whatever the scene file says.
#pragma once

#include "engine/behaviour/Behaviour.h"

class CameraFitScreen : public engine::Behaviour {
  ENGINE_COMPONENT(CameraFitScreen)

 public:
  static constexpr float kAspect = 16.0f / 9.0f;

 protected:
  void Start() override;
};
