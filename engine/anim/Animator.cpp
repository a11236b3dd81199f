/*
 * Runs a state machine one frame at a time: Step guards against nesting and deletion, and RunStep
 * picks the state, moves its clock, applies the clip and calls the behaviours. The parameter
 * setters and Play only record a request in values_ or pendingPlay_, and the next transition check
 * acts on it. Behaviours run in the middle of a step and may disable or destroy the animator, so
 * whatever runs them returns false when the step has to stop. A state chosen but not reached by
 * then waits in enterNext_. A new controller discards all running state through Reset.
 */
#include "engine/anim/Animator.h"

#include <exception>
#include <utility>

#include "engine/anim/AnimatorSystem.h"
#include "engine/base/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"

namespace engine {

namespace {
// Float time steps add up to a hair under a clip's end; an end reached within
// this much counts as reached, so an exit does not slip by a frame.
constexpr double kExitTimeTolerance = 1e-6;
}  // namespace

// ---------------------------------------------------------------- setup

Animator::Animator(const Animator& other)
    : Component(other),
      speed(other.speed),
      controller_(other.controller_),
      registry_(other.registry_) {
  // Sizes values_ for the shared controller. Without it the first SetTrigger on a copy would index
  // an empty vector.
  Reset();
}

Animator::~Animator() = default;

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  if (controller && !controller->IsBuilt()) {
    if (Log* log = GetLogPointer())
      log->Error("Animator on " + Owner().Path() + ": controller '" + controller->Name() +
                 "' was not built; ignored");
    return;
  }
  if (stepping_) {
    // The step still runs the old states' behaviours; swap once it is over.
    hasPendingController_ = true;
    // The flag is separate from the pointer because null is a valid request, meaning no
    // controller. A second call in the same step replaces the first.
    pendingController_ = std::move(controller);
    return;
  }
  controller_ = std::move(controller);
  Reset();
}

// Destroys the behaviours, so it must not run while one of them is being called; SetController and
// Step see to that. With no controller everything stays empty and Step does nothing.
void Animator::Reset() {
  values_.clear();
  behaviours_.clear();
  behavioursMade_ = false;
  current_ = -1;
  enterNext_ = -1;
  pendingPlay_ = -1;
  time_ = 0;
  binding_.Clear();
  if (!controller_) return;
  // One slot per parameter, in the controller's order, so a parameter index is also an index into
  // values_. Triggers start unset whatever their default says.
  for (const auto& p : controller_->Parameters())
    values_.push_back(p.type == ParameterType::Bool && p.defaultValue ? 1 : 0);
}

void Animator::OnEnable() {
  if (joined_) return;
  World* world = GetWorld();
  if (!world) return;
  if (auto* system = world->Services().Find<AnimatorSystem>()) {
    system->Join(*this);
    joined_ = true;
  } else {
    // joined_ stays false here, so the next enable looks for the system again.
    WarnOnce("#system", "Animator on " + Owner().Path() +
                            ": this world has no AnimatorSystem; it will not run");
  }
}

void Animator::MakeBehaviours() {
  behavioursMade_ = true;
  const auto& states = controller_->States();
  behaviours_.clear();
  // One list per state, empty ones included, so that current_ can index behaviours_ directly.
  behaviours_.resize(states.size());
  const StateBehaviourRegistry* registry = registry_.get();
  if (!registry)
    if (World* world = GetWorld()) registry = world->Services().Find<StateBehaviourRegistry>();
  for (std::size_t s = 0; s < states.size(); ++s) {
    for (const auto& entry : states[s].behaviours) {
      std::string error = "no behaviour registry";
      std::unique_ptr<StateBehaviour> made =
          registry ? registry->Create(entry, error, controller_.get()) : nullptr;
      if (made) {
        behaviours_[s].push_back(std::move(made));
      } else if (Log* log = GetLogPointer()) {
        // A behaviour that cannot be made is logged and left out; the state still runs with the
        // others.
        log->Error("Animator on " + Owner().Path() + ", controller '" + controller_->Name() +
                   "', state '" + states[s].name + "': " + error);
      }
    }
  }
}

// ---------------------------------------------------------------- parameters

int Animator::FindParameter(std::string_view name, ParameterType type, const char* what) const {
  const int index = controller_ ? controller_->FindParameter(name) : -1;
  if (index >= 0 && controller_->Parameters()[index].type == type) return index;
  // The kind is part of the key, so asking for one name as a trigger and as a bool warns once for
  // each.
  const std::string key = std::string(what) + ":" + std::string(name);
  std::string message = "Animator on " + (GetWorld() ? Owner().Path() : std::string("?")) + ": ";
  if (!controller_)
    message += "no controller for " + std::string(what) + " '" + std::string(name) + "'";
  else if (index < 0)
    message +=
        "controller '" + controller_->Name() + "' has no " + what + " '" + std::string(name) + "'";
  else
    message += "'" + std::string(name) + "' is not a " + what;
  WarnOnce(key, message);
  return -1;
}

