#include "game/FrameworkComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/Bonus.h"
#include "game/RoundTimer.h"
#include "game/Score.h"
#include "game/Timer.h"

void RegisterFrameworkComponents(engine::ComponentRegistry& registry) {
  // One line per framework component type.
  registry.Register<Timer>();
  registry.Register<RoundTimer>();
  registry.Register<Score>();
  registry.Register<Bonus>();
}
