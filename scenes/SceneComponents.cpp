#include "scenes/SceneComponents.h"

#include "engine/scene/ComponentRegistry.h"

void RegisterSceneComponents(engine::ComponentRegistry& registry) {
  // One line per menu-scene component type.
  (void)registry;
}
