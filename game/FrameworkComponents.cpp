#include "game/FrameworkComponents.h"

#include "engine/scene/ComponentRegistry.h"

void RegisterFrameworkComponents(engine::ComponentRegistry& registry) {
  // One line per framework component type.
  (void)registry;
}