void Animator::SetTrigger(std::string_view name) {
  if (int i = FindParameter(name, ParameterType::Trigger, "trigger"); i >= 0) values_[i] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
  if (int i = FindParameter(name, ParameterType::Trigger, "trigger"); i >= 0) values_[i] = 0;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const int i = FindParameter(name, ParameterType::Trigger, "trigger");
  return i >= 0 && values_[i] != 0;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (int i = FindParameter(name, ParameterType::Bool, "bool"); i >= 0) values_[i] = value ? 1 : 0;
}

bool Animator::GetBool(std::string_view name) const {
  const int i = FindParameter(name, ParameterType::Bool, "bool");
  return i >= 0 && values_[i] != 0;
}

void Animator::WarnOnce(const std::string& key, const std::string& message) const {
  if (!warned_.insert(key).second) return;
  if (Log* log = GetLogPointer()) log->Warning(message);
}

Log* Animator::GetLogPointer() const {
  World* world = GetWorld();
  return world ? &world->GetLog() : nullptr;
}

// ---------------------------------------------------------------- state

std::string_view Animator::CurrentStateName() const {
  if (!controller_ || current_ < 0) return {};
  return controller_->States()[current_].name;
}

float Animator::StateLength() const {
  const AnimationClip* clip = controller_->States()[current_].clip.get();
  return clip ? clip->Length() : 0.0f;
}

AnimatorStateInfo Animator::CurrentStateInfo() const {
  if (!controller_ || current_ < 0) return {};
  const AnimatorState& state = controller_->States()[current_];
  AnimatorStateInfo info;
  info.name = state.name;
  info.length = StateLength();
  // Neither wrapped nor clamped: 1.25 s into a looping clip of 0.5 s gives 2.5. A state without
  // length reports 1, as if finished.
  info.normalizedTime = info.length > 0 ? static_cast<float>(time_ / info.length) : 1.0f;
  info.loop = state.clip && state.clip->IsLooping();
  return info;
}

Motion Animator::CurrentMotion() const {
  const Motion motion = OwnMotion();
  return idleAnimation && motion == Motion::Moving ? Motion::Looping : motion;
}

Motion Animator::OwnMotion() const {
  if (!controller_) return Motion::Still;
  if (current_ < 0 || enterNext_ >= 0 || pendingPlay_ >= 0 || hasPendingController_)
    return Motion::Moving;
  const AnimatorState& state = controller_->States()[current_];
  const float length = StateLength();
  const bool looping = state.clip && state.clip->IsLooping() && length > 0;
  if (!looping && time_ < length) return Motion::Moving;
  // A transition that holds (or will once its exit time comes) changes the
  // picture soon; a looping state's exit time is only a later loop.
  const auto& transitions = controller_->Transitions();
  // Tests conditions as ChooseTransition does but leaves the triggers set, since asking for the
  // motion must not use them up. Exit times still to come count as motion: with a finished 0.5 s
  // clip and an exit time of 2, the answer is Moving until the transition fires at 1 s.
  for (int ti : controller_->TransitionsFrom(current_)) {
    const AnimatorTransition& t = transitions[ti];
    if (t.fromIndex < 0 && t.toIndex == current_ && !t.canTransitionToSelf) continue;
    bool holds = true;
    for (const auto& c : t.conditions) {
      const bool value = values_[c.parameterIndex] != 0;
      holds = c.kind == TransitionCondition::Kind::Trigger ? value : value == c.equals;
      if (!holds) break;
    }
    if (holds && !(looping && t.hasExitTime)) return Motion::Moving;
  }
  return looping ? Motion::Looping : Motion::Still;
}

void Animator::Play(std::string_view stateName) {
  const int index = controller_ ? controller_->FindState(stateName) : -1;
  if (index < 0) {
    WarnOnce("state:" + std::string(stateName),
             "Animator on " + (GetWorld() ? Owner().Path() : std::string("?")) + ": no state '" +
                 std::string(stateName) + "' to play");
    return;
  }
  // Overwrites an earlier request, so the last Play before a step wins. An unknown name leaves the
  // earlier one in place.
  pendingPlay_ = index;
}

bool Animator::ExitTimeReached(float exitTime) const {
  const float length = StateLength();
  // A state without a clip is over as soon as it has begun.
  if (!(length > 0)) return true;
  // The exit time is in clip lengths, not seconds: for a 0.5 s clip and exit time 1, a time of
  // 0.4999998 gives 0.9999996, which the tolerance lifts over 1. The time is not wrapped, so in a
  // looping clip an exit time once reached stays reached.
  return time_ / length + kExitTimeTolerance >= exitTime;
}

