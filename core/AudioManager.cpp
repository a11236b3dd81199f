/*
 * Creates sounds, gives each its own AudioSource on the manager's object and drives them once per
 * frame. A play request passes through NewSound, Configure and RegisterSound before Start sets it
 * playing, and Update then advances it. The sounds list is shared by all of this: volume changes,
 * stopping and teardown walk it. The scene's music source is held apart from that list, because
 * its volume follows a different setting.
 */
#include "core/AudioManager.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/Sound.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "runtime/GameRuntime.h"

// Looked up afresh on each call, so the result follows the current main camera. Null when there is
// no world, no main camera or no manager on it.
AudioManager* AudioManager::Main() {
  engine::World* world = GameRuntime::World();
  if (!world) return nullptr;
  engine::Camera* camera = engine::Camera::Main(*world);
  return camera ? camera->GetComponent<AudioManager>() : nullptr;
}

// ---------------------------------------------------------------- making sounds

void AudioManager::ScaleToEffectsVolume(engine::AudioSource* source, float& authored) {
  if (!source) return;
  // A negative authored value means "not captured yet". Keeping the first volume stops repeated
  // calls from compounding: 0.8 with an effects volume of 0.5 gives 0.4 every time, not 0.4 and
  // then 0.2.
  if (authored < 0) authored = source->volume;
  source->volume = authored * GameRuntime::State().effectsVolume;
}

void AudioManager::PlayClick(const std::shared_ptr<const engine::AudioClip>& clip,
                             const std::string& who) {
  AudioManager* audio = Main();
  if (!audio || !clip) return;
  // A click that fails to play is logged under the caller's name, so the exception does not reach
  // the button's own handling.
  try {
    audio->PlayNewSound(clip, false, false, {});
  } catch (const std::exception& e) {
    audio->GetLog().Error(who + ": " + e.what());
  }
}

std::shared_ptr<Sound> AudioManager::PlayNewSound(
    std::shared_ptr<const engine::AudioClip> soundClip, bool loop, bool interrupts,
    SoundCallback callback) {
  // With sound disabled nothing is created or registered: the caller gets null and the callback is
  // dropped without being called. NewSound makes no such check.
  if (!GameRuntime::Answers().SoundEnabledForPlayer()) return nullptr;
  return Start(NewSound(std::move(soundClip), loop, interrupts, std::move(callback)));
}

std::shared_ptr<Sound> AudioManager::PlayNewSound(const std::string& soundName, bool loop,
                                                  bool interrupts, SoundCallback callback) {
  if (!GameRuntime::Answers().SoundEnabledForPlayer()) return nullptr;
  return Start(NewSound(soundName, loop, interrupts, std::move(callback)));
}

std::shared_ptr<Sound> AudioManager::NewSound(std::shared_ptr<const engine::AudioClip> soundClip,
                                              bool loop, bool interrupts, SoundCallback callback) {
  return Configure(std::make_shared<Sound>(std::move(soundClip)), loop, interrupts,
                   std::move(callback));
}

std::shared_ptr<Sound> AudioManager::NewSound(const std::string& soundName, bool loop,
                                              bool interrupts, SoundCallback callback) {
  return Configure(std::make_shared<Sound>(soundName), loop, interrupts, std::move(callback));
}

// The sound must not be null. It comes back registered but not started, so loop, interrupts and
// callback are in place before playback can begin.
std::shared_ptr<Sound> AudioManager::Configure(std::shared_ptr<Sound> sound, bool loop,
                                               bool interrupts, SoundCallback callback) {
  RegisterSound(sound);
  sound->loop = loop;
  sound->interrupts = interrupts;
  sound->callback = std::move(callback);
  return sound;
}

std::shared_ptr<Sound> AudioManager::Start(std::shared_ptr<Sound> sound) {
  sound->SetPlaying(true);
  return sound;
}

// Can be called again for the same sound: it is listed once and keeps the source it already has.
// The list shares ownership of the sound, while the source is a component of this object.
void AudioManager::RegisterSound(const std::shared_ptr<Sound>& sound) {
  if (!sound) return;
  if (std::find(sounds.begin(), sounds.end(), sound) == sounds.end()) sounds.push_back(sound);
  sound->audioManager = this;
  if (sound->source) return;
  auto& source = Owner().AddComponent<engine::AudioSource>();
  // The sound decides when it starts, also if this object is switched off and on.
  source.playOnAwake = false;
  source.SetClip(sound->clip);
  source.volume = GameRuntime::State().effectsVolume;
  sound->source = &source;
}

void AudioManager::Start() {
  // The scene's own source comes before any sound's: it is the music.
  const std::vector<engine::AudioSource*> sources = Owner().GetComponents<engine::AudioSource>();
  // A sound may have been registered before this runs, and its source could then be the first one.
  // The check keeps such a source from being taken for the music.
  if (!sources.empty() && std::none_of(sounds.begin(), sounds.end(), [&](const auto& sound) {
        return sound->source.Get() == sources.front();
      })) {
    music_ = engine::Handle<engine::AudioSource>(sources.front());
    musicSceneVolume_ = sources.front()->volume;
  }
  ApplyVolumes();
}

void AudioManager::ApplyVolumes() {
  const RuntimeState& state = GameRuntime::State();
  if (engine::AudioSource* music = music_.Get())
    music->volume = musicSceneVolume_ * state.musicVolume;
  for (const auto& sound : sounds)
    if (engine::AudioSource* source = sound->source.Get()) source->volume = state.effectsVolume;
}

// Only playing sounds are touched, each source being stopped before its sound is cut off. They
// stay in the list.
void AudioManager::StopAllSounds() {
  for (const auto& sound : sounds)
    if (sound->playing()) {
      sound->source->Stop();
      sound->CutOff();
    }
}

// Callers may still hold a sound after the manager is gone, so every one is cut off here, playing
// or not.
void AudioManager::OnDestroy() {
  for (const auto& sound : sounds) sound->CutOff();
}

// ---------------------------------------------------------------- frame

void AudioManager::Update() {
  // A copy: a callback may start new sounds meanwhile.
  const std::vector<std::shared_ptr<Sound>> current = sounds;
  // Sounds added during this pass get their first update next frame. Exceptions are caught per
  // sound, so one failing callback does not hold up the rest.
  for (const auto& sound : current) {
    try {
      sound->Update();
    } catch (const std::exception& e) {
      GetLog().Error("Sound '" + sound->name + "' failed when it finished: " + e.what());
    }
  }
}
