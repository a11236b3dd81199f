// StateBehaviour: code attached to an animator state, told when the state
// is entered, updated each step and left. Each animator makes its own
// instances (through a StateBehaviourRegistry), so private state is per
// animator. Callbacks may set the animator's triggers and booleans. A type
// lists the fields controller files may set in a static RegisterFields, as
// components do (see StateBehaviourType.h).
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Animator;

// The state a callback is about. `name` stays valid while the animator's
// controller lives; copy it to keep it longer.
struct AnimatorStateInfo {
  std::string_view name;
  // Seconds in the state over the clip's length; 1 is the end of the clip,
  // and it goes on past 1 (a looping clip: 2.5 is halfway through the third
  // loop). A state without a clip has length 0 and normalized time 1.
  float normalizedTime = 0;
  float length = 0;
  bool loop = false;

  bool IsName(std::string_view n) const { return name == n; }
};

class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;

  // Called once the controller file's fields are set, before any other
  // call; false with the reason in `error` rejects them (a value out of
  // range, two fields that contradict each other).
  virtual bool CheckFields(std::string& error) {
    (void)error;
    return true;
  }
  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) {
    (void)animator, (void)state, (void)layer;
  }
  virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layer) {
    (void)animator, (void)state, (void)layer;
  }
  virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layer) {
    (void)animator, (void)state, (void)layer;
  }
};

}  // namespace engine
