// DispatchAnimEnd ("DispatchAnimEnd" in controller files): tells the owner of
// the animator that the animation of its state has ended, when the state is
// left. The owner is an AnimEndReceiver on the animator's object when
// "animatorNotOnParent" is set (the weighing scale), otherwise the nearest
// one above it (a character: its body animator may sit deeper than a child).
#pragma once

#include "engine/anim/StateBehaviour.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"

class AnimEndReceiver;

class DispatchAnimEnd : public engine::StateBehaviour {
 public:
  static constexpr const char* kTypeName = "DispatchAnimEnd";

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("animatorNotOnParent", &DispatchAnimEnd::animatorNotOnParent);
  }

  bool animatorNotOnParent = false;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                    int layer) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                   int layer) override;

 private:
  // The owner, looked up until found; none (warned once) when there is none.
  AnimEndReceiver* FindOwner(engine::Animator& animator);

  engine::Handle<engine::Component> owner_;
  bool warned_ = false;
};
