// AudioSource: a component that plays one clip on a mixer voice (play, pause,
// loop, position in samples) plus overlapping one-shots. It finds the Mixer
// as a world service; without one it warns once and stays silent. Its voices
// stop when it is disabled or destroyed. A routine can await the clip's end.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/object/Component.h"
#include "engine/time/Routine.h"

namespace engine {

class AudioSource : public Component {
  ENGINE_COMPONENT(AudioSource)

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("clip", &AudioSource::clip_)
        .Field("loop", &AudioSource::loop)
        .Field("volume", &AudioSource::volume)
        .Field("playOnAwake", &AudioSource::playOnAwake);
  }

  AudioSource() = default;
  // A copy takes the settings and the clip, never the voices.
  AudioSource(const AudioSource& other);

  // Changes take effect on a playing voice at the next Update.
  bool loop = false;
  float volume = 1;
  // Plays the clip each time the source becomes enabled.
  bool playOnAwake = true;

  // A new clip stops the one playing.
  void SetClip(std::shared_ptr<const AudioClip> clip);
  const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }

  // From the start when stopped, resumes when paused, restarts when playing.
  void Play();
  void Pause();
  void UnPause();
  // Stops the clip and the one-shots; the position goes back to 0.
  void Stop();
  // False while paused and once a non-looping clip reached its end.
  bool IsPlaying() const;
  bool IsPaused() const;
  // Play position of the clip in sample frames; the clip's length once it ended.
  std::int64_t TimeSamples() const;
  void SetTimeSamples(std::int64_t samples);

  // For a routine: `bool ended = co_await source.WhenEnded();` gives true once
  // the clip playing now has played to its end, false when it is stopped,
  // replaced, restarted or the source goes first, and false at once when
  // nothing plays. A looping clip never ends by itself.
  Awaited<bool> WhenEnded();

  // Plays `clip` on a voice of its own, over the main clip and other one-shots.
  void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1);
  int OneShotCount() const { return static_cast<int>(oneShots_.size()); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct OneShot {
    VoiceId voice = kNoVoice;
    float volumeScale = 1;
  };

  Mixer* FindMixer() const;
  void ForgetFinishedOneShots(Mixer& mixer);
  // Settles every routine awaiting the clip's end.
  void SettleWaiters(bool ended);

  std::shared_ptr<const AudioClip> clip_;
  VoiceId voice_ = kNoVoice;
  std::vector<OneShot> oneShots_;
  bool appliedLoop_ = false;
  float appliedVolume_ = 1;
  mutable bool warnedNoMixer_ = false;
  std::vector<Completer<bool>> endWaiters_;
};

}  // namespace engine
