// LogStateBehaviour ("LogState" in controller files): logs when its state is
// entered and left, and with "updates": true every update — a window into
// an animator for content authors and tests. Fields: "label" (text put
// before each line; the animated object's path when empty), "updates".
#pragma once

#include <string>

#include "engine/anim/StateBehaviour.h"

namespace engine {

class StateBehaviourRegistry;

class LogStateBehaviour : public StateBehaviour {
 public:
  static constexpr const char* kTypeName = "LogState";

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("label", &LogStateBehaviour::label_).Field("updates", &LogStateBehaviour::updates_);
  }

  void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) override;
  void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layer) override;
  void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layer) override;

 private:
  void Write(Animator& animator, const std::string& what, const AnimatorStateInfo& state) const;

  std::string label_;
  bool updates_ = false;
};

// The state behaviour types the engine itself offers.
void RegisterEngineStateBehaviours(StateBehaviourRegistry& registry);

}  // namespace engine
