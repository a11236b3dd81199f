/*
 * Plays a sound for an animator state on entry, on a period or on exit. MakeType describes the
 * fields that can be set by name. OnStateEnter validates the source and clips and arms both
 * timers; OnStateUpdate advances the one that fits the condition, and its firing calls Execute
 * through the subscription made in the constructor, while OnStateExit calls Execute directly.
 * Execute relies on the animator, source and validity that Validate stored, so a cue stays silent
 * until it has been validated.
 */
#include "soundcues/PlayAudioClip.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <typeindex>

#include "engine/anim/Animator.h"
#include "engine/assets/AssetKind.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/object/FieldTraits.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/time/Clock.h"

namespace Tessel::Animation::Runtime {

namespace {

// One field of the cue, reached through `at` (a nested timer setting too).
template <class M>
void AddField(engine::StateBehaviourType& type, std::string name,
              std::function<M&(PlayAudioClip&)> at) {
  engine::BehaviourFieldInfo f;
  f.name = std::move(name);
  f.kind = engine::FieldTraits<M>::kKind;
  f.assetType = engine::AssetTypeOf<M>();
  f.assign = [at = std::move(at)](engine::StateBehaviour& b, const engine::FieldValue& v,
                                  const engine::AssignContext& assets, std::string& error) {
    // A factory given to MakeType could make something else: refuse, never guess.
    auto* cue = dynamic_cast<PlayAudioClip*>(&b);
    if (!cue) {
      error = "the behaviour made is not a PlayAudioClip";
      return false;
    }
    // The accessor returns a reference into this cue, so a nested setting such as
    // delayer.timer.time is written in place like a top-level field.
    return engine::FieldTraits<M>::Assign(at(*cue), v, assets, error);
  };
  type.AddField(std::move(f));
}

std::string AudioClipName() {
  return std::string(engine::AssetKindName(engine::AssetKind::AudioClip));
}

}  // namespace

engine::StateBehaviourType PlayAudioClip::MakeType(engine::StateBehaviourType::Factory factory) {
  if (!factory)
    factory = [] {
      return std::unique_ptr<engine::StateBehaviour>(std::make_unique<PlayAudioClip>());
    };
  engine::StateBehaviourType type(kTypeName, std::move(factory));
  using P = PlayAudioClip;
  AddField<bool>(type, "useMultiple", [](P& p) -> bool& { return p.useMultiple; });
  AddField<std::shared_ptr<const engine::AudioClip>>(
      type, "clip", [](P& p) -> std::shared_ptr<const engine::AudioClip>& { return p.clip; });
  AddField<std::vector<std::shared_ptr<const engine::AudioClip>>>(
      type, "clips",
      [](P& p) -> std::vector<std::shared_ptr<const engine::AudioClip>>& { return p.clips; });
  AddField<PlayCondition>(type, "condition", [](P& p) -> PlayCondition& { return p.condition; });
  AddField<DelayType>(type, "delayer.delayType",
                      [](P& p) -> DelayType& { return p.delayer.delayType; });
  AddField<float>(type, "delayer.timer.time", [](P& p) -> float& { return p.delayer.timer.time; });
  AddField<bool>(type, "delayer.timer.loops", [](P& p) -> bool& { return p.delayer.timer.loops; });
  AddField<int>(type, "delayer.frameTimer.frame",
                [](P& p) -> int& { return p.delayer.frameTimer.frame; });
  AddField<bool>(type, "delayer.frameTimer.loops",
                 [](P& p) -> bool& { return p.delayer.frameTimer.loops; });
  AddField<float>(type, "frequencyTimer.time",
                  [](P& p) -> float& { return p.frequencyTimer.time; });
  AddField<bool>(type, "frequencyTimer.loops",
                 [](P& p) -> bool& { return p.frequencyTimer.loops; });
  return type;
}

PlayAudioClip::PlayAudioClip() {
  // Both timers lead to the same Execute; OnStateUpdate decides which of them runs, so one cue
  // does not play from both.
  delayer.AddOnComplete(this, [this] { Execute(); });
  frequencyTimer.AddOnComplete(this, [this] { Execute(); });
}

PlayAudioClip::~PlayAudioClip() {
  // The subscriptions capture this instance, so they are removed under the same key they were
  // added with.
  delayer.RemoveOnComplete(this);
  frequencyTimer.RemoveOnComplete(this);
}

void PlayAudioClip::Warn(engine::Animator& animator, const std::string& message) const {
  engine::World* world = animator.GetWorld();
  // Without a world or a log service the message is dropped, and the caller carries on either way.
  if (engine::Log* log = world ? world->Services().Find<engine::Log>() : nullptr)
    log->Warning(message);
}

const engine::Clock* PlayAudioClip::FindClock(engine::Animator& animator) {
  engine::World* world = animator.GetWorld();
  const engine::Clock* clock = world ? world->Services().Find<engine::Clock>() : nullptr;
  // OnStateUpdate comes through here on each call, so the flag keeps a missing clock to one
  // warning per instance.
  if (!clock && !warnedNoClock_) {
    warnedNoClock_ = true;
    Warn(animator, animator.Owner().Name() + ".PlayAudioClip: no engine clock, so no cue plays");
  }
  return clock;
}

bool PlayAudioClip::Validate(engine::Animator& animator) {
  // Execute gets no animator from a timer firing, so it reads the sound switch and the object's
  // name through this handle.
  animatorPointer = engine::Handle<engine::Animator>(&animator);
  // Cleared first, so a missing source cannot leave the result of an earlier visit standing.
  _valid = false;
  const std::string& name = animator.Owner().Name();
  // Looked up only while the handle is empty, so later entries reuse the source found before.
  if (!_source) _source = animator.Owner().GetComponent<engine::AudioSource>();
  if (!_source) {
    Warn(animator,
         name + ".PlayAudioClip: No " + engine::AudioSource::kTypeName + " found on " + name + ".");
    return false;
  }
  if (useMultiple) {
    _valid = !clips.empty();
    if (!_valid) Warn(animator, name + ".PlayAudioClip: No " + AudioClipName() + "s added.");
  } else {
    _valid = clip != nullptr;
    if (!_valid) Warn(animator, name + ".PlayAudioClip: No " + AudioClipName() + " added.");
  }
  return _valid;
}

void PlayAudioClip::Execute() {
  engine::Animator* animator = animatorPointer.Get();
  // Checked before a clip is chosen, so a muted play does not use up a turn in clips.
  if (animator && !animator->GetBool("isSoundEnabled")) return;
  if (!_valid || !_source) return;
  std::shared_ptr<const engine::AudioClip> chosen = clip;
  if (useMultiple) {
    if (clips.empty()) return;
    // The count runs on over visits and wraps here: with 3 clips and a count of 4, the turn is
    // clip 1.
    const std::size_t turn = static_cast<std::size_t>(_clipIndex) % clips.size();
    chosen = clips[turn];
    ++_clipIndex;
    // An empty slot keeps its turn silent rather than shifting the others.
    if (!chosen) {
      if (animator) {
        const std::string& name = animator->Owner().Name();
        Warn(*animator, name + ".PlayAudioClip: " + AudioClipName() + " " + std::to_string(turn) +
                            " of the list is missing on " + name + ".");
      }
      return;
    }
  }
  if (chosen) _source->PlayOneShot(std::move(chosen));
}

void PlayAudioClip::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                 int) {
  // Comes before the clock test because an OnExit cue needs validation but no clock.
  Validate(animator);
  const engine::Clock* clock = FindClock(animator);
  if (!clock) return;
  delayer.Reset(*clock);
  frequencyTimer.Reset(*clock);
  // Set on each entry over the value loaded from the field; with loops false an OnUpdate cue would
  // play once per visit.
  frequencyTimer.loops = true;
}

void PlayAudioClip::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                  int) {
  const engine::Clock* clock = FindClock(animator);
  if (!clock) return;
  // An OnExit cue advances neither timer.
  if (condition == PlayCondition::OnUpdate)
    frequencyTimer.Update(*clock);
  else if (condition == PlayCondition::OnEnter)
    delayer.Update(*clock);
}

void PlayAudioClip::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  if (condition == PlayCondition::OnExit) Execute();
}

}  // namespace Tessel::Animation::Runtime
