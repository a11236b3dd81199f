/*
 * Adds the PlayAudioClip type, made with its default factory, to the registry it is given.
 */
#include "soundcues/SoundCues.h"

#include "engine/anim/StateBehaviourRegistry.h"
#include "soundcues/PlayAudioClip.h"

namespace Tessel::Animation::Runtime {

void RegisterSoundCues(engine::StateBehaviourRegistry& registry) {
  registry.Register(PlayAudioClip::MakeType());
}

}  // namespace Tessel::Animation::Runtime
