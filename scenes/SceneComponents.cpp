#include "scenes/SceneComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "scenes/IntroScript.h"

void RegisterSceneComponents(engine::ComponentRegistry& registry) {
  // One line per menu-scene component type.
  registry.Register<IntroScript>();
}
