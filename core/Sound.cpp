/*
 * Plays one clip through an audio source and notices when it ends. SetPlaying(true) registers the
 * sound with its manager, then PlayOrPause drives the source and, for an interrupting sound, does
 * the opposite to the others. Update spots the end of a clip that does not loop and calls Finish,
 * which resumes those others, answers the waiters, runs the callback and destroys the source, in
 * that order.
 */
#include "core/Sound.h"

#include <stdexcept>
#include <utility>

#include "engine/app/Application.h"
#include "engine/assets/Resources.h"
#include "runtime/GameRuntime.h"

namespace {

std::shared_ptr<const engine::AudioClip> LoadResourceClip(const std::string& soundName) {
  std::shared_ptr<const engine::AudioClip> clip;
  if (engine::Application* app = GameRuntime::Application()) {
    const engine::Resources resources(app->ResourcesFolder(), app->GetLog());
    clip = resources.LoadAudioClip(soundName, app->GetMixer().Rate());
  }
  if (!clip)
    throw std::runtime_error("No audio clip named '" + soundName +
                             "' was found. Is the file in the built-in resources folder?");
  return clip;
}

}  // namespace

// ---------------------------------------------------------------- construction

Sound::Sound(std::shared_ptr<const engine::AudioClip> soundClip) {
  if (!soundClip) throw std::runtime_error("Audio clip is null");
  name = soundClip->Name();
  clip = std::move(soundClip);
}

Sound::Sound(const std::string& soundName) : name(soundName), clip(LoadResourceClip(soundName)) {}

// ---------------------------------------------------------------- state

float Sound::progress() const {
  const engine::AudioSource* s = source.Get();
  if (!s || !clip) return 0;
  // An empty clip has nothing left to play, so it counts as played through.
  if (clip->Samples() <= 0) return 1;
  // A float counts samples exactly only up to 16,777,216, so the division is done in double;
  // sample 22050 of 44100 gives 0.5.
  return static_cast<float>(static_cast<double>(s->TimeSamples()) /
                            static_cast<double>(clip->Samples()));
}

bool Sound::finished() const { return !loop && progress() >= 1; }

bool Sound::playing() const {
  const engine::AudioSource* s = source.Get();
  return s && s->IsPlaying();
}

void Sound::SetPlaying(bool value) {
  if (value) {
    std::shared_ptr<Sound> self = weak_from_this().lock();
    if (!self) throw std::logic_error("Sound '" + name + "' must be made with std::make_shared");
    // A manager gone with its scene has nothing left to play on.
    if (AudioManager* manager = audioManager.Get()) manager->RegisterSound(self);
  }
  PlayOrPause(value, interrupts);
}

// ---------------------------------------------------------------- playback

void Sound::PlayOrPause(bool play, bool pauseOthers) {
  if (pauseOthers) {
    if (play) {
      // Notes only the sounds playing at this moment, so a later pause does not start ones that
      // were already silent.
      interruptedSounds.clear();
      if (const AudioManager* manager = audioManager.Get())
        for (const auto& other : manager->sounds)
          if (other.get() != this && other->playing()) interruptedSounds.push_back(other);
    }
    const std::vector<std::weak_ptr<Sound>> interrupted = interruptedSounds;
    // Passing false stops the call from spreading: an affected sound leaves its own interrupted
    // list alone.
    for (const auto& weak : interrupted)
      if (std::shared_ptr<Sound> other = weak.lock()) other->PlayOrPause(!play, false);
  }
  engine::AudioSource* s = source.Get();
  if (!s) return;
  if (play && !s->IsPlaying()) {
    s->loop = loop;  // before the voice starts, so even a clip shorter than a frame loops
    s->Play();
  } else {
    s->Pause();
  }
}

void Sound::Update() {
  if (engine::AudioSource* s = source.Get()) s->loop = loop;
  // Once Finish has dropped the source, progress() is 0, so this does not fire again.
  if (!loop && progress() >= 1) Finish();
}

void Sound::Finish() {
  PlayOrPause(false, true);
  // The waiters are taken out before any is completed, so adding to finishWaiters meanwhile cannot
  // disturb the loop.
  const std::vector<engine::Completer<bool>> waiters = std::move(finishWaiters);
  finishWaiters.clear();
  for (const auto& waiter : waiters) waiter.Complete(true);
  // The source goes even when the callback throws, so it is not called again next frame.
  auto release = [this] {
    if (engine::AudioSource* s = source.Get()) s->Destroy();
    source.Reset();
  };
  // The source is still set during the callback but goes right after it, so playback restarted on
  // it there is lost.
  if (callback) {
    try {
      callback(*this);
    } catch (...) {
      release();
      throw;
    }
  }
  release();
}

engine::Awaited<bool> Sound::WhenFinished() {
  // With no source there is no end to wait for, so no waiter is stored.
  if (!source) return {};
  engine::Completer<bool> waiter;
  finishWaiters.push_back(waiter);
  return waiter.GetAwaited();
}

// Ends the waits with false, where a natural end gives true, and leaves the source untouched.
void Sound::CutOff() {
  const std::vector<engine::Completer<bool>> waiters = std::move(finishWaiters);
  finishWaiters.clear();
  for (const auto& waiter : waiters) waiter.Complete(false);
}

// Moves back to the first sample without starting or pausing the source.
void Sound::Reset() {
  if (engine::AudioSource* s = source.Get()) s->SetTimeSamples(0);
}
