// ScreenTransition: the screen-transition facility. Handed a Transition, it
// covers the screen at the end of the frame with an overlay (the
// transition's picture or a screenshot, tinted white), runs the transition's
// routine to its end and then removes the overlay. From the call that hands
// a transition over until the last one ends, pointer input reaches nothing,
// so no tap of that frame or a later one gets to the scene being left. It
// lives on a persistent object the application makes, so it outlives every
// scene change; if that object is destroyed, its transitions end at once.
#pragma once

#include <memory>
#include <vector>

#include "engine/app/Transition.h"
#include "engine/base/Color.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/render/Camera.h"

namespace engine {

class ScreenTransition : public Behaviour {
  ENGINE_COMPONENT(ScreenTransition)

 public:
  ScreenTransition() = default;
  ScreenTransition(const ScreenTransition&) : Behaviour() {}  // a copy runs nothing

  // Starts a transition; one handed over while another runs runs as well.
  // Blocks pointer input at once, also for the rest of this frame's input.
  void Begin(std::unique_ptr<Transition> transition);
  bool IsRunning() const { return !running_.empty() || !pending_.empty(); }

  // What a transition's routine may change while it runs.
  Color OverlayColor() const { return overlayColor_; }
  void SetOverlayColor(Color color) { overlayColor_ = color; }
  // Replaces the overlay's picture with a clear one, uncovering the screen.
  void MakeTextureClear();
  CameraClearFlags CameraClear() const { return cameraClear_; }
  void SetCameraClear(CameraClearFlags flags) { cameraClear_ = flags; }

  // The renderer's side: the overlay to draw above everything, if any.
  const std::shared_ptr<const Texture>& Overlay() const { return overlay_; }
  // Called by the application at the end of a frame with a screenshot
  // function; covers the screen for the transitions handed over this frame.
  void CoverPending(const std::function<std::shared_ptr<const Texture>()>& screenshot);

 protected:
  // The overlay goes, pointer input comes back and each transition that had
  // not ended is told it was abandoned.
  void OnDestroy() override;

 private:
  Routine Run(std::shared_ptr<Transition> transition);
  void BlockPointer(bool blocked);

  std::vector<std::shared_ptr<Transition>> pending_;
  std::vector<std::shared_ptr<Transition>> running_;
  std::shared_ptr<const Texture> overlay_;
  Color overlayColor_ = Color::White();
  CameraClearFlags cameraClear_ = CameraClearFlags::SolidColor;
};

}  // namespace engine
