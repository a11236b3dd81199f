// Sound: the handle of one sound effect played through an AudioManager. It
// owns one audio source on the manager's object from registration until the
// clip has played to its end, then calls back once (while the callback's
// owner lives). Make it with std::make_shared: the manager keeps the handles
// it has registered.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/AudioManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/Handle.h"
#include "engine/time/Routine.h"

class Sound : public std::enable_shared_from_this<Sound> {
 public:
  using Callback = AudioManager::SoundCallback;

  // Throws std::runtime_error("Audio clip is null") for no clip.
  explicit Sound(std::shared_ptr<const engine::AudioClip> soundClip);
  // The clip of that name in the built-in resources; throws std::runtime_error
  // when there is none.
  explicit Sound(const std::string& soundName);

  engine::Handle<AudioManager> audioManager;
  std::string name;
  std::shared_ptr<const engine::AudioClip> clip;
  // None before registration and once the sound has finished.
  engine::Handle<engine::AudioSource> source;
  Callback callback;
  // A looping sound never finishes.
  bool loop = false;
  // While this sound plays, the other playing sounds of the manager are paused.
  bool interrupts = false;

  // Play position over the clip's length; 0 without a source or a clip.
  float progress() const;
  // Never for a looping sound; otherwise progress() >= 1.
  bool finished() const;
  bool playing() const;
  // True registers the sound again first, so a finished sound plays from a fresh source.
  void SetPlaying(bool value);

  // Starts the source unless it is playing, else pauses it (so asking a playing
  // sound to play pauses it). With pauseOthers, starting pauses the manager's
  // other playing sounds and stopping resumes the ones it paused.
  void PlayOrPause(bool play, bool pauseOthers);
  // The manager's per-frame step: applies the loop setting and finishes a
  // non-looping sound that has played to its end.
  void Update();
  // Pauses, resumes what it interrupted, calls back, releases the source.
  void Finish();
  // Back to the start of the clip.
  void Reset();

  // For a routine: `bool finished = co_await sound->WhenFinished();` gives
  // true once the sound has played to its end (before its callback runs),
  // false when it is stopped or cut off with its manager or handle, and false
  // at once when it has no source (finished already, or never registered).
  engine::Awaited<bool> WhenFinished();
  // Routines awaiting this sound go on, told it did not finish.
  void CutOff();

 private:
  std::vector<engine::Completer<bool>> finishWaiters;
  // Weak: two sounds may have paused each other, and the manager owns both.
  std::vector<std::weak_ptr<Sound>> interruptedSounds;
};
