// PlayAudioClip ("PlayAudioClip" in controller files): a sound cue on an
// animator state. It plays its clip (or the next of its clips) as a one-shot
// on the animated object's AudioSource once after entering the state and a
// delay, every period while the state runs, or once when the state is left
// — never while the animator's bool "isSoundEnabled" is false, so sounds of
// animations obey the player's sound switch.
//
// Fields: "useMultiple", "clip", "clips", "condition" (OnEnter, OnUpdate,
// OnExit), "delayer": {"delayType": Time|Frame, "timer": {"time", "loops"},
// "frameTimer": {"frame", "loops"}}, "frequencyTimer": {"time", "loops"}.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/StateBehaviour.h"
#include "engine/anim/StateBehaviourType.h"
#include "engine/audio/AudioClip.h"
#include "engine/object/Handle.h"
#include "soundcues/Delayer.h"
#include "soundcues/PlayCondition.h"
#include "soundcues/Timer.h"

namespace engine {
class Animator;
class AudioSource;
class Clock;
}  // namespace engine

namespace Tessel::Animation::Runtime {

class PlayAudioClip : public engine::StateBehaviour {
 public:
  static constexpr const char* kTypeName = "PlayAudioClip";

  // The type with every field, the nested timer settings included, as
  // controller files name them ("delayer.timer.time" for a nested value).
  // `factory` makes the instances (one that gives them their clips, say);
  // none: plain instances.
  static engine::StateBehaviourType MakeType(engine::StateBehaviourType::Factory factory = {});

  PlayAudioClip();
  ~PlayAudioClip() override;
  // The timers call back into this instance: it is never copied or moved.
  PlayAudioClip(const PlayAudioClip&) = delete;
  PlayAudioClip& operator=(const PlayAudioClip&) = delete;

  // Plays from `clips` in turn instead of the single `clip`.
  bool useMultiple = false;
  std::shared_ptr<const engine::AudioClip> clip;
  std::vector<std::shared_ptr<const engine::AudioClip>> clips;
  PlayCondition condition = PlayCondition::OnEnter;
  // The wait before an OnEnter cue plays.
  Delayer delayer;
  // The period of an OnUpdate cue; it always re-arms.
  Timer frequencyTimer;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                    int layer) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                     int layer) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                   int layer) override;

  // Finds the audio source (once) and checks the clips; warns and stays
  // invalid when something is missing.
  bool Validate(engine::Animator& animator);
  // Plays now, when sound is on and the last validation passed.
  void Execute();

  bool IsValid() const { return _valid; }
  // Plays taken from `clips` so far, over every visit.
  int ClipIndex() const { return _clipIndex; }

 private:
  const engine::Clock* FindClock(engine::Animator& animator);
  void Warn(engine::Animator& animator, const std::string& message) const;

  engine::Handle<engine::AudioSource> _source;
  int _clipIndex = 0;
  bool _valid = false;
  engine::Handle<engine::Animator> animatorPointer;
  bool warnedNoClock_ = false;
};

}  // namespace Tessel::Animation::Runtime
