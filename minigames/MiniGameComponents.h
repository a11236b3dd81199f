// The mini-games' component and state behaviour types, added to the
// registries that scene, template and controller files are read with.
#pragma once

namespace engine {
class ComponentRegistry;
class StateBehaviourRegistry;
}  // namespace engine

void RegisterMiniGameComponents(engine::ComponentRegistry& components,
                                engine::StateBehaviourRegistry& behaviours);
