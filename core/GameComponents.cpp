/*
 * Hands each component type to the registry as a template argument, so its full header has to be
 * included here. A component that scene or template files should name needs both its include and a
 * line in this list.
 */
#include "core/GameComponents.h"

#include "core/AudioManager.h"
#include "core/CameraFitScreen.h"
#include "core/DontDeleteOnLoad.h"
#include "core/FirstScenePlaceholder.h"
#include "core/GearLoader.h"
#include "core/GrownUpNotice.h"
#include "core/SplashScript.h"
#include "core/TouchDispatcher.h"
#include "core/WindowManager.h"
#include "engine/scene/ComponentRegistry.h"

void RegisterGameComponents(engine::ComponentRegistry& registry) {
  registry.Register<AudioManager>();
  registry.Register<TouchDispatcher>();
  registry.Register<SplashScript>();
  registry.Register<WindowManager>();
  registry.Register<GearLoader>();
  registry.Register<DontDeleteOnLoad>();
  registry.Register<CameraFitScreen>();
  registry.Register<FirstScenePlaceholder>();
  registry.Register<GrownUpNotice>();
}
