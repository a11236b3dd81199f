#include "engine/anim/AnimatorSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/time/Clock.h"

namespace engine {

void AnimatorSystem::Join(Animator& animator) { animators_.emplace_back(animator); }

void AnimatorSystem::Tick(const Clock& clock) { Tick(clock.DeltaTime()); }

void AnimatorSystem::Tick(float dt) {
  // A behaviour that ticks the system from its own callback would step
  // everything twice in one frame; the inner call does nothing.
  if (ticking_) return;
  ticking_ = true;
  const std::size_t n = animators_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Handle<Animator> animator = animators_[i];  // a copy: joins may grow the list
    if (Animator* a = animator.Get(); a && a->IsActiveAndEnabled() && !a->IsDestroyPending())
      a->Step(dt);
  }
  std::erase_if(animators_, [](const Handle<Animator>& h) { return !h; });
  ticking_ = false;
}

std::size_t AnimatorSystem::Count() const {
  return static_cast<std::size_t>(
      std::count_if(animators_.begin(), animators_.end(),
                    [](const Handle<Animator>& h) { return h && !h->IsDestroyPending(); }));
}

Motion AnimatorSystem::CurrentMotion() const {
  Motion motion = Motion::Still;
  for (const Handle<Animator>& h : animators_) {
    const Animator* a = h.Get();
    if (!a || a->IsDestroyPending() || !a->IsActiveAndEnabled()) continue;
    const Motion m = a->CurrentMotion();
    if (m == Motion::Moving) return m;
    if (m == Motion::Looping) motion = m;
  }
  return motion;
}

}  // namespace engine
