// The sound cue state behaviours, added to a registry so controller files
// (in the game, its tests and the bundle tool) can name them.
#pragma once

namespace engine {
class StateBehaviourRegistry;
}

namespace Tessel::Animation::Runtime {

void RegisterSoundCues(engine::StateBehaviourRegistry& registry);

}  // namespace Tessel::Animation::Runtime
