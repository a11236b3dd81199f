/*
 * Finds the receiver that owns an animator and tells it when a state is left. Entering a state
 * already runs the lookup, so a missing owner is warned about early and the exit can normally use
 * the remembered one. FindOwner searches either the animator's own object or its ancestors, never
 * both.
 */
#include "minigames/DispatchAnimEnd.h"

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "minigames/AnimEndReceiver.h"

namespace {

engine::Component* ReceiverOn(const engine::SceneObject& object) {
  // A receiver about to be destroyed is passed over, so it is not remembered as the owner.
  for (const auto& component : object.Components())
    if (dynamic_cast<AnimEndReceiver*>(component.get()) && !component->IsDestroyPending())
      return component.get();
  return nullptr;
}

}  // namespace

AnimEndReceiver* DispatchAnimEnd::FindOwner(engine::Animator& animator) {
  // When the handle no longer yields a component, the search below runs again, so a replaced owner
  // is picked up.
  if (engine::Component* known = owner_.Get()) return dynamic_cast<AnimEndReceiver*>(known);
  engine::Component* found = nullptr;
  if (animatorNotOnParent) {
    found = ReceiverOn(animator.Owner());
  } else {
    // Starts at the parent, so a receiver on the animator's own object is not considered here.
    for (engine::SceneObject* at = animator.Owner().Parent(); at && !found; at = at->Parent())
      found = ReceiverOn(*at);
  }
  if (found) {
    owner_ = engine::Handle<engine::Component>(found);
    return dynamic_cast<AnimEndReceiver*>(found);
  }
  if (!warned_) {
    warned_ = true;
    engine::World* world = animator.GetWorld();
    if (engine::Log* log = world ? world->Services().Find<engine::Log>() : nullptr)
      log->Warning(animator.Owner().Path() +
                   ".DispatchAnimEnd: no owner to tell the end of its animations to " +
                   (animatorNotOnParent ? "on the animator's object" : "above the animator"));
  }
  return nullptr;
}

void DispatchAnimEnd::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                   int) {
  FindOwner(animator);
}

void DispatchAnimEnd::OnStateExit(engine::Animator& animator,
                                  const engine::AnimatorStateInfo& state, int) {
  if (AnimEndReceiver* owner = FindOwner(animator)) owner->DispatchAnimEnd(state.name);
}
