#include "core/GameComponents.h"

#include "core/AudioManager.h"
#include "core/TouchDispatcher.h"
#include "engine/scene/ComponentRegistry.h"

void RegisterGameComponents(engine::ComponentRegistry& registry) {
  registry.Register<AudioManager>();
  registry.Register<TouchDispatcher>();
}
