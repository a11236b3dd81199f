// Animator: runs an AnimatorController on its object — the current state,
// its clip applied to the object's tree, its behaviours' enter, update and
// exit calls — driven by triggers and booleans. Depends on object, render
// (tint and sprite targets) and time. One layer; transitions are instant.
// Stepped once a frame by the world's AnimatorSystem, after tweens.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/StateBehaviour.h"
#include "engine/anim/StateBehaviourRegistry.h"
#include "engine/anim/detail/ClipBinding.h"
#include "engine/base/Motion.h"
#include "engine/object/Component.h"

namespace engine {

class Animator : public Component {
  ENGINE_COMPONENT(Animator)

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("speed", &Animator::speed)
        .Field("idleAnimation", &Animator::idleAnimation)
        .Field("controller", &Animator::controller_, &Animator::Reset);
  }

  Animator() = default;
  // A copy (a template instance) shares the controller and the registry but
  // starts from the beginning, with behaviours of its own.
  Animator(const Animator& other);
  ~Animator() override;

  // Multiplies every state's speed.
  float speed = 1;
  // Everything it plays is idle play (a puff of smoke now and then), which a
  // window may slow down like a looping clip while nobody touches.
  bool idleAnimation = false;

  // Starts over with the new controller at the next step: parameters back to
  // their defaults, no exit calls to the old state. Set during a step, it
  // takes effect when the step ends. An unbuilt controller is refused.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const std::shared_ptr<const AnimatorController>& GetController() const { return controller_; }
  // Where state behaviours come from; none: the world's StateBehaviourRegistry
  // service. Behaviours are made at the first step.
  void SetBehaviourRegistry(std::shared_ptr<const StateBehaviourRegistry> registry) {
    registry_ = std::move(registry);
  }

  // A trigger stays set until a transition that tests it fires, or it is
  // reset. Unknown names are warned about once each and ignored.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;

  // Moving until the first step, while a non-looping clip plays, and while a
  // trigger, a jump or a new controller waits for the next step; Looping in
  // a looping clip (and an idle animation whenever it moves); Still in a
  // finished clip or a state without one.
  Motion CurrentMotion() const;

  // "" until the first step has entered the default state.
  std::string_view CurrentStateName() const;
  AnimatorStateInfo CurrentStateInfo() const;
  // Jumps to a state at the next step, before transitions are checked: the
  // current state exits, the named one is entered at time 0. Before the
  // first step it chooses the state to start in instead of the default.
  void Play(std::string_view stateName);

  // One step of `dt` seconds (the AnimatorSystem calls it each frame):
  // (a) the first transition of the current state that holds fires — exit,
  // then enter the new state at time 0; (b) the state's time advances by
  // dt * speed and its clip is applied; (c) its behaviours' updates. The
  // first step enters the default state first. Does nothing unless live.
  void Step(float dt);

 protected:
  void OnEnable() override;

 private:
  using Callback = void (StateBehaviour::*)(Animator&, const AnimatorStateInfo&, int);

  void Reset();
  void MakeBehaviours();
  Motion OwnMotion() const;
  // Each returns false when the step must stop; the caller then checks
  // `self` before touching anything of this animator.
  void RunStep(float dt, const Handle<Component>& self);
  bool Enter(int state, const Handle<Component>& self);
  bool Notify(Callback callback, const char* what, const Handle<Component>& self);
  bool CanGoOn() const { return IsActiveAndEnabled() && !IsDestroyPending(); }
  int ChooseTransition();
  bool ExitTimeReached(float exitTime) const;
  float StateLength() const;
  int FindParameter(std::string_view name, ParameterType type, const char* what) const;
  void WarnOnce(const std::string& key, const std::string& message) const;
  Log* GetLogPointer() const;

  std::shared_ptr<const AnimatorController> controller_;
  std::shared_ptr<const StateBehaviourRegistry> registry_;

  // The running state, reset with the controller.
  std::vector<char> values_;  // per parameter: the bool, or whether the trigger is set
  std::vector<std::vector<std::unique_ptr<StateBehaviour>>> behaviours_;  // per state
  bool behavioursMade_ = false;
  int current_ = -1;
  int enterNext_ = -1;  // chosen but not yet entered (a callback stopped the step)
  int pendingPlay_ = -1;
  double time_ = 0;  // seconds in the current state, scaled by speed
  ClipBinding binding_;

  bool stepping_ = false;
  bool hasPendingController_ = false;
  std::shared_ptr<const AnimatorController> pendingController_;
  bool joined_ = false;
  mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace engine
