#include "game/FrameworkComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/Bonus.h"
#include "game/Score.h"

void RegisterFrameworkComponents(engine::ComponentRegistry& registry) {
  // One line per framework component type.
  registry.Register<Score>();
  registry.Register<Bonus>();
}
