// Transition: what the screen-transition facility runs while the screen is
// covered — a routine told the facility it runs in, which may change the
// overlay's colour, clear its picture or change the facility's camera; and,
// optionally, its own picture to cover the screen with (else a screenshot).
#pragma once

#include <memory>

#include "engine/render/Texture.h"
#include "engine/time/Routine.h"

namespace engine {

class ScreenTransition;

class Transition {
 public:
  virtual ~Transition() = default;
  // The picture the overlay shows; none: a screenshot of the screen.
  virtual std::shared_ptr<const Texture> TextureForDisplay() { return nullptr; }
  // Runs once the screen is covered; the overlay goes when it ends.
  virtual Routine OnScreenObscured(ScreenTransition& facility) = 0;
  // The facility was destroyed before the routine ended (the routine is not
  // resumed again): put away what the routine showed.
  virtual void OnAbandoned() {}
};

}  // namespace engine
