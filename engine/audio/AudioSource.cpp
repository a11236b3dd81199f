/*
 * Turns component calls into commands on the world's Mixer, which is looked up on each use, and
 * keeps only ids for the voices it started. Loop and volume are plain fields, so Update compares
 * them with the values last sent and forwards any difference. Waiting routines are settled by
 * Update once the clip has played out, or by SetClip, Play and Stop before they let go of the
 * voice.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"

namespace engine {

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      loop(other.loop),
      volume(other.volume),
      playOnAwake(other.playOnAwake),
      clip_(other.clip_) {}

// Having no world gives null without a warning. The warning flag is mutable because const queries
// such as IsPlaying also come through here.
Mixer* AudioSource::FindMixer() const {
  World* world = GetWorld();
  if (!world) return nullptr;
  if (Mixer* mixer = world->Services().Find<Mixer>()) return mixer;
  if (!warnedNoMixer_) {
    warnedNoMixer_ = true;
    world->GetLog().Warning("AudioSource on " + Owner().Path() + ": no Mixer; sound is off");
  }
  return nullptr;
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
  if (clip == clip_) return;
  Mixer* mixer = voice_ != kNoVoice ? FindMixer() : nullptr;
  // IsEnded has to be read before Stop, because a stopped id no longer reports anything.
  SettleWaiters(mixer && mixer->IsEnded(voice_));
  if (mixer) mixer->Stop(voice_);
  voice_ = kNoVoice;
  clip_ = std::move(clip);
}

void AudioSource::Play() {
  if (!clip_) return;
  Mixer* mixer = FindMixer();
  if (!mixer) return;
  // Resuming goes through UnPause, so paused one-shots start again together with the clip.
  if (mixer->IsPaused(voice_)) {
    UnPause();
    return;
  }
  // A restart cuts the clip that was playing, unless it had played out.
  SettleWaiters(mixer->IsEnded(voice_));
  mixer->Stop(voice_);
  // Recorded as already sent, so the next Update does not repeat them to the new voice.
  appliedLoop_ = loop;
  appliedVolume_ = volume;
  voice_ = mixer->Play(clip_, loop, volume);
}

void AudioSource::Pause() {
  Mixer* mixer = FindMixer();
  if (!mixer) return;
  mixer->Pause(voice_);
  for (const OneShot& shot : oneShots_) mixer->Pause(shot.voice);
}

void AudioSource::UnPause() {
  Mixer* mixer = FindMixer();
  if (!mixer) return;
  mixer->Resume(voice_);
  for (const OneShot& shot : oneShots_) mixer->Resume(shot.voice);
}

void AudioSource::Stop() {
  // No world or mixer means no voice could have been started through it.
  if (voice_ == kNoVoice && oneShots_.empty()) return SettleWaiters(false);
  if (Mixer* mixer = FindMixer()) {
    SettleWaiters(mixer->IsEnded(voice_));
    mixer->Stop(voice_);
    for (const OneShot& shot : oneShots_) mixer->Stop(shot.voice);
  }
  // With no mixer to ask, waiters are still released, with false.
  SettleWaiters(false);
  voice_ = kNoVoice;
  oneShots_.clear();
}

bool AudioSource::IsPlaying() const {
  if (voice_ == kNoVoice) return false;
  const Mixer* mixer = FindMixer();
  return mixer && mixer->IsPlaying(voice_);
}

bool AudioSource::IsPaused() const {
  if (voice_ == kNoVoice) return false;
  const Mixer* mixer = FindMixer();
  return mixer && mixer->IsPaused(voice_);
}

std::int64_t AudioSource::TimeSamples() const {
  if (voice_ == kNoVoice) return 0;
  const Mixer* mixer = FindMixer();
  return mixer ? mixer->Position(voice_) : 0;
}

void AudioSource::SetTimeSamples(std::int64_t samples) {
  if (voice_ == kNoVoice) return;
  if (Mixer* mixer = FindMixer()) mixer->SetPosition(voice_, samples);
}

Awaited<bool> AudioSource::WhenEnded() {
  // A paused clip can still reach its end, so it can be awaited too.
  if (!IsPlaying() && !IsPaused()) return {};
  Completer<bool> waiter;
  endWaiters_.push_back(waiter);
  return waiter.GetAwaited();
}

void AudioSource::SettleWaiters(bool ended) {
  // The list is emptied before completing anything, so a routine that awaits again adds to a fresh
  // list, not the one being walked.
  const std::vector<Completer<bool>> waiters = std::move(endWaiters_);
  endWaiters_.clear();
  for (const auto& waiter : waiters) waiter.Complete(ended);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
  if (!clip) return;
  Mixer* mixer = FindMixer();
  if (!mixer) return;
  ForgetFinishedOneShots(*mixer);
  // The scale is kept beside the voice so Update can reapply it: volume 0.5 with scale 0.5 plays
  // at 0.25.
  const VoiceId voice = mixer->PlayOneShot(std::move(clip), volume * volumeScale);
  if (voice != kNoVoice) oneShots_.push_back({voice, volumeScale});
}

void AudioSource::ForgetFinishedOneShots(Mixer& mixer) {
  std::erase_if(oneShots_, [&mixer](const OneShot& shot) {
    // Paused shots are kept, or UnPause could no longer reach them.
    return !mixer.IsPlaying(shot.voice) && !mixer.IsPaused(shot.voice);
  });
}

// ---------------------------------------------------------------- lifecycle

void AudioSource::OnEnable() {
  if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Update() {
  if (voice_ == kNoVoice && oneShots_.empty()) return;
  Mixer* mixer = FindMixer();
  if (!mixer) return;
  ForgetFinishedOneShots(*mixer);
  if (!endWaiters_.empty() && mixer->IsEnded(voice_)) SettleWaiters(true);
  if (loop != appliedLoop_) {
    appliedLoop_ = loop;
    mixer->SetLoop(voice_, loop);
  }
  if (volume != appliedVolume_) {
    appliedVolume_ = volume;
    mixer->SetVolume(voice_, volume);
    for (const OneShot& shot : oneShots_) mixer->SetVolume(shot.voice, volume * shot.volumeScale);
  }
}

}  // namespace engine
