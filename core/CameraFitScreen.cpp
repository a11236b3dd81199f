/*
 * Sets the main camera's aspect to kAspect once, when this component starts.
 */
#include "core/CameraFitScreen.h"

#include "engine/object/World.h"
#include "engine/render/Camera.h"

void CameraFitScreen::Start() {
  if (engine::World* world = GetWorld())
    if (engine::Camera* camera = engine::Camera::Main(*world)) camera->aspect = kAspect;
}
