// AnimatorSystem: the world service that steps every live Animator once a
// frame, in the order they joined the world, in the frame's Animators
// phase. An animator joins when it is first enabled in a world providing
// this service; one that joins during a tick waits for the next.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/Motion.h"
#include "engine/object/Handle.h"

namespace engine {

class Animator;
class Clock;

class AnimatorSystem {
 public:
  // Steps by the clock's frame time step.
  void Tick(const Clock& clock);
  void Tick(float dt);
  // Animators joined and not destroyed.
  std::size_t Count() const;
  // The highest motion of the live animators (Animator::CurrentMotion).
  Motion CurrentMotion() const;

 private:
  friend class Animator;
  void Join(Animator& animator);

  std::vector<Handle<Animator>> animators_;
  bool ticking_ = false;
};

}  // namespace engine
