// AudioManager: plays the game's sound effects on the main camera of each
// scene, one Sound (and one audio source) per request, obeying the player's
// sound switch. It steps its sounds every frame so a finished one releases
// its source and calls back. Music is not played here: scenes play it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/time/OwnedAction.h"

class Sound;

class AudioManager : public engine::Behaviour {
  ENGINE_COMPONENT(AudioManager)

 public:
  // Called when a sound finishes, while its owner lives: `{*this, [this](Sound& s) {...}}`.
  using SoundCallback = engine::OwnedAction<void(Sound&)>;

  AudioManager() = default;
  // A copy starts with no sounds: the handles belong to the original's sources.
  AudioManager(const AudioManager& other) : engine::Behaviour(other) {}

  // The AudioManager on the current main camera; none when there is none.
  static AudioManager* Main();
  // An animation's own source (a robot's, the scale's) at the child's voice
  // and effects volume: `authored` keeps the scene's volume, read the first time.
  static void ScaleToEffectsVolume(engine::AudioSource* source, float& authored);
  // A button's click through the main camera's manager: nothing without one
  // or without a clip; a clip that cannot play is logged as `who`'s.
  static void PlayClick(const std::shared_ptr<const engine::AudioClip>& clip,
                        const std::string& who);

  // A started sound, or none when the player has switched sound off. Throws
  // std::runtime_error for no clip or a name with no clip in the resources.
  std::shared_ptr<Sound> PlayNewSound(std::shared_ptr<const engine::AudioClip> soundClip,
                                      bool loop = false, bool interrupts = false,
                                      SoundCallback callback = {});
  std::shared_ptr<Sound> PlayNewSound(const std::string& soundName, bool loop = false,
                                      bool interrupts = false, SoundCallback callback = {});
  // A registered sound that has not started; throws like PlayNewSound.
  std::shared_ptr<Sound> NewSound(std::shared_ptr<const engine::AudioClip> soundClip,
                                  bool loop = false, bool interrupts = false,
                                  SoundCallback callback = {});
  std::shared_ptr<Sound> NewSound(const std::string& soundName, bool loop = false,
                                  bool interrupts = false, SoundCallback callback = {});
  // Adds the sound (once) and gives it an audio source on this object if it has none.
  void RegisterSound(const std::shared_ptr<Sound>& sound);
  // The child's volumes on this scene's music (the camera's own source, from
  // the scene's volume) and on every sound made here; again after a change.
  void ApplyVolumes();
  // Stops the source of every registered sound that is playing; routines
  // awaiting those sounds go on, told they did not finish.
  void StopAllSounds();

  // Every sound made or registered here, in registration order, each once;
  // handles stay for the life of the scene.
  std::vector<std::shared_ptr<Sound>> sounds;

 protected:
  void Start() override;
  void Update() override;
  // Routines awaiting a sound of this manager go on when it goes.
  void OnDestroy() override;

 private:
  std::shared_ptr<Sound> Configure(std::shared_ptr<Sound> sound, bool loop, bool interrupts,
                                   SoundCallback callback);
  std::shared_ptr<Sound> Start(std::shared_ptr<Sound> sound);
  engine::Handle<engine::AudioSource> music_;
  float musicSceneVolume_ = 1;
};