// The first transition in list order that holds wins; one without conditions holds as soon as its
// exit time allows.
int Animator::ChooseTransition() {
  const auto& transitions = controller_->Transitions();
  for (int ti : controller_->TransitionsFrom(current_)) {
    const AnimatorTransition& t = transitions[ti];
    if (t.fromIndex < 0 && t.toIndex == current_ && !t.canTransitionToSelf) continue;
    if (t.hasExitTime && !ExitTimeReached(t.exitTime)) continue;
    bool holds = true;
    for (const auto& c : t.conditions) {
      const bool value = values_[c.parameterIndex] != 0;
      holds = c.kind == TransitionCondition::Kind::Trigger ? value : value == c.equals;
      if (!holds) break;
    }
    if (!holds) continue;
    // Only the winner's triggers are used up, and only once all its conditions hold, so a trigger
    // that fails beside another condition stays set for later steps.
    for (const auto& c : t.conditions)
      if (c.kind == TransitionCondition::Kind::Trigger) values_[c.parameterIndex] = 0;
    return t.toIndex;
  }
  return -1;
}

// ---------------------------------------------------------------- stepping

bool Animator::Notify(Callback callback, const char* what, const Handle<Component>& self) {
  // behaviours_ is not rebuilt during a step (controller swaps wait), so the
  // list stays put while behaviours run.
  auto& list = behaviours_[current_];
  const AnimatorStateInfo info = CurrentStateInfo();
  for (std::size_t i = 0; i < list.size(); ++i) {
    StateBehaviour* behaviour = list[i].get();
    std::string failure;
    try {
      (behaviour->*callback)(*this, info, 0);
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "unknown exception";
    }
    // The behaviour may have destroyed this animator, so no member, not even the log, may be used
    // before this check. If it was merely disabled, the remaining behaviours still get their call
    // and CanGoOn stops the step afterwards.
    if (!self) return false;
    if (!failure.empty())
      if (Log* log = GetLogPointer())
        log->Error("Exception in " + std::string(what) + " of a behaviour of state '" +
                   std::string(info.name) + "' on " + Owner().Path() + ": " + failure);
  }
  return CanGoOn();
}

bool Animator::Enter(int state, const Handle<Component>& self) {
  // State, time and binding are set before the callbacks, so these already see the new state. If
  // one stops the step, the state still counts as entered and is not entered again.
  current_ = state;
  time_ = 0;
  const AnimatorState& s = controller_->States()[state];
  if (s.clip)
    binding_.Bind(s.clip, Owner());
  else
    binding_.Clear();
  return Notify(&StateBehaviour::OnStateEnter, "OnStateEnter", self);
}

void Animator::Step(float dt) {
  // A nested step could change current_ while Notify is still walking the old state's list.
  if (stepping_) {
    WarnOnce("#reentry",
             "Animator on " + Owner().Path() + ": stepped from its own callback; ignored");
    return;
  }
  if (!controller_ || !CanGoOn()) return;
  const Handle<Component> self(this);
  // Kept alive for the whole step whatever the callbacks do.
  const std::shared_ptr<const AnimatorController> controller = controller_;
  stepping_ = true;
  RunStep(dt, self);
  // When the animator is gone, even clearing stepping_ would write to freed memory.
  if (!self) return;
  stepping_ = false;
  if (hasPendingController_) {
    hasPendingController_ = false;
    controller_ = std::move(pendingController_);
    pendingController_.reset();
    Reset();
  }
}

void Animator::RunStep(float dt, const Handle<Component>& self) {
  if (!behavioursMade_) MakeBehaviours();
  // A Play before the first step picks where the animator starts.
  if (current_ < 0 && enterNext_ < 0)
    enterNext_ =
        pendingPlay_ >= 0 ? std::exchange(pendingPlay_, -1) : controller_->DefaultStateIndex();
  if (enterNext_ >= 0) {
    const int state = std::exchange(enterNext_, -1);
    if (!Enter(state, self)) return;
  }

  // (a) transitions, or a jump asked for by Play.
  int next = std::exchange(pendingPlay_, -1);
  // A jump skips the transition check, so triggers set meanwhile stay set for the next step.
  if (next < 0) next = ChooseTransition();
  if (next >= 0) {
    // Recorded before the exit calls because the triggers are already used up. If a callback
    // disables the object, the next live step enters this state without a second exit call.
    enterNext_ = next;
    if (!Notify(&StateBehaviour::OnStateExit, "OnStateExit", self)) return;
    const int state = std::exchange(enterNext_, -1);
    if (!Enter(state, self)) return;
  }

  // (b) time and clip.
  const AnimatorState& state = controller_->States()[current_];
  // With dt 0.1, speed 2 and a state speed of 1.5 the clock moves 0.3 s. This also happens in the
  // step that enters a state, so its clip is first shown a little past 0.
  time_ += static_cast<double>(dt) * speed * state.speed;
  if (state.clip) {
    if (!binding_.Apply(state.clip->LocalTime(static_cast<float>(time_)), self, GetLogPointer()))
      return;
    // An active track can switch off the animator's own object, in which case no update follows.
    if (!CanGoOn()) return;
  }

  // (c) updates.
  Notify(&StateBehaviour::OnStateUpdate, "OnStateUpdate", self);
}

}  // namespace engine
